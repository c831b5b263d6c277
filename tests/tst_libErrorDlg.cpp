// Tests of the error dialog: texts, the details pane, ending the application, keys, window settings.
#include "VclTest.h"

#include "StdCtrls.h"
#include "libErrorDlg.h"

#include <QApplication>
#include <QImage>
#include <QTest>

namespace {

// The error dialog through RunModal: its modal result when Check returned.
int RunErrorDlg(const QString &Message, const QString &Detail, const std::function<void(TfrmErrorDlg *)> &Check)
{
    // ShowErrorDlg returns only after the dialog has closed, and Check runs while it is open. The
    // tests therefore copy what they need into their own variables and compare after this call.
    return RunModal<TfrmErrorDlg>([&] { ShowErrorDlg("Помилка", Message, Detail, 0); }, Check);
}

// Looks for an exact match, so a blended pixel at the edge of a letter does not count. The tests
// that use it must turn antialiasing off.
bool HasPixel(const QImage &Image, const QColor &Color)
{
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if (Image.pixelColor(x, y) == Color)
                return true;
    return false;
}

// Holds copies of the geometry, so that states taken at different moments can be compared after
// the dialog has gone.
struct Layout
{
    QRect Memo, Strip, Pane;
    bool PaneShown = false;
    QSize Window;
};

Layout LayoutOf(const TfrmErrorDlg *Form)
{
    // isHidden() tells whether the pane itself is hidden, without depending on whether its parent
    // window is on the screen.
    return {Form->memDetail->geometry(), Form->pnlBottom->geometry(), Form->memErrorDetail->geometry(),
            !Form->memErrorDetail->isHidden(), Form->size()};
}

}  // namespace

class TestErrorDlg : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void emptyDetailDisablesDetailButton();
    void texts_data();
    void texts();
    void detailPaneToggles();
    void terminate_data();
    void terminate();
    void keys_data();
    void keys();
    void tabOrder_data();
    void tabOrder();
    void windowSettings();
};

void TestErrorDlg::cleanup()
{
    // The flag belongs to the application and outlives the dialog; left set, it would carry over
    // into the next test.
    Application->ClearTerminated();
    VCL_VERIFY_NOTHING_LEFT();
}

void TestErrorDlg::emptyDetailDisablesDetailButton()
{
    // Three clearly different colours, so that one found in a picture names the palette role that
    // drew it.
    const QColor text(255, 0, 0), gray(0, 160, 0), highlight(0, 0, 255);
    // Each variable starts with the opposite of the value expected, so the checks fail if the
    // callback never ran.
    bool enabled = true, paneOpened = true, drawnGray = false, drawnAsText = true, okDrawnAsText = false;
    RunErrorDlg("Щось пішло не так", "", [&](TfrmErrorDlg *Form) {
        QPalette pal = Form->palette();
        pal.setColor(QPalette::WindowText, text);
        pal.setColor(QPalette::Disabled, QPalette::Text, gray);
        pal.setColor(QPalette::Light, highlight);
        Form->setPalette(pal);
        // Without antialiasing the caption's pixels carry its colour exactly.
        QFont font = Form->font();
        font.setStyleStrategy(QFont::NoAntialias);
        Form->setFont(font);
        enabled = Form->btnDetail->isEnabled();
        QTest::mouseClick(Form->btnDetail, Qt::LeftButton);
        paneOpened = !Form->memErrorDetail->isHidden();
        const QImage detail = Form->btnDetail->grab().toImage();
        // The disabled caption is drawn in two colours, the gray and the highlight, and both must
        // be present.
        drawnGray = HasPixel(detail, gray) && HasPixel(detail, highlight);
        drawnAsText = HasPixel(detail, text);
        // The enabled button is the cross-check: it does show the text colour, so its absence from
        // the disabled button means something.
        okDrawnAsText = HasPixel(Form->btnOk->grab().toImage(), text);
    });
    QVERIFY(!enabled);
    QVERIFY(!paneOpened);
    QVERIFY(drawnGray);
    QVERIFY(!drawnAsText);
    QVERIFY(okDrawnAsText);
}

