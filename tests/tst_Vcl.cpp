// The VCL layer: modal results, termination, the error box, dialog keys,
// accelerators, virtual keys, text drawing and memo line lists.
#include "Classes.h"
#include "Controls.h"
#include "Forms.h"
#include "Graphics.h"
#include "StdCtrls.h"
#include "VclTest.h"

#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <stdexcept>

class TestVcl : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void modalResultEndsLoop();
    void closeAndCloseBoxLeaveCancel();
    void modalDriverStopsWithItsScope();
    void terminateEndsModalLoop();
    void exceptionInHandlerShowsErrorBox();
    void exceptionStopsAtHandler_data();
    void exceptionStopsAtHandler();
    void enterClicksDefaultButton();
    void enterInMemoStaysThere();
    void escapeClicksCancelButton();
    void isAccel_data();
    void isAccel();
    void virtualKeyOf_data();
    void virtualKeyOf();
    void lineToExcludesEndPoint();
    void labelMeasuresLines();
    void memoLines();
    void textLines_data();
    void textLines();
};

void TestVcl::cleanup()
{
    Application->ClearTerminated();
    VCL_VERIFY_NOTHING_LEFT();
}

void TestVcl::modalResultEndsLoop()
{
    TForm form;
    auto *button = new TButton(&form);
    button->ModalResult = mrYes;
    int clicks = 0;
    button->OnClick = [&](QObject *) { ++clicks; };
    TModalDriver driver([&](QWidget *) { button->click(); });
    QCOMPARE(form.ShowModal(), int(mrYes));
    QCOMPARE(clicks, 1);
    QVERIFY(!form.isVisible());
}

void TestVcl::closeAndCloseBoxLeaveCancel()
{
    TForm form;
    TModalDriver driver([&](QWidget *) { form.Close(); });
    QCOMPARE(form.ShowModal(), int(mrCancel));
    TModalDriver closeBoxDriver([&](QWidget *modal) { modal->close(); });
    QCOMPARE(form.ShowModal(), int(mrCancel));
}

// A driver whose scope ended acts on no later window.
void TestVcl::modalDriverStopsWithItsScope()
{
    bool stale = false;
    {
        TModalDriver driver([&](QWidget *) { stale = true; });
        QVERIFY(driver.Pending());
    }
    QVERIFY(!TModalDriver::AnyPending());
    TForm form;
    TModalDriver driver([&](QWidget *) { form.Close(); });
    QCOMPARE(form.ShowModal(), int(mrCancel));
    QVERIFY(driver.Fired());
    QVERIFY(!driver.Pending());
    QVERIFY(!stale);
}

void TestVcl::terminateEndsModalLoop()
{
    TForm form;
    TModalDriver driver([&](QWidget *) { Application->Terminate(); });
    QCOMPARE(form.ShowModal(), int(mrCancel));
    QVERIFY(Application->Terminated());
    // A terminated application runs no further modal loop.
    QCOMPARE(form.ShowModal(), int(mrCancel));
}

