// Tests of the query snapshot, the query debug viewer and the hand-over to PL/SQL Developer.
#include "VclTest.h"

#include "Oracle.h"
#include "OracleQueryDebug.h"
#include "StdCtrls.h"
#include "Variants.h"
#include "WinBase.h"
#include "WinUser.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Takes snapshots of Oracle queries, drives the debug viewer with real clicks and keys, and checks
// what is handed to PL/SQL Developer. A fixture query goes either straight into a TDebugQueryInfo
// or through ShowQueryDebug, where a callback set up beforehand acts while the viewer is open. The
// tick count, the previous statement and the copy flag outlive a single viewer, so init() resets
// them before a test. The hand-over tests play the receiving side themselves, with a window of
// this process or a shell script in the temporary directory.
quint32 Ticks = 12345;
quint32 FixedTicks()
{
    // Read at call time, so a test that sets Ticks changes the number in the snapshots it takes
    // afterwards.
    return Ticks;
}

// A query of a session with logon values; nothing needs to be connected for a snapshot.
struct TQueryFixture
{
    // Declared before Query because members are destroyed in reverse order: the query, which was
    // given the session's address, goes first.
    TOracleSession Session;
    TOracleQuery Query;

    explicit TQueryFixture(const QString &Name = QStringLiteral("oqryTest"),
                           const QStringList &Sql = {QStringLiteral("select 1"), QStringLiteral("from dual")})
    {
        Session.LogonUsername = QStringLiteral("scott");
        Session.LogonPassword = QStringLiteral("tiger");
        Session.LogonDatabase = QStringLiteral("host:1521/XE");
        Query.SetName(Name);
        Query.SQL = Sql;
        Query.SetSession(&Session);
    }
};

// The size is passed along because the expected buffers contain NULs; built from the pointer
// alone, the array would end at the first one.
QByteArray Bytes(const char *Data, std::size_t Size)
{
    return QByteArray(Data, qsizetype(Size));
}

// The buffer's items; the buffer must end with the NUL of its last item.
QList<QByteArray> Items(const QByteArray &Buffer)
{
    // A missing terminator yields one marker item, so the comparison that follows fails with a
    // readable text instead of a list that looks nearly right.
    if (!Buffer.endsWith('\0'))
        return {"<no closing NUL>"};
    // The last NUL is cut off before splitting, or it would add an empty item at the end. An empty
    // last value still counts: "5", NUL, NUL becomes "5" and an empty item.
    return Buffer.left(Buffer.size() - 1).split('\0');
}

TDebugQueryInfo Loaded(TOracleQuery &Query)
{
    TDebugQueryInfo info;
    info.LoadFromQuery(&Query);
    return info;
}

// The viewer for Query through RunModal; whether Check ran.
bool RunViewer(TOracleQuery &Query, const std::function<void(TfrmQueryDebug *)> &Check)
{
    return RunModal<TfrmQueryDebug>([&] { ShowQueryDebug(&Query, false); }, Check) != -1;
}

// Used to make Query the previous statement for the next viewer, since a snapshot is kept when a
// viewer closes.
void ShowAndClose(TOracleQuery &Query)
{
    RunViewer(Query, [](TfrmQueryDebug *) {});
}

// What the fake PL/SQL Developer window received.
struct TReceived
{
    int Messages = 0;
    WPARAM WParam = 0;
    // Carries the length of the shared data in bytes, which the receiver needs to map the right
    // amount.
    LPARAM LParam = 0;
    // Stays empty when the shared memory could not be opened or mapped, so the comparison with the
    // expected buffer fails.
    QByteArray Data;
};

}  // namespace

