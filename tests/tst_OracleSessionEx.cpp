// Tests of the session debug switch, the query debug hook and the debug step of the query execution.
#include "VclTest.h"

#include "Oracle.h"
#include "OracleData.h"
#include "OracleQueryDebug.h"
#include "OracleSessionEx.h"
#include "ScriptedOracleServer.h"
#include "StdCtrls.h"
#include "Variants.h"

#include <QApplication>
#include <QTest>

namespace {

const QString Statement = QStringLiteral("select 1 from dual");

// Adds nothing of its own. It checks that a session is recognised by descent and not by its exact
// class.
class TDerivedSessionEx : public TOracleSessionEx
{
public:
    using TOracleSessionEx::TOracleSessionEx;
};

// Logs Session on as the scripted server's one account.
void LogOn(TOracleSession &Session)
{
    // These have to agree with the account init() installs on the server.
    Session.LogonUsername = QStringLiteral("scott");
    Session.LogonPassword = QStringLiteral("tiger");
    Session.LogonDatabase = QStringLiteral("XE");
    Session.SetConnected(true);
}

// A logged-on session of the extension and a query of it that runs Statement.
struct TExFixture
{
    TOracleSessionEx Session;
    // Declared after the session it uses, so it is destroyed before it.
    TOracleQuery Query;

    // The owner matters to the tests because the viewer takes its caption from the owner's object
    // name when there is one.
    explicit TExFixture(bool DebugChild, QObject *Owner = nullptr) : Query(Owner)
    {
        Session.DebugChild = DebugChild;
        LogOn(Session);
        Query.SQL = {Statement};
        Query.SetSession(&Session);
    }
};

}  // namespace

// The tests tell a debugged query from a plain one by whether a modal viewer opens before the
// statement reaches the scripted server. Such a viewer holds up Execute(), so a WhenModal callback
// has to be in place beforehand to inspect and close it.
class TestOracleSessionEx : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedOracleServer> FServer;

    // Normalises the statement as the server does, so differences in spacing cannot hide a match.
    bool Executed() const { return FServer->ExecutedStatements().contains(ScriptedOracleServer::Normalised(Statement)); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void debugGetter_data();
    void debugGetter();
    void hookStaysInstalled();
    void viewerBeforeAnythingIsSent();
    void notDebuggedRunsStraight();
    void dataSetStatement();
    void exceptionInStepLeavesStatementUnsent();
};

void TestOracleSessionEx::initTestCase()
{
    // Nothing installs the hook before the first session of the extension.
    QVERIFY(QueryDebugHook == nullptr);
}

void TestOracleSessionEx::init()
{
    FServer = InstalledServer(QStringLiteral("scott"), QStringLiteral("tiger"), QStringLiteral("XE"));
    FServer->AnswerStatement(Statement, OneValueResult(QStringLiteral("1"), 1));
    ShowQueryDebug(nullptr, true);
}

void TestOracleSessionEx::cleanup()
{
    FServer.reset();
    VCL_VERIFY_NOTHING_LEFT();
}

// The expected value is true when the query's own flag is set, or when its session is of the
// extension class and has DebugChild on. The session's Debug has no part in it.
void TestOracleSessionEx::debugGetter_data()
{
    QTest::addColumn<QString>("session");
    QTest::addColumn<bool>("ownDebug");
    QTest::addColumn<bool>("debugChild");
    QTest::addColumn<bool>("sessionDebug");
    QTest::addColumn<bool>("debug");

    QTest::newRow("no session, own False") << "none" << false << false << false << false;
    QTest::newRow("no session, own True") << "none" << true << false << false << true;
    // A session of the extension elsewhere with DebugChild switches on nothing here.
    QTest::newRow("plain session, own False") << "plain" << false << true << true << false;
    QTest::newRow("plain session, own True") << "plain" << true << false << false << true;
    QTest::newRow("DebugChild") << "ex" << false << true << false << true;
    QTest::newRow("session Debug alone") << "ex" << false << false << true << false;
    QTest::newRow("own True, DebugChild False") << "ex" << true << false << false << true;
    QTest::newRow("derived class, DebugChild") << "derived" << false << true << false << true;
}