void TestVcl::exceptionInHandlerShowsErrorBox()
{
    Application->SetTitle(QStringLiteral("patch_48136"));
    TForm form;
    auto *button = new TButton(&form);
    button->OnClick = [](QObject *) { throw Exception(QStringLiteral("Щось не так")); };
    form.show();
    QString caption, text;
    TModalDriver driver([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        caption = box->windowTitle();
        text = box->text();
        QCOMPARE(box->buttons().size(), 1);
        box->button(QMessageBox::Ok)->click();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(caption, QStringLiteral("patch_48136"));
    QCOMPARE(text, QStringLiteral("Щось не так."));
    QVERIFY(form.isVisible());  // the program goes on
}

void TestVcl::exceptionStopsAtHandler_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("text");
    QTest::newRow("button click") << "click"
                                  << "Щось не так.";
    QTest::newRow("standard exception") << "std"
                                        << "boom.";
    QTest::newRow("form shown") << "show"
                                << "Щось не так.";
    QTest::newRow("memo key") << "memo"
                              << "Щось не так.";
}

// The handler's exception reaches the error box without unwinding Qt's own
// frames: Qt's code after the handler still runs, the handler's own caller
// skips what its normal end would lead to.
void TestVcl::exceptionStopsAtHandler()
{
    QFETCH(QString, handler);
    QFETCH(QString, text);
    Application->SetTitle(QStringLiteral("patch_48136"));
    const auto raise = [](QObject *) { throw Exception(QStringLiteral("Щось не так")); };
    TForm form;
    auto *button = new TButton(&form);
    auto *memo = new TMemo(&form);
    memo->move(0, 40);
    bool qtWentOn = false;
    connect(button, &QPushButton::clicked, this, [&]() { qtWentOn = true; });
    QStringList shown;
    TModalDriver driver([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        shown << box->windowTitle() << box->text();
        box->button(QMessageBox::Ok)->click();
    });
    if (handler == "show") {
        form.OnShow = raise;
        form.show();
        qtWentOn = form.isVisible();
    } else {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        if (handler == "memo") {
            memo->OnKeyDown = [](QObject *, quint16 &, Qt::KeyboardModifiers) {
                throw Exception(QStringLiteral("Щось не так"));
            };
            memo->setFocus();
            SendKey(memo, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            qtWentOn = memo->toPlainText().isEmpty();
        } else {
            if (handler == "std")
                button->OnClick = [](QObject *) { throw std::runtime_error("boom"); };
            else
                button->OnClick = raise;
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }
    QTRY_COMPARE(shown, QStringList({QStringLiteral("patch_48136"), text}));
    QVERIFY(qtWentOn);
    QVERIFY(form.isVisible());
}

void TestVcl::enterClicksDefaultButton()
{
    TForm form;
    auto *edit = new QLineEdit(&form);
    auto *button = new TButton(&form);
    // Keeps the button from covering the edit, as both start at the top left corner.
    button->move(0, 40);
    button->SetDefault(true);
    int clicks = 0;
    button->OnClick = [&](QObject *) { ++clicks; };
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QApplication::setActiveWindow(&form);
    edit->setFocus();
    // Focus may arrive with a delay; the keys are sent only once the form itself reports the edit
    // as active.
    QTRY_COMPARE(form.ActiveControl(), edit);
    SendKey(edit, Qt::Key_Return);
    QCOMPARE(clicks, 1);
    // Shift+Enter is not the default key, so the count stays at 1.
    SendKey(edit, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(clicks, 1);
}

void TestVcl::enterInMemoStaysThere()
{
    TForm form;
    auto *memo = new TMemo(&form);
    auto *button = new TButton(&form);
    button->SetDefault(true);
    // One button is both default and cancel, so a single counter covers Enter and Escape: either
    // key getting past the memo would raise it.
    button->Cancel = true;
    int clicks = 0;
    button->OnClick = [&](QObject *) { ++clicks; };
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    SendKey(memo, Qt::Key_Return);
    SendKey(memo, Qt::Key_Escape);
    QCOMPARE(clicks, 0);
}

void TestVcl::escapeClicksCancelButton()
{
    TForm form;
    auto *edit = new QLineEdit(&form);
    auto *ok = new TButton(&form);
    auto *cancel = new TButton(&form);
    cancel->Cancel = true;
    cancel->ModalResult = mrCancel;
    ok->ModalResult = mrOk;
    TModalDriver driver([&](QWidget *) { SendKey(edit, Qt::Key_Escape); });
    QCOMPARE(form.ShowModal(), int(mrCancel));
}

void TestVcl::isAccel_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("ch");
    QTest::addColumn<bool>("accel");
    QTest::newRow("cyrillic") << QStringLiteral("Т&ак") << QStringLiteral("а") << true;
    // Cyrillic letters must match in case as well, unlike the Latin ones in the next row.
    QTest::newRow("cyrillic case kept") << QStringLiteral("О&К") << QStringLiteral("к") << false;
    QTest::newRow("latin case folded") << QStringLiteral("&Ok") << QStringLiteral("o") << true;
    // "&&" is a literal ampersand, so the B after it is not an accelerator.
    QTest::newRow("double ampersand") << QStringLiteral("A&&B") << QStringLiteral("B") << false;
    // The pair is skipped as a whole and the search goes on to "&c", which matches C as Latin case
    // is ignored.
    QTest::newRow("after double") << QStringLiteral("A&&B&c") << QStringLiteral("C") << true;
    QTest::newRow("no accelerator") << QStringLiteral("Ok") << QStringLiteral("o") << false;
}

void TestVcl::isAccel()
{
    QFETCH(QString, caption);
    QFETCH(QString, ch);
    QFETCH(bool, accel);
    QCOMPARE(IsAccel(ch[0], caption), accel);
}

void TestVcl::virtualKeyOf_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("scanCode");
    QTest::addColumn<int>("vk");
    QTest::newRow("latin F") << int(Qt::Key_F) << QStringLiteral("f") << 0 << 0x46;
    // The same physical key as in the next row: the scan code decides, so the Cyrillic letter
    // gives 0x46, the code of F, too.
    QTest::newRow("cyrillic on physical F") << 0x410 << QStringLiteral("а") << 41 << 0x46;
    QTest::newRow("latin on physical F") << int(Qt::Key_F) << QStringLiteral("f") << 41 << 0x46;
    // With no scan code the letter itself has to lead to the key: the Ukrainian і shares a key
    // with S, which is 0x53.
    QTest::newRow("cyrillic without scan code") << 0x406 << QStringLiteral("і") << 0 << 0x53;
    QTest::newRow("insert") << int(Qt::Key_Insert) << QString() << 0 << 0x2D;
    QTest::newRow("escape") << int(Qt::Key_Escape) << QString() << 9 << 0x1B;
}

void TestVcl::virtualKeyOf()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, scanCode);
    QFETCH(int, vk);
    // The scan code goes in as the native one; the native virtual key and modifiers stay 0, so
    // they cannot help the lookup.
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, quint32(scanCode), 0, 0, text);
    QCOMPARE(int(VirtualKeyOf(&event)), vk);
}