// Qt Test runs the private slots in the order they are declared, with init() and cleanup() around
// each data row, and takes the rows for a test from the slot of the same name ending in _data. The
// helpers above the slots return bool rather than using QVERIFY, so that the calling test can stop
// when one fails.
class TestOracleQueryDebug : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;

    // The machine registry: PL/SQL Developer's start command, none when empty.
    bool WriteRegistry(const QString &StartCommand)
    {
        QFile file(FDir.filePath(QStringLiteral("registry.reg")));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // This heading is written even without a start command, giving a registry file that is
        // valid but has no key.
        QByteArray text = "Windows Registry Editor Version 5.00\r\n\r\n";
        if (!StartCommand.isEmpty())
            text += "[HKEY_CLASSES_ROOT\\PL/SQL Developer\\Shell\\Open\\Command]\r\n@=\"" + StartCommand.toUtf8() + "\"\r\n";
        // Compares byte counts, so a partly written file is reported as a failure.
        return file.write(text) == text.size();
    }

    // Where the stand-in writes its arguments once started.
    QString StartedFile() const { return FDir.filePath(QStringLiteral("started.txt")); }

    // Registers as start command a stand-in for PL/SQL Developer that writes down its arguments.
    bool RegisterStandIn()
    {
        // Removes the result of an earlier run, which would otherwise look as if the script had
        // just been started.
        QFile::remove(StartedFile());
        QFile file(FDir.filePath(QStringLiteral("plsqldev.sh")));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // The script prints one argument per line to a temporary name and then renames it. A test
        // that polls for the file therefore never sees it half written.
        file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" '" + StartedFile().toUtf8() + "'\n");
        // Closed before it can be started: the text must be on disk, and Linux refuses to execute
        // a file that is still open for writing.
        file.close();
        return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) && WriteRegistry(file.fileName());
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void noVariables();
    void emptySql();
    void valueItems_data();
    void valueItems();
    void tickCountUnsigned();
    void emptyName();
    void twoVariables();
    void caption_data();
    void caption();
    void reloadLeavesNothingBehind();
    void assign();
    void assignNil();
    void arrayValueRaises();

    void memoLines();
    void firstViewerPrevious();
    void previousStatement();
    void forgetPrevious();
    void checkBoxCarriedOver();
    void clipboardGetsCurrentStatement();
    void closeWaysCopy_data();
    void closeWaysCopy();
    void selectAll_data();
    void selectAll();
    void loadFailureShowsNothing();
    void resizeKeepsOkAtRight();

    void commandLine_data();
    void commandLine();
    void handOverToRunningWindow();
    void handOverPreviousStatement();
    void noPLSQLDeveloper_data();
    void noPLSQLDeveloper();
};

void TestOracleQueryDebug::initTestCase()
{
    // Has to come before the first snapshot, because the expected buffers contain the number
    // 12345.
    SetTickCountSource(&FixedTicks);
    QVERIFY(FDir.isValid());
    // Only the path is set here; init() writes the file itself anew before each test.
    qputenv("PATCH48136_REGISTRY", FDir.filePath(QStringLiteral("registry.reg")).toLocal8Bit());
    // Windows of its own: another run at the same time, or a real PL/SQL Developer, must not answer.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(FDir.path()));
}

void TestOracleQueryDebug::init()
{
    // Some tests set other tick counts, and a value left over would change the second buffer item
    // in the next test.
    Ticks = 12345;
    QVERIFY(WriteRegistry(QString()));
    // Without a query no viewer opens; true as second argument drops the remembered statement, so
    // a test starts with no previous one.
    ShowQueryDebug(nullptr, true);
    // The flag survives the viewer that set it, so a box ticked in one test would start ticked in
    // the next.
    CopyToClipboardChecked = false;
}

void TestOracleQueryDebug::cleanup()
{
    VCL_VERIFY_NOTHING_LEFT();
}

void TestOracleQueryDebug::noVariables()
{
    TQueryFixture f;
    const TDebugQueryInfo info = Loaded(f.Query);
    // The NUL that C++ adds to the literal is the one that closes the last item, which is why
    // sizeof is used without subtracting 1.
    const char expected[] = "Oracle Component Kit\0oqryTest 12345\0select 1\r\nfrom dual\r\n";
    QCOMPARE(info.InterfaceData, Bytes(expected, sizeof expected));
    QCOMPARE(info.DisplayText, QString("select 1\r\nfrom dual\r\n"));
    QCOMPARE(info.Username, QString("scott"));
    QCOMPARE(info.Password, QString("tiger"));
    QCOMPARE(info.Database, QString("host:1521/XE"));
}

void TestOracleQueryDebug::emptySql()
{
    TQueryFixture f(QStringLiteral("oqryTest"), {});
    f.Query.DeclareVariable(QStringLiteral("a"), otInteger);
    f.Query.SetVariable(QStringLiteral("a"), 7);
    const TDebugQueryInfo info = Loaded(f.Query);
    const char expected[] = "Oracle Component Kit\0oqryTest 12345\0\0:A\0"
                            "3\0"
                            "7";
    QCOMPARE(info.InterfaceData, Bytes(expected, sizeof expected));
    QCOMPARE(info.DisplayText, QString("\r:A = 7"));
}

void TestOracleQueryDebug::valueItems_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QString>("display");

    QTest::newRow("Null") << int(otString) << Null() << QByteArray() << "Null";
    QTest::newRow("unassigned") << int(otInteger) << QVariant() << QByteArray() << "Null";
    QTest::newRow("integer") << int(otInteger) << QVariant(-42) << QByteArray("-42") << "-42";
    QTest::newRow("Cyrillic text in Windows-1251")
        << int(otString) << QVariant(QStringLiteral("Ґанок")) << QByteArray("\xA5\xE0\xED\xEE\xEA") << "Ґанок";
    // The display names the kind; the buffer carries the value's text all the same.
    QTest::newRow("CLOB") << int(otCLOB) << QVariant(QStringLiteral("long text")) << QByteArray("long text") << "(CLOB)";
}