void TestErrorDlg::texts_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("detailLines");

    QTest::newRow("detail lines by LF, message with LF") << "Не вдалося з'єднатися\nз базою даних"
                                                         << "ORA-12541: TNS:no listener\nline two\nline three"
                                                         << "ORA-12541: TNS:no listener\r\nline two\r\nline three\r\n";
    // A lone CR and a CR LF pair each count as one break, so this text has three lines and not
    // four. The pane gives every line back with CR LF, the last one included.
    QTest::newRow("detail lines by CR and CR LF") << "Помилка оновлення"
                                                  << "one\rtwo\r\nthree"
                                                  << "one\r\ntwo\r\nthree\r\n";
    // The line list would drop the final break; the message keeps it.
    QTest::newRow("message ending in LF") << "Помилка оновлення\n"
                                          << "one"
                                          << "one\r\n";
}

void TestErrorDlg::texts()
{
    QFETCH(QString, message);
    QFETCH(QString, detail);
    QFETCH(QString, detailLines);

    QString shownMessage, shownDetail, title;
    bool detailEnabled = false;
    RunErrorDlg(message, detail, [&](TfrmErrorDlg *Form) {
        // The message is read as plain text and must come back exactly as given, whereas the
        // details are compared as a list of lines.
        shownMessage = Form->memDetail->toPlainText();
        shownDetail = MemoText(Form->memErrorDetail);
        title = Form->windowTitle();
        detailEnabled = Form->btnDetail->isEnabled();
    });
    QCOMPARE(shownMessage, message);
    QCOMPARE(shownDetail, detailLines);
    QCOMPARE(title, QString("Помилка"));
    QVERIFY(detailEnabled);
}

void TestErrorDlg::detailPaneToggles()
{
    Layout closed, opened, again;
    RunErrorDlg("Повідомлення", "Деталі", [&](TfrmErrorDlg *Form) {
        closed = LayoutOf(Form);
        QTest::mouseClick(Form->btnDetail, Qt::LeftButton);
        // The layout may settle only after the click has been handled, so the position of the
        // strip is polled before the snapshot is taken.
        QTRY_COMPARE(Form->pnlBottom->y(), 206);
        opened = LayoutOf(Form);
        QTest::mouseClick(Form->btnDetail, Qt::LeftButton);
        QTRY_COMPARE(Form->pnlBottom->y(), 330);
        again = LayoutOf(Form);
    });
    QVERIFY(!closed.PaneShown);
    QCOMPARE(closed.Window, QSize(475, 371));
    QCOMPARE(closed.Memo, QRect(0, 0, 475, 330));
    QCOMPARE(closed.Strip, QRect(0, 330, 475, 41));

    QVERIFY(opened.PaneShown);
    QCOMPARE(opened.Window, QSize(475, 371));
    // The window keeps its size, and the pane's 124 pixels come out of the message: 330 - 124 =
    // 206. From top to bottom, 206 + 41 + 124 fills the height of 371.
    QCOMPARE(opened.Memo, QRect(0, 0, 475, 206));
    QCOMPARE(opened.Strip, QRect(0, 206, 475, 41));
    QCOMPARE(opened.Pane, QRect(0, 247, 475, 124));

    QVERIFY(!again.PaneShown);
    QCOMPARE(again.Window, closed.Window);
    QCOMPARE(again.Memo, closed.Memo);
    QCOMPARE(again.Strip, closed.Strip);
}

void TestErrorDlg::terminate_data()
{
    QTest::addColumn<bool>("byOk");
    QTest::addColumn<bool>("terminated");

    QTest::newRow("ticked, then Ok") << true << true;
    // Ticking the box changes nothing by itself; only closing with Ok acts on it.
    QTest::newRow("ticked, then close box") << false << false;
}

void TestErrorDlg::terminate()
{
    QFETCH(bool, byOk);
    QFETCH(bool, terminated);

    bool open = true;
    // Turns null when the dialog is destroyed, which is how the test learns after the call that it
    // has gone.
    QPointer<QWidget> dialog;
    TModalDriver driver([&](QWidget *Modal) {
        auto *form = qobject_cast<TfrmErrorDlg *>(Modal);
        dialog = form;
        QTest::mouseClick(form->cbTerminate, Qt::LeftButton);
        QVERIFY(form->cbTerminate->isChecked());
        if (byOk)
            QTest::mouseClick(form->btnOk, Qt::LeftButton);
        else
            form->close();
    });
    ShowErrorDlg("Помилка", "Повідомлення", "Деталі", 0);
    // The caller's code after the dialog still runs.
    open = !dialog.isNull();
    // The flag is saved and then cleared before the checks, so a failing check does not leave the
    // application marked as ending.
    const bool wasTerminated = Application->Terminated();
    Application->ClearTerminated();
    QVERIFY(!open);
    QCOMPARE(wasTerminated, terminated);
}