void TestOracleSessionEx::debugGetter()
{
    QFETCH(QString, session);
    QFETCH(bool, ownDebug);
    QFETCH(bool, debugChild);
    QFETCH(bool, sessionDebug);
    QFETCH(bool, debug);

    TOracleSession plain;
    TOracleSessionEx ex;
    TDerivedSessionEx derived;
    // Both extension sessions get the switches even when the row uses neither, which is what the
    // plain-session rows rely on.
    for (TOracleSessionEx *s : {&ex, static_cast<TOracleSessionEx *>(&derived)}) {
        s->DebugChild = debugChild;
        s->Debug = sessionDebug;
    }
    TOracleQuery query;
    query.SetDebug(ownDebug);
    if (session == "plain")
        query.SetSession(&plain);
    else if (session == "ex")
        query.SetSession(&ex);
    else if (session == "derived")
        query.SetSession(&derived);
    QCOMPARE(query.Debug(), debug);
    // The session changes what Debug() reports but leaves the query's own flag as it was set.
    QCOMPARE(query.OwnDebug(), ownDebug);
}

void TestOracleSessionEx::hookStaysInstalled()
{
    {
        auto first = std::make_unique<TOracleSessionEx>();
        QVERIFY(QueryDebugHook == &QueryDebugCallback);
        auto second = std::make_unique<TOracleSessionEx>();
        first.reset();
        QVERIFY(QueryDebugHook == &QueryDebugCallback);
    }
    QVERIFY(QueryDebugHook == &QueryDebugCallback);

    // A query of a plain session with its own Debug now opens the viewer, not the memo.
    TOracleSession session;
    LogOn(session);
    TOracleQuery query;
    query.SetName(QStringLiteral("oqryPlain"));
    query.SQL = {Statement};
    query.SetSession(&session);
    query.SetDebug(true);
    QString shown;
    TModalDriver driver([&](QWidget *Modal) {
        shown = QString::fromLatin1(Modal->metaObject()->className()) + u' ' + Modal->windowTitle();
        if (auto *form = qobject_cast<TCustomForm *>(Modal))
            form->Close();
    });
    query.Execute();
    QCOMPARE(shown, QString("TfrmQueryDebug oqryPlain"));
    QVERIFY(Executed());
}

void TestOracleSessionEx::viewerBeforeAnythingIsSent()
{
    QObject owner;
    owner.setObjectName(QStringLiteral("frmTest"));
    TExFixture f(true, &owner);
    TOracleQuery &query = f.Query;
    query.SetName(QStringLiteral("oqryOne"));
    query.DeclareVariable(QStringLiteral("id"), otInteger);
    query.SetVariable(QStringLiteral("id"), 5);

    bool sentWhileUp = true;
    QString text, caption;
    TModalDriver driver([&](QWidget *Modal) {
        auto *form = qobject_cast<TfrmQueryDebug *>(Modal);
        QVERIFY(form);
        sentWhileUp = Executed();
        text = form->memDetail->toPlainText();
        caption = form->windowTitle();
        form->Close();
    });
    query.Execute();
    QVERIFY(!sentWhileUp);
    QCOMPARE(text, QString("select 1 from dual\n\n:ID = 5"));
    QCOMPARE(caption, QString("frmTest"));
    QVERIFY(Executed());
    QCOMPARE(query.RowCount(), 1);
}

void TestOracleSessionEx::notDebuggedRunsStraight()
{
    TExFixture f(false);
    f.Session.Debug = true;
    QVERIFY(!ModalShownDuring([&] { f.Query.Execute(); }));
    QVERIFY(Executed());
}

void TestOracleSessionEx::dataSetStatement()
{
    TOracleSessionEx session;
    session.DebugChild = true;
    LogOn(session);
    TOracleDataSet dataSet;
    dataSet.SQL = {Statement};
    dataSet.SetSession(&session);
    QVERIFY(dataSet.Debug());

    bool sentWhileUp = true;
    QString caption;
    TModalDriver driver([&](QWidget *Modal) {
        sentWhileUp = Executed();
        caption = Modal->windowTitle();
        Modal->close();
    });
    dataSet.Open();
    QVERIFY(!sentWhileUp);
    QCOMPARE(caption, QString("MainQuery"));
    QVERIFY(dataSet.Active());
}

void TestOracleSessionEx::exceptionInStepLeavesStatementUnsent()
{
    TExFixture f(true);
    TOracleQuery &query = f.Query;
    // A PL/SQL table's elements have no text for the hand-over buffer: the viewer cannot load.
    query.DeclarePLSQLTable(QStringLiteral("ids"), otInteger);
    query.SetVariable(QStringLiteral("ids"), QVariantList{1, 2});
    // Removes earlier entries, so the emptiness check below covers this Execute() alone.
    FServer->ClearRecord();
    // The failure happens in the debug step, ahead of sending, and reaches the caller of
    // Execute().
    QVERIFY_THROWS_EXCEPTION(Exception, query.Execute());
    QVERIFY(FServer->ExecutedStatements().isEmpty());
}

VCL_TEST_MAIN(TestOracleSessionEx)
#include "tst_OracleSessionEx.moc"