void TestOracleQueryDebug::valueItems()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QByteArray, item);
    QFETCH(QString, display);

    TQueryFixture f;
    f.Query.DeclareVariable(QStringLiteral("v"), qint16(type));
    // The unassigned row skips this, so its variable is only declared.
    if (value.isValid())
        f.Query.SetVariable(QStringLiteral("v"), value);
    const TDebugQueryInfo info = Loaded(f.Query);
    const QList<QByteArray> items = Items(info.InterfaceData);
    // Heading, name with tick count, SQL, then name, type and value of the one variable. An empty
    // value still counts, so the Null rows also give 6.
    QCOMPARE(items.size(), 6);
    // Declared as "v": the snapshot writes variable names in upper case with a colon in front.
    QCOMPARE(items[3], QByteArray(":V"));
    QCOMPARE(items[4], QByteArray::number(type));
    QCOMPARE(items[5], item);
    QCOMPARE(info.DisplayText, "select 1\r\nfrom dual\r\n\r:V = " + display);
}

void TestOracleQueryDebug::tickCountUnsigned()
{
    // The largest 32-bit value; formatted as a signed number it would come out as -1.
    Ticks = 4294967295u;
    TQueryFixture f;
    // value(1) returns an empty array when the item is missing, so a malformed buffer fails the
    // comparison instead of stopping the program.
    QCOMPARE(Items(Loaded(f.Query).InterfaceData).value(1), QByteArray("oqryTest 4294967295"));
    // The first value above the signed range, which would turn into -2147483648.
    Ticks = 2147483648u;
    QCOMPARE(Items(Loaded(f.Query).InterfaceData).value(1), QByteArray("oqryTest 2147483648"));
}

void TestOracleQueryDebug::emptyName()
{
    // Braces are needed: with round brackets this line would declare a function named f.
    TQueryFixture f{QString()};
    const TDebugQueryInfo info = Loaded(f.Query);
    // The blank before the tick count stays even when there is no name.
    QCOMPARE(Items(info.InterfaceData).value(1), QByteArray(" 12345"));
    QCOMPARE(info.FormCaption, QString());
}

void TestOracleQueryDebug::twoVariables()
{
    TQueryFixture f(QStringLiteral("oqryTest"), {QStringLiteral("select :a, :b from dual")});
    f.Query.DeclareVariable(QStringLiteral("a"), otInteger);
    f.Query.DeclareVariable(QStringLiteral("b"), otString);
    f.Query.SetVariable(QStringLiteral("a"), 1);
    f.Query.SetVariable(QStringLiteral("b"), Null());
    const TDebugQueryInfo info = Loaded(f.Query);
    const char expected[] = "Oracle Component Kit\0oqryTest 12345\0select :a, :b from dual\r\n\0"
                            ":A\0"
                            "3\0"
                            "1\0:B\0"
                            "5\0";
    QCOMPARE(info.InterfaceData, Bytes(expected, sizeof expected));
    QCOMPARE(Items(info.InterfaceData).size(), 9);
    QCOMPARE(info.DisplayText, QString("select :a, :b from dual\r\n\r:A = 1\r:B = Null"));
}

void TestOracleQueryDebug::caption_data()
{
    QTest::addColumn<bool>("owned");
    QTest::addColumn<QString>("caption");

    QTest::newRow("owned by a form") << true << "frmMain";
    QTest::newRow("no owner") << false << "oqryTest";
}

void TestOracleQueryDebug::caption()
{
    QFETCH(bool, owned);
    QFETCH(QString, caption);

    // Declared before the fixture so that it is destroyed after it. A QObject deletes its
    // children, and Query is a member that must not be deleted that way.
    QObject owner;
    owner.setObjectName(QStringLiteral("frmMain"));
    TQueryFixture f;
    if (owned)
        f.Query.setParent(&owner);
    QCOMPARE(Loaded(f.Query).FormCaption, caption);
    f.Query.setParent(nullptr);
}