void TestErrorDlg::keys_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("paneShown");

    // An empty focus name leaves the focus where the dialog put it on opening, which is btnOk.
    QTest::newRow("Enter on opening") << "" << int(Qt::Key_Return) << true << false;
    QTest::newRow("Esc on opening") << "" << int(Qt::Key_Escape) << false << false;
    // Enter presses the focused button and not Ok, so the pane opens and the dialog stays.
    QTest::newRow("Enter on Детальніше") << "btnDetail" << int(Qt::Key_Return) << false << true;
    QTest::newRow("Esc on Детальніше") << "btnDetail" << int(Qt::Key_Escape) << false << false;
    QTest::newRow("Enter on the check box") << "cbTerminate" << int(Qt::Key_Return) << false << false;
}

void TestErrorDlg::keys()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, closes);
    QFETCH(bool, paneShown);

    QWidget *initialFocus = nullptr;
    bool shown = !paneShown;
    const int result = RunErrorDlg("Повідомлення", "Деталі", [&](TfrmErrorDlg *Form) {
        // The focus arrives only when the window has become active, so it is waited for.
        QTRY_VERIFY(QApplication::focusWidget());
        initialFocus = QApplication::focusWidget();
        QCOMPARE(initialFocus, Form->btnOk);
        if (!focus.isEmpty())
            Form->findChild<QWidget *>(focus)->setFocus(Qt::TabFocusReason);
        SendKey(QApplication::focusWidget(), key);
        shown = !Form->memErrorDetail->isHidden();
    });
    // A failed check inside the callback leaves only the callback, so this one makes sure that the
    // wait for the focus succeeded.
    QVERIFY(initialFocus);
    // The Ok button ends the dialog with mrCancel; 0 means that it was still open when the
    // callback returned.
    QCOMPARE(result, closes ? int(mrCancel) : 0);
    QCOMPARE(shown, paneShown);
    QVERIFY(!Application->Terminated());
}

void TestErrorDlg::tabOrder_data()
{
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QStringList>("order");

    QTest::newRow("with detail") << "Деталі" << QStringList{"btnOk", "btnDetail", "cbTerminate", "btnOk"};
    // The details button is disabled when there are no details, so Tab passes over it. The last
    // entry repeats the first to show that the order is a closed circle.
    QTest::newRow("without detail") << "" << QStringList{"btnOk", "cbTerminate", "btnOk"};
}

void TestErrorDlg::tabOrder()
{
    QFETCH(QString, detail);
    QFETCH(QStringList, order);

    QStringList visited;
    RunErrorDlg("Повідомлення", detail, [&](TfrmErrorDlg *Form) {
        Q_UNUSED(Form);
        QTRY_VERIFY(QApplication::focusWidget());
        visited << QApplication::focusWidget()->objectName();
        // Starts at 1 because the control focused on opening is already recorded: four names take
        // three presses of Tab.
        for (int i = 1; i < order.size(); ++i) {
            SendKey(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
    });
    QCOMPARE(visited, order);
}

void TestErrorDlg::windowSettings()
{
    TfrmErrorDlg error;
    TfrmMessageMemo memo;
    QVERIFY(error.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The second form is here for contrast: staying on top is a setting of the error dialog and
    // not of TfrmMessageMemo.
    QVERIFY(!memo.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!error.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!error.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(error.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    error.show();
    // The sizes are read once the window is really on the screen, so they include whatever showing
    // it changes.
    QVERIFY(QTest::qWaitForWindowExposed(&error));
    QCOMPARE(error.minimumSize(), QSize(475, 371));
    QCOMPARE(error.maximumSize(), QSize(475, 371));
    QCOMPARE(error.btnDetail->geometry(), QRect(307, 8, 75, 25));
    QCOMPARE(error.cbTerminate->geometry(), QRect(14, 12, 121, 17));
    QCOMPARE(error.cbTerminate->text(), QString("Припинити роботу"));
    QCOMPARE(error.btnDetail->Caption(), QString("Детальніше"));
}

VCL_TEST_MAIN(TestErrorDlg)
#include "tst_libErrorDlg.moc"
