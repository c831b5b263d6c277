// Tests of the debug step's memo display, in a program that never constructs a
// TOracleSessionEx (the query debug hook, once installed, stays for the process).
#include "VclTest.h"

#include "Oracle.h"
#include "OracleData.h"
#include "OracleQueryDebug.h"
#include "OracleSessionEx.h"
#include "ScriptedOracleServer.h"
#include "StdCtrls.h"
#include "Variants.h"
#include "libMessageMemo.h"

#include <QApplication>
#include <QTest>

namespace {

// Shared by the scripted answer, the queries and Executed(), which have to agree on the text.
const QString Statement = QStringLiteral("select 1 from dual");

// Filled by Capture() while the modal window is up and checked after the call that showed it has
// returned.
struct TShown
{
    QString ClassName;
    QString Caption;
    QString Lines;
    // Starts as true so that the check for false also fails when no window came up at all.
    bool SentWhileUp = true;
};

}  // namespace

// Runs a query or data set with its debug flag on and no hook installed. Execute then blocks in a
// memo until Capture() closes it, and the statement may go out after that, not before.
class TestOracleDebugFallback : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedOracleServer> FServer;
    std::unique_ptr<TOracleSession> FSession;

    // The server lists statements in normalised form, so the text looked for needs the same
    // treatment or it would not match.
    bool Executed() const { return FServer->ExecutedStatements().contains(ScriptedOracleServer::Normalised(Statement)); }

    // Closes the next modal window, noting what it showed and whether the statement had gone out.
    void Capture(TShown &Shown)
    {
        // Has to be armed before the code that shows the window, because that code does not return
        // until the window is closed. Shown is held by reference and must outlive the handler.
        WhenModal([this, &Shown](QWidget *Modal) {
            Shown.ClassName = QString::fromLatin1(Modal->metaObject()->className());
            Shown.Caption = Modal->windowTitle();
            if (auto *memo = qobject_cast<TfrmMessageMemo *>(Modal))
                Shown.Lines = MemoText(memo->memDetail);
            // Read before Close(), since closing lets Execute go on and send the statement.
            Shown.SentWhileUp = Executed();
            Modal->close();
        });
    }

private slots:
    void init();
    void cleanup();

    void memoShowsStatement_data();
    void memoShowsStatement();
    void dataSetCaption();
    void ownDebugFalseShowsNothing();
};

void TestOracleDebugFallback::init()
{
    // Stops a test at once if the hook is installed, because the fallback would then not be what
    // is tested.
    QVERIFY(QueryDebugHook == nullptr);
    FServer = InstalledServer(QStringLiteral("scott"), QStringLiteral("tiger"), QStringLiteral("XE"));
    FServer->AnswerStatement(Statement, OneValueResult(QStringLiteral("1"), 1));
    // The server must be installed before this, since the session connects to it here.
    FSession = ConnectedSession(QStringLiteral("scott"), QStringLiteral("tiger"), QStringLiteral("XE"));
}

void TestOracleDebugFallback::cleanup()
{
    // The session goes first, while the server it is connected to still exists. The check for
    // leftovers makes sense after both are gone.
    FSession.reset();
    FServer.reset();
    VCL_VERIFY_NOTHING_LEFT();
}

void TestOracleDebugFallback::memoShowsStatement_data()
{
    QTest::addColumn<bool>("variables");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lines");

    // The display text mixes CR LF after the statement with single CRs around the variables. The
    // memo counts either as one line break, so "\r\n\r:A" becomes an empty line followed by ":A =
    // 1", and its last line gets a break too.
    QTest::newRow("two variables") << true << "select 1 from dual\r\n\r:A = 1\r:B = Null"
                                   << "select 1 from dual\r\n\r\n:A = 1\r\n:B = Null\r\n";
    QTest::newRow("no variables") << false << "select 1 from dual\r\n"
                                  << "select 1 from dual\r\n";
}

void TestOracleDebugFallback::memoShowsStatement()
{
    QFETCH(bool, variables);
    QFETCH(QString, text);
    QFETCH(QString, lines);

    QObject owner;
    // Named differently from the query so that the caption check can tell the two names apart.
    owner.setObjectName(QStringLiteral("frmOwner"));
    TOracleQuery query(&owner);
    query.SetName(QStringLiteral("oqryDebug"));
    query.SQL = {Statement};
    query.SetSession(FSession.get());
    query.SetDebug(true);
    if (variables) {
        query.DeclareVariable(QStringLiteral("a"), otInteger);
        // Left without a value, which gives the ":B = Null" line.
        query.DeclareVariable(QStringLiteral("b"), otString);
        query.SetVariable(QStringLiteral("a"), 1);
    }
    QCOMPARE(QueryDisplayText(query), text);

    TShown shown;
    Capture(shown);
    query.Execute();
    QCOMPARE(shown.ClassName, QString("TfrmMessageMemo"));
    // The query's own name, not its owner's as in the viewer.
    QCOMPARE(shown.Caption, QString("oqryDebug"));
    QCOMPARE(shown.Lines, lines);
    QVERIFY(!shown.SentWhileUp);
    // Closing the memo does not cancel anything: the statement is sent afterwards.
    QVERIFY(Executed());
}

void TestOracleDebugFallback::dataSetCaption()
{
    TOracleDataSet dataSet;
    dataSet.SQL = {Statement};
    dataSet.SetSession(FSession.get());
    dataSet.SetDebug(true);
    TShown shown;
    Capture(shown);
    dataSet.Open();
    QCOMPARE(shown.ClassName, QString("TfrmMessageMemo"));
    // The data set was given no name in this test, and the caption is MainQuery.
    QCOMPARE(shown.Caption, QString("MainQuery"));
    QVERIFY(!shown.SentWhileUp);
    QVERIFY(dataSet.Active());
}

void TestOracleDebugFallback::ownDebugFalseShowsNothing()
{
    TOracleQuery query;
    query.SQL = {Statement};
    query.SetSession(FSession.get());
    // The debug flag is left off, so Execute must run through with no window to close.
    QVERIFY(!ModalShownDuring([&] { query.Execute(); }));
    QVERIFY(Executed());
}

VCL_TEST_MAIN(TestOracleDebugFallback)
#include "tst_OracleDebugFallback.moc"