void TestOracleQueryDebug::reloadLeavesNothingBehind()
{
    TQueryFixture a(QStringLiteral("oqryA"), {QStringLiteral("select a from t")});
    a.Query.DeclareVariable(QStringLiteral("x"), otInteger);
    a.Query.SetVariable(QStringLiteral("x"), 5);
    // Has no SQL, variables or logon values, so anything remaining from the first load would show
    // up in the fields.
    TQueryFixture b(QStringLiteral("oqryB"), {});
    b.Session.LogonUsername.clear();
    b.Session.LogonPassword.clear();
    b.Session.LogonDatabase.clear();

    TDebugQueryInfo info = Loaded(a.Query);
    info.LoadFromQuery(&b.Query);
    // A new object loaded from the same query gives the reference; the constant tick count makes
    // both buffers equal byte for byte.
    const TDebugQueryInfo fresh = Loaded(b.Query);
    QCOMPARE(info.DisplayText, fresh.DisplayText);
    QCOMPARE(info.FormCaption, QString("oqryB"));
    QCOMPARE(info.InterfaceData, fresh.InterfaceData);
    QCOMPARE(info.Username, QString());
    QCOMPARE(info.Password, QString());
    QCOMPARE(info.Database, QString());
}

void TestOracleQueryDebug::assign()
{
    TQueryFixture f;
    TDebugQueryInfo source = Loaded(f.Query);
    TDebugQueryInfo target;
    target.Assign(&source);
    // Emptying the source afterwards proves that the target holds its own copy of the values.
    source.Reset();
    QCOMPARE(target.DisplayText, QString("select 1\r\nfrom dual\r\n"));
    QCOMPARE(target.FormCaption, QString("oqryTest"));
    QCOMPARE(target.InterfaceData, Loaded(f.Query).InterfaceData);
    QCOMPARE(target.Username, QString("scott"));
    QCOMPARE(target.Password, QString("tiger"));
    QCOMPARE(target.Database, QString("host:1521/XE"));
}

void TestOracleQueryDebug::assignNil()
{
    TQueryFixture f;
    TDebugQueryInfo info = Loaded(f.Query);
    // Kept for comparison, since a failed Assign must leave the object as it was.
    const QByteArray data = info.InterfaceData;
    QString message;
    try {
        info.Assign(nullptr);
    } catch (const Exception &e) {
        message = e.Message();
    }
    QCOMPARE(message, QString("Cannot assign object of TDebugQueryInfo from nil"));
    QCOMPARE(info.InterfaceData, data);
    QCOMPARE(info.DisplayText, QString("select 1\r\nfrom dual\r\n"));
    QCOMPARE(info.Password, QString("tiger"));
}

void TestOracleQueryDebug::arrayValueRaises()
{
    TQueryFixture f;
    f.Query.DeclarePLSQLTable(QStringLiteral("ids"), otInteger);
    // A list cannot be written as a single value item, so loading raises an exception.
    f.Query.SetVariable(QStringLiteral("ids"), QVariantList{1, 2});
    TDebugQueryInfo info;
    QVERIFY_THROWS_EXCEPTION(Exception, info.LoadFromQuery(&f.Query));
}

void TestOracleQueryDebug::memoLines()
{
    TQueryFixture f(QStringLiteral("oqryTest"), {QStringLiteral("select :a, :b"), QStringLiteral("from dual")});
    f.Query.DeclareVariable(QStringLiteral("a"), otInteger);
    f.Query.DeclareVariable(QStringLiteral("b"), otString);
    f.Query.SetVariable(QStringLiteral("a"), 1);
    QString lines;
    QString caption;
    QVERIFY(RunViewer(f.Query, [&](TfrmQueryDebug *Form) {
        lines = MemoText(Form->memDetail);
        caption = Form->windowTitle();
    }));
    // The memo takes a lone carriage return as a line break too. The SQL ends with CR LF and the
    // first variable is preceded by CR, which gives the blank line between them.
    QCOMPARE(lines, QString("select :a, :b\r\nfrom dual\r\n\r\n:A = 1\r\n:B = Null\r\n"));
    QCOMPARE(caption, QString("oqryTest"));
}

void TestOracleQueryDebug::firstViewerPrevious()
{
    TQueryFixture f;
    // The starting values are the opposite of what is expected, so a check that never ran cannot
    // pass by accident.
    QString downText = "unset", downCaption = "unset", upText;
    bool downSend = true, downCopy = true, upSend = false, upCopy = false;
    QVERIFY(RunViewer(f.Query, [&](TfrmQueryDebug *Form) {
        // The button can be pressed even with nothing remembered; it then shows an empty page on
        // which sending and copying are disabled.
        QVERIFY(Form->spbPreviousQuery->isEnabled());
        QTest::mouseClick(Form->spbPreviousQuery, Qt::LeftButton);
        QVERIFY(Form->spbPreviousQuery->isChecked());
        downText = MemoText(Form->memDetail);
        downCaption = Form->windowTitle();
        downSend = Form->spbSendToPLSQL->isEnabled();
        downCopy = Form->cbCopyToClipboard->isEnabled();
        // The second click releases the button and brings back the viewer's own statement.
        QTest::mouseClick(Form->spbPreviousQuery, Qt::LeftButton);
        QVERIFY(!Form->spbPreviousQuery->isChecked());
        upText = MemoText(Form->memDetail);
        upSend = Form->spbSendToPLSQL->isEnabled();
        upCopy = Form->cbCopyToClipboard->isEnabled();
    }));
    QCOMPARE(downText, QString());
    QCOMPARE(downCaption, QString());
    QVERIFY(!downSend);
    QVERIFY(!downCopy);
    QCOMPARE(upText, QString("select 1\r\nfrom dual\r\n"));
    QVERIFY(upSend);
    QVERIFY(upCopy);
}

