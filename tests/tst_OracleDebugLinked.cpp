// The debug step in a program that links the query debugging extension but
// uses only the pack's own session and names nothing of the extension.
#include "VclTest.h"

#include "Oracle.h"
#include "ScriptedOracleServer.h"

#include <QApplication>
#include <QTest>

// Uses plain sessions and queries, and expects the same memo as a program without the extension:
// the query's own debug flag is enough to bring it up before the statement is sent.
class TestOracleDebugLinked : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void ownDebugShowsMemo();
};

void TestOracleDebugLinked::cleanup()
{
    VCL_VERIFY_NOTHING_LEFT();
}

void TestOracleDebugLinked::ownDebugShowsMemo()
{
    const QString statement = QStringLiteral("select 1 from dual");
    // Declared before the session and so destroyed after it, which lets the session end while its
    // server still exists.
    auto server = InstalledServer(QStringLiteral("scott"), QStringLiteral("tiger"), QStringLiteral("XE"));
    server->AnswerStatement(statement, OneValueResult(QStringLiteral("1"), 1));
    auto session = ConnectedSession(QStringLiteral("scott"), QStringLiteral("tiger"), QStringLiteral("XE"));

    TOracleQuery query;
    query.SetName(QStringLiteral("oqryPlain"));
    query.SQL = {statement};
    query.SetSession(session.get());
    query.SetDebug(true);

    QString className, caption;
    // Starts as true, so the check below fails if the handler never ran.
    bool sentWhileUp = true;
    // Created before Execute, which blocks while the memo is open. The handler writes to the
    // locals above and must note the statement's state before it closes the window.
    TModalDriver driver([&](QWidget *Modal) {
        className = QString::fromLatin1(Modal->metaObject()->className());
        caption = Modal->windowTitle();
        sentWhileUp = server->ExecutedStatements().contains(ScriptedOracleServer::Normalised(statement));
        Modal->close();
    });
    query.Execute();
    QCOMPARE(className, QString("TfrmMessageMemo"));
    QCOMPARE(caption, QString("oqryPlain"));
    QVERIFY(!sentWhileUp);
    QVERIFY(server->ExecutedStatements().contains(ScriptedOracleServer::Normalised(statement)));
}

VCL_TEST_MAIN(TestOracleDebugLinked)
#include "tst_OracleDebugLinked.moc"