void TestVcl::lineToExcludesEndPoint()
{
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        TCanvas canvas(painter, QPalette());
        canvas.PenColor = Qt::red;
        canvas.MoveTo(1, 2);
        canvas.LineTo(6, 2);
        canvas.MoveTo(8, 1);
        canvas.LineTo(8, 5);
    }
    // From x = 1 to 6 the pixels 1 to 5 are red and 6 stays white. The vertical line from y = 1 to
    // 5 likewise stops at 4.
    for (int x = 1; x < 6; ++x)
        QCOMPARE(image.pixelColor(x, 2), QColor(Qt::red));
    QCOMPARE(image.pixelColor(6, 2), QColor(Qt::white));
    QCOMPARE(image.pixelColor(8, 4), QColor(Qt::red));
    QCOMPARE(image.pixelColor(8, 5), QColor(Qt::white));
}

void TestVcl::labelMeasuresLines()
{
    TLabel label;
    label.setFont(DesktopFont(13));
    label.SetCaption(QStringLiteral("Один"));
    // Height of one line, the unit for the comparisons below.
    const int line = label.height();
    QVERIFY(line > 0);
    // A lone "\r" and a "\r\n" pair each count as one break, which makes three lines.
    label.SetCaption(QStringLiteral("Один\rДва\r\nТри"));
    QCOMPARE(label.height(), 3 * line);
    // "&&" measures as one ampersand, a lone "&" as nothing.
    label.SetCaption(QStringLiteral("A&&B"));
    const int withAmp = label.width();
    label.SetCaption(QStringLiteral("A&B"));
    QVERIFY(label.width() < withAmp);
    // An empty caption still takes the height of one line.
    label.SetCaption(QString());
    QCOMPARE(label.height(), line);
}

void TestVcl::memoLines()
{
    QPlainTextEdit memo;
    // "\r\n" is one break and the "\r" after it a second, which gives an empty line between them:
    // "select 1", "", "A = 1", "B = Null", four blocks.
    SetMemoText(&memo, QStringLiteral("select 1\r\n\rA = 1\rB = Null"));
    QCOMPARE(memo.blockCount(), 4);
    // Reading back turns every break into "\r\n" and ends the last line with one too.
    QCOMPARE(MemoText(&memo), QStringLiteral("select 1\r\n\r\nA = 1\r\nB = Null\r\n"));
    QPlainTextEdit log;
    // Text with a break inside is added as two lines, and the first append to an empty memo leaves
    // no blank line above it.
    AppendMemoLine(&log, QStringLiteral("begin\r\nend;"));
    // An empty text still adds a line, seen below as the doubled "\r\n" before "done".
    AppendMemoLine(&log, QString());
    AppendMemoLine(&log, QStringLiteral("done"));
    QCOMPARE(MemoText(&log), QStringLiteral("begin\r\nend;\r\n\r\ndone\r\n"));
}

void TestVcl::textLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    // Text drawing sees the same breaks, all as LF, a final one kept.
    QTest::addColumn<QString>("lf");
    QTest::newRow("empty") << QString() << QStringList() << QString();
    QTest::newRow("one break alone") << "\r" << QStringList{QString()} << "\n";
    QTest::newRow("final break starts no line") << "a\r\nb\r\n" << QStringList{"a", "b"} << "a\nb\n";
    QTest::newRow("two final breaks") << "a\n\n" << QStringList{"a", QString()} << "a\n\n";
    QTest::newRow("CR LF, lone CR, lone LF") << "a\r\nb\rc\nd" << QStringList{"a", "b", "c", "d"} << "a\nb\nc\nd";
    QTest::newRow("LF CR is two breaks") << "a\n\rb" << QStringList{"a", QString(), "b"} << "a\n\nb";
}

void TestVcl::textLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QFETCH(QString, lf);
    QCOMPARE(TextLines(text), lines);
    QCOMPARE(LfLineBreaks(text), lf);
}

VCL_TEST_MAIN(TestVcl)
#include "tst_Vcl.moc"