void TestOracleQueryDebug::previousStatement()
{
    QObject owner;
    owner.setObjectName(QStringLiteral("frmA"));
    TQueryFixture a(QStringLiteral("oqryA"), {QStringLiteral("select a from t")});
    a.Query.setParent(&owner);
    TQueryFixture b(QStringLiteral("oqryB"), {QStringLiteral("select b from t")});
    // Closing this viewer is what makes the statement of a the previous one for the next viewer.
    ShowAndClose(a.Query);

    QString text, caption;
    bool send = false;
    QVERIFY(RunViewer(b.Query, [&](TfrmQueryDebug *Form) {
        QCOMPARE(Form->windowTitle(), QString("oqryB"));
        QTest::mouseClick(Form->spbPreviousQuery, Qt::LeftButton);
        text = MemoText(Form->memDetail);
        caption = Form->windowTitle();
        send = Form->spbSendToPLSQL->isEnabled();
    }));
    a.Query.setParent(nullptr);
    QCOMPARE(text, QString("select a from t\r\n"));
    // The caption is stored with the snapshot, so the previous statement brings back the name of
    // the form that owned its query.
    QCOMPARE(caption, QString("frmA"));
    QVERIFY(send);
    QVERIFY(PreviousQueryInfo);
    // The viewer's own statement is remembered, even though the previous one was on display when
    // it closed.
    QCOMPARE(PreviousQueryInfo->DisplayText, QString("select b from t\r\n"));
}

void TestOracleQueryDebug::forgetPrevious()
{
    TQueryFixture a(QStringLiteral("oqryA"), {QStringLiteral("select a from t")});
    ShowAndClose(a.Query);
    QVERIFY(PreviousQueryInfo);
    // With false and no query, the call changes nothing: the remembered statement stays.
    ShowQueryDebug(nullptr, false);
    QVERIFY(PreviousQueryInfo);
    QCOMPARE(PreviousQueryInfo->DisplayText, QString("select a from t\r\n"));
    ShowQueryDebug(nullptr, true);
    QVERIFY(!PreviousQueryInfo);

    QString text = "unset";
    bool send = true;
    QVERIFY(RunViewer(a.Query, [&](TfrmQueryDebug *Form) {
        QTest::mouseClick(Form->spbPreviousQuery, Qt::LeftButton);
        text = MemoText(Form->memDetail);
        send = Form->spbSendToPLSQL->isEnabled();
    }));
    QCOMPARE(text, QString());
    QVERIFY(!send);
}

void TestOracleQueryDebug::checkBoxCarriedOver()
{
    TQueryFixture f;
    QList<bool> atStart;
    const auto toggle = [&](TfrmQueryDebug *Form) {
        // Recorded before the click, so it shows the state carried over from the viewer before.
        atStart.append(Form->cbCopyToClipboard->isChecked());
        QTest::mouseClick(Form->cbCopyToClipboard, Qt::LeftButton);
    };
    RunViewer(f.Query, toggle);
    QVERIFY(CopyToClipboardChecked);
    RunViewer(f.Query, toggle);
    QVERIFY(!CopyToClipboardChecked);
    RunViewer(f.Query, toggle);
    // Three viewers with one click each: the first starts unticked because init() cleared the
    // flag, the second inherits the tick, the third its removal.
    QCOMPARE(atStart, (QList<bool>{false, true, false}));
}

void TestOracleQueryDebug::clipboardGetsCurrentStatement()
{
    TQueryFixture a(QStringLiteral("oqryA"), {QStringLiteral("select a from t")});
    TQueryFixture b(QStringLiteral("oqryB"), {QStringLiteral("select :x from t")});
    b.Query.DeclareVariable(QStringLiteral("x"), otInteger);
    b.Query.SetVariable(QStringLiteral("x"), 2);
    ShowAndClose(a.Query);

    // A known text shows whether closing the viewer wrote to the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    RunViewer(b.Query, [](TfrmQueryDebug *) {});
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("untouched"));

    CopyToClipboardChecked = true;
    bool copyEnabled = true;
    RunViewer(b.Query, [&](TfrmQueryDebug *Form) {
        QTest::mouseClick(Form->spbPreviousQuery, Qt::LeftButton);
        copyEnabled = Form->cbCopyToClipboard->isEnabled();
        // On the previous page the box is disabled but keeps its tick, and the tick still counts
        // on closing.
        QVERIFY(Form->cbCopyToClipboard->isChecked());
    });
    QVERIFY(!copyEnabled);
    // The viewer's own statement is copied, not the displayed one, and with the lone carriage
    // return of the snapshot rather than the memo's line ends.
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("select :x from t\r\n\r:X = 2"));
}

