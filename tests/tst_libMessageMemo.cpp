// Tests of the memo dialog: its lines, caption, keys, close box and resizing.
#include "VclTest.h"

#include "StdCtrls.h"
#include "libMessageMemo.h"

#include <QApplication>
#include <QTest>

namespace {

// The memo dialog through RunModal: its modal result when Check returned.
int RunMemo(const QString &Caption, const QString &Text, const std::function<void(TfrmMessageMemo *)> &Check)
{
    return RunModal<TfrmMessageMemo>([&] { ShowMessageMemo(Caption, Text, true); }, Check);
}

}  // namespace

// The slots ending in _data supply rows to the slots they are named after. Apart from the resize
// test, the tests go through RunMemo and inspect the form from its callback.
class TestMessageMemo : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void lines_data();
    void lines();
    void emptyCaption();
    void selectAll_data();
    void selectAll();
    void closeKeys_data();
    void closeKeys();
    void memoKeepsEnterAndEsc();
    void closeBox();
    void resizeKeepsOkAtLowerRight();
};

void TestMessageMemo::cleanup()
{
    VCL_VERIFY_NOTHING_LEFT();
}

void TestMessageMemo::lines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lines");

    QTest::newRow("statement with variables after lone CRs")
        << "select * from dual where a = :a and b = :b\rA = 1\rB = Null"
        << "select * from dual where a = :a and b = :b\r\nA = 1\r\nB = Null\r\n";
    QTest::newRow("CR LF") << "one\r\ntwo\r\nthree"
                           << "one\r\ntwo\r\nthree\r\n";
    QTest::newRow("lone LF") << "one\ntwo\nthree"
                             << "one\r\ntwo\r\nthree\r\n";
    QTest::newRow("empty") << ""
                           << "";
}

// Also confirms that a click on Ok closes the dialog, and that it does so with mrCancel.
void TestMessageMemo::lines()
{
    QFETCH(QString, text);
    QFETCH(QString, lines);

    QString shown;
    const int result = RunMemo("Query", text, [&](TfrmMessageMemo *Form) {
        shown = MemoText(Form->memDetail);
        QTest::mouseClick(Form->btnOk, Qt::LeftButton);
    });
    QCOMPARE(shown, lines);
    QCOMPARE(result, int(mrCancel));
}

void TestMessageMemo::emptyCaption()
{
    // The starting text differs from the expected empty title, so the test fails if the title was
    // never read.
    QString title = "unset";
    RunMemo("", "text", [&](TfrmMessageMemo *Form) { title = Form->windowTitle(); });
    QCOMPARE(title, QString());
}

// Shift makes no difference to Ctrl+A, while a plain A must not select anything.
void TestMessageMemo::selectAll_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("selects");

    QTest::newRow("Ctrl+A") << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
    QTest::newRow("Ctrl+Shift+A") << (Qt::ControlModifier | Qt::ShiftModifier) << true;
    QTest::newRow("A") << Qt::KeyboardModifiers(Qt::NoModifier) << false;
}

// Checks the selection and also that the text is unchanged. The second matters most for the plain
// A row, where an editable memo would insert the letter.
void TestMessageMemo::selectAll()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, selects);

    const QString text = "select 1\rfrom dual";
    bool selected = !selects;
    QString after;
    RunMemo("", text, [&](TfrmMessageMemo *Form) {
        // A text edit receives its mouse events through the viewport, so the click has to go there
        // to move the focus into the memo.
        QTest::mouseClick(Form->memDetail->viewport(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), Form->memDetail);
        SendKey(Form->memDetail, Qt::Key_A, modifiers, modifiers == Qt::NoModifier ? "a" : "A");
        selected = AllSelected(Form->memDetail);
        after = MemoText(Form->memDetail);
    });
    QCOMPARE(selected, selects);
    QCOMPARE(after, QString("select 1\r\nfrom dual\r\n"));
}

// Enter, Esc and Space close the dialog from the Ok button only in their plain form. With Shift or
// Ctrl held, Enter stays without effect, as does Shift+Esc.
void TestMessageMemo::closeKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("closes");

    QTest::newRow("Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << true;
    QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << true;
    QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    QTest::newRow("Shift+Esc") << int(Qt::Key_Escape) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
}

// The key goes to the control that has the focus on opening, which must be the Ok button. The
// modal result read by RunMemo then tells whether the key closed the form.
void TestMessageMemo::closeKeys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, closes);

    QWidget *focused = nullptr;
    const int result = RunMemo("", "text", [&](TfrmMessageMemo *Form) {
        QTRY_VERIFY(QApplication::focusWidget());
        focused = QApplication::focusWidget();
        QCOMPARE(focused, Form->btnOk);
        // Space is sent with its character, as a real key press would carry it; the other keys are
        // sent without text.
        SendKey(focused, key, modifiers, key == Qt::Key_Space ? " " : QString());
    });
    QCOMPARE(result, closes ? int(mrCancel) : 0);
}

// The keys that close the dialog from the Ok button must not do so from the memo. Tab is not taken
// as input there either but moves the focus on to Ok.
void TestMessageMemo::memoKeepsEnterAndEsc()
{
    QWidget *afterTab = nullptr;
    const int result = RunMemo("", "text", [&](TfrmMessageMemo *Form) {
        QTest::mouseClick(Form->memDetail->viewport(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), Form->memDetail);
        SendKey(Form->memDetail, Qt::Key_Return);
        SendKey(Form->memDetail, Qt::Key_Escape);
        // Checked before Tab is sent. If it fails, the lambda ends here and afterTab stays null,
        // which the last check of the test reports.
        QCOMPARE(Form->ModalResult(), 0);
        SendKey(Form->memDetail, Qt::Key_Tab);
        afterTab = QApplication::focusWidget();
        QCOMPARE(afterTab, Form->btnOk);
    });
    QCOMPARE(result, 0);
    QVERIFY(afterTab);
}

// Closing the window as its close box does must set the same mrCancel as the Ok button. The result
// is read inside the callback, while the form still exists.
void TestMessageMemo::closeBox()
{
    bool closedByBox = false;
    RunMemo("", "text", [&](TfrmMessageMemo *Form) {
        Form->close();
        closedByBox = Form->ModalResult() == mrCancel;
    });
    QVERIFY(closedByBox);
}

// Shows the form without a modal loop, so it can be resized and measured directly.
void TestMessageMemo::resizeKeepsOkAtLowerRight()
{
    TfrmMessageMemo form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.size(), QSize(475, 371));
    QCOMPARE(form.memDetail->geometry(), QRect(0, 0, 475, 330));
    QCOMPARE(form.pnlBottom->geometry(), QRect(0, 330, 475, 41));
    QCOMPARE(form.btnOk->geometry(), QRect(390, 8, 75, 25));

    form.resize(700, 500);
    // The strip keeps its height and moves to 500 - 41 = 459. Ok keeps its distance of 475 - 390 -
    // 75 = 10 from the right edge, so its new x is 700 - 75 - 10 = 615.
    QTRY_COMPARE(form.pnlBottom->geometry(), QRect(0, 459, 700, 41));
    QCOMPARE(form.memDetail->geometry(), QRect(0, 0, 700, 459));
    QCOMPARE(form.btnOk->geometry(), QRect(615, 8, 75, 25));
}

VCL_TEST_MAIN(TestMessageMemo)
#include "tst_libMessageMemo.moc"