void TestOracleQueryDebug::closeWaysCopy_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("result");

    QTest::newRow("Ok") << "Ok" << int(mrOk);
    QTest::newRow("Enter") << "Enter" << int(mrOk);
    // Esc acts like the Ok button here; only the close box gives mrCancel.
    QTest::newRow("Esc") << "Esc" << int(mrOk);
    QTest::newRow("close box") << "close box" << int(mrCancel);
}

void TestOracleQueryDebug::closeWaysCopy()
{
    QFETCH(QString, way);
    QFETCH(int, result);

    TQueryFixture f;
    CopyToClipboardChecked = true;
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    int closedWith = -1;
    RunViewer(f.Query, [&](TfrmQueryDebug *Form) {
        // The keys below are meant for the Ok button, so the test waits until it has the focus.
        QTRY_COMPARE(QApplication::focusWidget(), Form->btnOk);
        if (way == "Ok")
            QTest::mouseClick(Form->btnOk, Qt::LeftButton);
        else if (way == "Enter")
            SendKey(Form->btnOk, Qt::Key_Return);
        else if (way == "Esc")
            SendKey(Form->btnOk, Qt::Key_Escape);
        else
            Form->close();
        // Read inside the callback, while the form still exists.
        closedWith = Form->ModalResult();
    });
    QCOMPARE(closedWith, result);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("select 1\r\nfrom dual\r\n"));
}

void TestOracleQueryDebug::selectAll_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("selects");

    QTest::newRow("Ctrl+A") << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
    // Further modifiers do not matter as long as Ctrl is held.
    QTest::newRow("Ctrl+Shift+A") << (Qt::ControlModifier | Qt::ShiftModifier) << true;
    QTest::newRow("Ctrl+Alt+A") << (Qt::ControlModifier | Qt::AltModifier) << true;
    QTest::newRow("A") << Qt::KeyboardModifiers(Qt::NoModifier) << false;
}

void TestOracleQueryDebug::selectAll()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, selects);

    TQueryFixture f;
    f.Query.DeclareVariable(QStringLiteral("a"), otInteger);
    // Starts as the wrong answer, so the test fails if the callback stops before the selection is
    // read.
    bool selected = !selects;
    RunViewer(f.Query, [&](TfrmQueryDebug *Form) {
        // Gives the memo the focus, and leaves a plain cursor so that nothing is selected before
        // the key arrives.
        QTest::mouseClick(Form->memDetail->viewport(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), Form->memDetail);
        // A plain A carries its character as a real key press would; with Ctrl there is no text.
        SendKey(Form->memDetail, Qt::Key_A, modifiers, modifiers == Qt::NoModifier ? "a" : "");
        selected = AllSelected(Form->memDetail);
        // Enter and Esc belong to the memo while it has the focus.
        SendKey(Form->memDetail, Qt::Key_Escape);
        QCOMPARE(Form->ModalResult(), 0);
    });
    QCOMPARE(selected, selects);
}

void TestOracleQueryDebug::loadFailureShowsNothing()
{
    TQueryFixture a(QStringLiteral("oqryA"), {QStringLiteral("select a from t")});
    ShowAndClose(a.Query);
    CopyToClipboardChecked = true;

    TQueryFixture f;
    f.Query.DeclarePLSQLTable(QStringLiteral("ids"), otInteger);
    f.Query.SetVariable(QStringLiteral("ids"), QVariantList{1, 2});
    QVERIFY(!ModalShownDuring([&] { QVERIFY_THROWS_EXCEPTION(Exception, ShowQueryDebug(&f.Query, false)); }));
    QVERIFY(PreviousQueryInfo);
    QCOMPARE(PreviousQueryInfo->DisplayText, QString("select a from t\r\n"));
    QVERIFY(CopyToClipboardChecked);
}

void TestOracleQueryDebug::resizeKeepsOkAtRight()
{
    TfrmQueryDebug form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.size(), QSize(475, 371));
    // The panel is 41 high and sits at the bottom: 371 - 41 = 330.
    QCOMPARE(form.pnlBottom->geometry(), QRect(0, 330, 475, 41));
    QCOMPARE(form.spbSendToPLSQL->geometry(), QRect(4, 7, 26, 26));
    QCOMPARE(form.spbPreviousQuery->geometry(), QRect(36, 7, 26, 26));
    QCOMPARE(form.cbCopyToClipboard->geometry(), QRect(69, 12, 156, 17));
    QCOMPARE(form.btnOk->geometry(), QRect(390, 8, 75, 25));

    form.resize(700, 500);
    // Polls because the layout follows the new size only through events. The panel moves to 500 -
    // 41 = 459.
    QTRY_COMPARE(form.pnlBottom->geometry(), QRect(0, 459, 700, 41));
    QCOMPARE(form.memDetail->geometry(), QRect(0, 0, 700, 459));
    // The distance to the right edge is kept: 475 - 390 = 85 and 700 - 85 = 615.
    QCOMPARE(form.btnOk->geometry(), QRect(615, 8, 75, 25));
    QCOMPARE(form.cbCopyToClipboard->geometry(), QRect(69, 12, 156, 17));
}

void TestOracleQueryDebug::commandLine_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("line");

    QTest::newRow("with database") << "plsqldev.exe"
                                   << "XE"
                                   << "plsqldev.exe userid=scott/tiger@XE";
    QTest::newRow("empty database") << "plsqldev.exe"
                                    << ""
                                    << "plsqldev.exe userid=scott/tiger";
    QTest::newRow("placeholder kept") << "\"C:\\PLSQL Developer\\plsqldev.exe\" \"%1\""
                                      << "XE"
                                      << "\"C:\\PLSQL Developer\\plsqldev.exe\" \"%1\" userid=scott/tiger@XE";
    QTest::newRow("no registered command") << ""
                                           << "host:1521/XE"
                                           << " userid=scott/tiger@host:1521/XE";
}

void TestOracleQueryDebug::commandLine()
{
    QFETCH(QString, start);
    QFETCH(QString, database);
    QFETCH(QString, line);

    TDebugQueryInfo info;
    info.Username = QStringLiteral("scott");
    info.Password = QStringLiteral("tiger");
    info.Database = database;
    QCOMPARE(PLSQLDevCommandLine(start, info), line);
}

namespace {

// A PL/SQL Developer main window in this process that reads the hand-over as the real one must.
HWND FakePLSQLDeveloper(QList<TReceived> &Received)
{
    // Windows gives the same number for the same string in every program, so sender and receiver
    // agree on it without a shared constant.
    const UINT message = RegisterWindowMessageA("PLSQLDevInterface");
    return CreateMessageWindow("TPLSQLDevForm", [&Received, message](UINT Msg, WPARAM WParam, LPARAM LParam) -> LRESULT {
        if (Msg != message)
            return 0;
        TReceived r;
        r.WParam = WParam;
        r.LParam = LParam;
        // The data must be read while the message is being handled, because the sender releases
        // the shared memory once the call returns.
        if (HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, false, "PLSQLDevInterface")) {
            if (const void *view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, std::size_t(LParam))) {
                // Copies the bytes, since the view is invalid after UnmapViewOfFile.
                r.Data = QByteArray(static_cast<const char *>(view), qsizetype(LParam));
                UnmapViewOfFile(view);
            }
            CloseHandle(mapping);
        }
        // Appended even when nothing could be read, so the number of messages is right in either
        // case. The list is held by reference and must outlive the window.
        Received.append(r);
        return 0;
    });
}

}  // namespace

void TestOracleQueryDebug::handOverToRunningWindow()
{
    // Registered only to catch a mistake: if the viewer started a program although a window
    // exists, the script would leave its file.
    QVERIFY(RegisterStandIn());
    QList<TReceived> received;
    const HWND window = FakePLSQLDeveloper(received);
    QVERIFY(window);

    TQueryFixture f(QStringLiteral("oqryTest"), {QStringLiteral("select :x from t")});
    f.Query.DeclareVariable(QStringLiteral("x"), otString);
    f.Query.SetVariable(QStringLiteral("x"), QStringLiteral("значення"));
    // Taken with the same tick count as the viewer's own snapshot, so the two buffers must be
    // identical.
    const QByteArray expected = Loaded(f.Query).InterfaceData;
    bool memoryReleased = false;
    RunViewer(f.Query, [&](TfrmQueryDebug *Form) {
        QTest::mouseClick(Form->spbSendToPLSQL, Qt::LeftButton);
        // The click returns after the message has been handled, and by then the shared memory must
        // be gone.
        memoryReleased = OpenFileMappingA(FILE_MAP_READ, false, "PLSQLDevInterface") == 0;
        // A second hand-over from the same viewer must work like the first, which also needs the
        // memory to have been released.
        QTest::mouseClick(Form->spbSendToPLSQL, Qt::LeftButton);
        QVERIFY(Form->isVisible());
        QCOMPARE(Form->ModalResult(), 0);
    });
    // Removed before the results are checked, so that a failed comparison cannot leave a window
    // for later tests to find.
    DestroyWindow(window);

    QCOMPARE(received.size(), 2);
    for (const TReceived &r : received) {
        QCOMPARE(r.WParam, WPARAM(1000));
        QCOMPARE(r.LParam, LPARAM(expected.size()));
        QCOMPARE(r.Data, expected);
    }
    QVERIFY(memoryReleased);
    // A running PL/SQL Developer is not started again.
    QTest::qWait(100);
    QVERIFY(!QFile::exists(StartedFile()));
}

void TestOracleQueryDebug::handOverPreviousStatement()
{
    TQueryFixture a(QStringLiteral("oqryA"), {QStringLiteral("select a from t")});
    ShowAndClose(a.Query);
    // Copied now, because closing the next viewer replaces the remembered statement.
    const QByteArray previous = PreviousQueryInfo->InterfaceData;
    // A different number for the second query shows whether the old snapshot is sent or a new one
    // is made.
    Ticks = 99;
    TQueryFixture b(QStringLiteral("oqryB"), {QStringLiteral("select b from t")});

    QList<TReceived> received;
    const HWND window = FakePLSQLDeveloper(received);
    RunViewer(b.Query, [&](TfrmQueryDebug *Form) {
        QTest::mouseClick(Form->spbPreviousQuery, Qt::LeftButton);
        QTest::mouseClick(Form->spbSendToPLSQL, Qt::LeftButton);
    });
    DestroyWindow(window);

    QCOMPARE(received.size(), 1);
    QCOMPARE(received[0].Data, previous);
    // Still 12345 and not 99: the buffer stored at the first viewing is handed over unchanged.
    QCOMPARE(Items(received[0].Data).value(1), QByteArray("oqryA 12345"));
}

void TestOracleQueryDebug::noPLSQLDeveloper_data()
{
    QTest::addColumn<bool>("registered");

    QTest::newRow("no start command") << false;
    // The started program makes no window before the lookup that follows.
    QTest::newRow("started, no window yet") << true;
}

void TestOracleQueryDebug::noPLSQLDeveloper()
{
    QFETCH(bool, registered);

    const QString started = StartedFile();
    QFile::remove(started);
    if (registered)
        QVERIFY(RegisterStandIn());
    // Without a start command the logon text names no program: one at that
    // path below the working directory must not run.
    const QString workDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(FDir.path()));
    const auto restoreWorkDir = qScopeGuard([&] { QDir::setCurrent(workDir); });
    QVERIFY(QDir(FDir.path()).mkpath(QStringLiteral("userid=scott/tiger@host:1521")));
    QFile logonNamed(FDir.filePath(QStringLiteral("userid=scott/tiger@host:1521/XE")));
    QVERIFY(logonNamed.open(QIODevice::WriteOnly));
    logonNamed.write("#!/bin/sh\necho run > '" + started.toUtf8() + "'\n");
    logonNamed.close();
    QVERIFY(logonNamed.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    TQueryFixture f;
    QString text, caption, name;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool viewerStaysOpen = false;
    RunViewer(f.Query, [&](TfrmQueryDebug *Form) {
        TModalDriver driver([&](QWidget *Modal) {
            auto *box = qobject_cast<QMessageBox *>(Modal);
            QVERIFY(box);
            text = box->text();
            caption = box->windowTitle();
            name = box->objectName();
            icon = box->icon();
            buttons = int(box->buttons().size());
            box->button(QMessageBox::Ok)->click();
        });
        QTest::mouseClick(Form->spbSendToPLSQL, Qt::LeftButton);
        viewerStaysOpen = Form->isVisible() && Form->ModalResult() == 0;
    });
    QCOMPARE(text, QString("Не вдається знайти PLSQL Developer"));
    QCOMPARE(caption, QString("Error"));
    QCOMPARE(name, QString("MessageDlg"));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, 1);
    QVERIFY(viewerStaysOpen);
    if (registered) {
        QTRY_VERIFY(QFile::exists(started));
        QFile file(started);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("userid=scott/tiger@host:1521/XE\n"));
    } else {
        QTest::qWait(300);
        QVERIFY(!QFile::exists(started));
    }
}

// The generated moc code is included below because the class with Q_OBJECT is defined in this
// source file and not in a header.
VCL_TEST_MAIN(TestOracleQueryDebug)
#include "tst_OracleQueryDebug.moc"
