// Tests of the pack's session, query and variables against the scripted server.
#include "Oracle.h"
#include "ScriptedOracleServer.h"
#include "Variants.h"
#include "VclTest.h"

#include <QLocale>
#include <QTemporaryDir>

namespace {

QStringList StepRecord;  // what the server had been sent when the debug step ran
// The debug steps below are free functions without state, so they reach the current test's server
// through this pointer. It does not own the server: FServer does, and init() sets the pointer anew
// for each test.
ScriptedOracleServer *StepServer = nullptr;

void RecordingStep(TOracleQuery &)
{
    // Copies the record as it stands at this moment. A statement sent after the step is therefore
    // missing from the copy, which is how executionOrder tells that the step ran first.
    StepRecord = StepServer->RecordLines();
}

void FailingStep(TOracleQuery &)
{
    // The type is not EOracleError, so failingDebugStepSendsNothing can tell the step's own
    // exception from an error reported by the server.
    throw EInvalidOperation(QStringLiteral("Text exceeds memo capacity"));
}

// Answers true whatever the query's own flag holds, so a test can see Debug() and OwnDebug()
// differ.
bool AlwaysDebug(const TOracleQuery &)
{
    return true;
}

// The server knows no table XXX until a test adds it. Executing this block therefore ends in
// ORA-00942 by default, and several tests take that error as proof that the statement did reach
// the server.
const QStringList DropBlock = {QStringLiteral("begin"), QStringLiteral("execute immediate 'drop table XXX purge';"),
                               QStringLiteral("end;")};

}

// Each test starts with a fresh scripted server from init(). Sessions and queries run against it,
// and the tests then compare what it recorded (logons, statements, commits, logoffs) with the
// exact expected sequence.
class tst_Oracle : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedOracleServer> FServer;

    // Fills in the logon values without connecting. The attempt comes with SetConnected(true), so
    // a test can still set ConnectAs or IsolationLevel after this call.
    static void Logon(TOracleSession &Session, const QString &User, const QString &Password, const QString &Database)
    {
        Session.LogonUsername = User;
        Session.LogonPassword = Password;
        Session.LogonDatabase = Database;
    }

private slots:
    void init()
    {
        FServer = std::make_unique<ScriptedOracleServer>();
        FServer->Install();
        // The account is reachable under two database names. A database outside this list, such as
        // host:1521/YY in logonFailures, gives ORA-12154 even with the right password.
        FServer->AddAccount(
            {QStringLiteral("brln"), QStringLiteral("secret"), {QStringLiteral("host:1521/XE"), QStringLiteral("XE")}});
        // The last value is the error a logon gets although user, password and database all match.
        FServer->AddAccount({QStringLiteral("locked"),
                             QStringLiteral("pw"),
                             {QStringLiteral("XE")},
                             QStringLiteral("ORA-28000: the account is locked")});
        // The final true lets this account log on as SYSDBA. It does not extend to the connect
        // mode 2 used in logonFailures, which ends in ORA-01031.
        FServer->AddAccount({QStringLiteral("sys"), QStringLiteral("pw"), {QStringLiteral("XE")}, {}, true});
        // This error belongs to the database name, so it comes up for a valid user and password
        // too.
        FServer->SetConnectError(QStringLiteral("down:1521/XE"), QStringLiteral("ORA-12541: TNS:no listener"));
        StepServer = FServer.get();
    }
    void cleanup()
    {
        // The step and the getter are set globally, not per query. Left in place they would act on
        // the next test, and debugStepOnlyWhenDebug relies on starting with no step set.
        SetQueryDebugStep(nullptr);
        SetQueryDebugGetter(nullptr);
        FServer.reset();
        StepRecord.clear();
    }

    void connectAndDisconnect()
    {
        TOracleSession session;
        // Set before connecting because the level is sent as an alter session statement right
        // after the logon.
        session.IsolationLevel = TIsolationLevel::ilReadCommitted;
        Logon(session, QStringLiteral("brln"), QStringLiteral("secret"), QStringLiteral("host:1521/XE"));
        session.SetConnected(true);
        QVERIFY(session.Connected());
        session.SetConnected(true);  // already connected: nothing
        // The logon values are only kept for the next logon.
        session.LogonUsername = QStringLiteral("other");
        session.LogonPassword = QStringLiteral("x");
        QVERIFY(session.Connected());
        session.SetConnected(false);
        QVERIFY(!session.Connected());
        session.SetConnected(false);
        // Comparing the whole record shows the repeated calls had no effect: four SetConnected
        // calls leave one logon, one alter session and one logoff. It also shows that changing the
        // logon values while connected sent nothing.
        QCOMPARE(FServer->RecordLines(),
                 QStringList({QStringLiteral("logon brln@host:1521/XE"),
                              QStringLiteral("execute alter session set isolation_level=read committed"),
                              QStringLiteral("logoff")}));
    }

    void logonFailures_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("database");
        QTest::addColumn<int>("connectAs");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("code");
        const QString denied = QStringLiteral("ORA-01017: invalid username/password; logon denied");
        // "Secret" differs from the account's "secret" in case alone, so the row also shows that
        // passwords are compared case-sensitively.
        QTest::newRow("wrong password") << "brln"
                                        << "Secret"
                                        << "XE" << 0 << denied << 1017;
        // An unknown user gets the same message and code as a wrong password.
        QTest::newRow("unknown user") << "nobody"
                                      << "secret"
                                      << "XE" << 0 << denied << 1017;
        QTest::newRow("no listener") << "brln"
                                     << "secret"
                                     << "down:1521/XE" << 0 << "ORA-12541: TNS:no listener" << 12541;
        QTest::newRow("unknown service") << "brln"
                                         << "secret"
                                         << "host:1521/YY" << 0
                                         << "ORA-12154: TNS:could not resolve the connect identifier specified" << 12154;
        QTest::newRow("locked") << "locked"
                                << "pw"
                                << "XE" << 0 << "ORA-28000: the account is locked" << 28000;
        // User, password and database are all valid here, so the connect mode is what makes the
        // logon fail. The 2 is cast to TConnectAs in logonFailures.
        QTest::newRow("no SYSOPER") << "sys"
                                    << "pw"
                                    << "XE" << 2 << "ORA-01031: insufficient privileges" << 1031;
    }
    void logonFailures()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, database);
        QFETCH(int, connectAs);
        QFETCH(QString, message);
        QFETCH(int, code);
        TOracleSession session;
        Logon(session, user, password, database);
        session.ConnectAs = TConnectAs(connectAs);
        try {
            session.SetConnected(true);
            QFAIL("no error");
        } catch (const EOracleError &e) {
            QCOMPARE(e.Message(), message);
            // The code is the number in the message without its leading zeros: ORA-01017 gives
            // 1017.
            QCOMPARE(e.ErrorCode(), code);
        }
        QVERIFY(!session.Connected());
        // Checked on the server's side as well, since a session that reports itself disconnected
        // could still have left a connection open there.
        QCOMPARE(FServer->OpenConnections(), 0);
    }

    void connectAsSysdba()
    {
        TOracleSession session;
        Logon(session, QStringLiteral("sys"), QStringLiteral("pw"), QStringLiteral("XE"));
        session.ConnectAs = TConnectAs::caSYSDBA;
        session.SetConnected(true);
        QCOMPARE(FServer->RecordLines(), QStringList{QStringLiteral("logon sys@XE as SYSDBA")});
    }

    void failedSettingsLogOff()
    {
        // The logon itself succeeds in this test and the alter session after it fails.
        // SetConnected must then close the connection it has just opened, or OpenConnections()
        // would be 1 at the end.
        FServer->FailStatement(QStringLiteral("isolation_level"),
                               QStringLiteral("ORA-02248: invalid option for ALTER SESSION"));
        TOracleSession session;
        session.IsolationLevel = TIsolationLevel::ilSerializable;
        Logon(session, QStringLiteral("brln"), QStringLiteral("secret"), QStringLiteral("XE"));
        QVERIFY_THROWS_EXCEPTION(EOracleError, session.SetConnected(true));
        QVERIFY(!session.Connected());
        QCOMPARE(FServer->OpenConnections(), 0);
    }

    void withoutClientLibrary()
    {
        FServer.reset();  // the default client: no Oracle client on this machine
        // An empty directory as ORACLE_HOME holds no client library, and its path is one the test
        // can look for in the message. The variable is changed for the lifetime of the scoped
        // object, which ends before the directory is removed.
        QTemporaryDir emptyHome;
        const TScopedEnv home("ORACLE_HOME", emptyHome.path());
        TOracleSession session;
        Logon(session, QStringLiteral("brln"), QStringLiteral("secret"), QStringLiteral("XE"));
        // Handlers are tried in order, so the one for EOracleError stands first. A missing library
        // has to arrive as a plain Exception, because no Oracle server has answered anything.
        try {
            session.SetConnected(true);
            QFAIL("no error");
        } catch (const EOracleError &) {
            QFAIL("not an Oracle error");
        } catch (const Exception &e) {
            QVERIFY2(e.Message().startsWith(QStringLiteral("Oracle client library could not be loaded")),
                     qPrintable(e.Message()));
            QVERIFY2(e.Message().contains(emptyHome.path()), qPrintable(e.Message()));
        }
        QVERIFY(!session.Connected());
    }

    void commitAndRollback()
    {
        TOracleSession session;
        // The record compared below begins with the logon, so these two calls must neither send
        // anything nor throw.
        session.Commit();  // not connected: nothing
        session.Rollback();
        Logon(session, QStringLiteral("brln"), QStringLiteral("secret"), QStringLiteral("XE"));
        session.SetConnected(true);
        session.Commit();
        session.Rollback();
        // Set after the first commit, which therefore goes through. The failing one is recorded
        // with its error and reaches the caller as EOracleError.
        FServer->FailCommit(QStringLiteral("ORA-02091: transaction rolled back"));
        QVERIFY_THROWS_EXCEPTION(EOracleError, session.Commit());
        QCOMPARE(FServer->RecordLines(),
                 QStringList({QStringLiteral("logon brln@XE"), QStringLiteral("commit"), QStringLiteral("rollback"),
                              QStringLiteral("commit failed: ORA-02091: transaction rolled back")}));
    }

    // Takes away one obstacle at a time to fix the order of the checks in Execute: session, client
    // library, logon, debug step, and then the statement itself.
    void executionOrder()
    {
        TOracleQuery query;
        query.SQL = DropBlock;
        query.SetDebug(true);
        SetQueryDebugStep(RecordingStep);
        // No session: that comes before the client library.
        FServer->SetLoadError(QStringLiteral("Oracle client library could not be loaded"));
        try {
            query.Execute();
            QFAIL("no error");
        } catch (const Exception &e) {
            QCOMPARE(e.Message(), QStringLiteral("Session undefined"));
        }
        TOracleSession session;
        // This session has not been connected, yet the next run must report the library and not
        // the missing logon.
        query.SetSession(&session);
        try {
            query.Execute();
            QFAIL("no error");
        } catch (const Exception &e) {
            QCOMPARE(e.Message(), QStringLiteral("Oracle client library could not be loaded"));
        }
        // With the load error out of the way, the next check, the logon, is the one that fails.
        FServer->SetLoadError(QString());
        try {
            query.Execute();
            QFAIL("no error");
        } catch (const Exception &e) {
            QCOMPARE(e.Message(), QStringLiteral("Not logged on"));
        }
        // None of the three failed runs got as far as the debug step.
        QVERIFY(StepRecord.isEmpty());
        Logon(session, QStringLiteral("brln"), QStringLiteral("secret"), QStringLiteral("XE"));
        session.SetConnected(true);
        // Now the drop finds its table, so this Execute returns without an error.
        FServer->AddTable(QStringLiteral("BRLN"), QStringLiteral("XXX"));
        query.Execute();
        // The step ran after the logon and before the statement was sent.
        QCOMPARE(StepRecord, QStringList{QStringLiteral("logon brln@XE")});
        // The lines of SQL are joined with CR LF, and the last line gets one as well.
        QCOMPARE(FServer->Record().last().Sql,
                 QStringLiteral("begin\r\nexecute immediate 'drop table XXX purge';\r\nend;\r\n"));
    }

    void debugStepOnlyWhenDebug()
    {
        const auto session = ConnectedSession(QStringLiteral("brln"), QStringLiteral("secret"), QStringLiteral("XE"));
        TOracleQuery query;
        query.SetSession(session.get());
        query.SQL = DropBlock;
        QVERIFY_THROWS_EXCEPTION(EOracleError, query.Execute());  // no step set: nothing in the way
        SetQueryDebugStep(RecordingStep);
        // A step is set now, but the query's debug flag is still off, so the statement goes
        // straight to the server and fails there.
        QVERIFY_THROWS_EXCEPTION(EOracleError, query.Execute());
        QVERIFY(StepRecord.isEmpty());
        // The extension's getter decides what Debug reads; the own flag stays as stored.
        SetQueryDebugGetter(AlwaysDebug);
        QVERIFY(query.Debug());
        QVERIFY(!query.OwnDebug());
        QVERIFY_THROWS_EXCEPTION(EOracleError, query.Execute());
        // The getter alone was enough to make the step run, without SetDebug on the query.
        QVERIFY(!StepRecord.isEmpty());
    }

    void failingDebugStepSendsNothing()
    {
        const auto session = ConnectedSession(QStringLiteral("brln"), QStringLiteral("secret"), QStringLiteral("XE"));
        TOracleQuery query;
        query.SetSession(session.get());
        query.SQL = DropBlock;
        query.SetDebug(true);
        SetQueryDebugStep(FailingStep);
        // The step's exception leaves Execute as it is, and the statement must not be sent after
        // it.
        QVERIFY_THROWS_EXCEPTION(EInvalidOperation, query.Execute());
        QCOMPARE(FServer->ExecutedStatements(), QStringList());
    }

    void oracleErrorOfStatement()
    {
        const auto session = ConnectedSession(QStringLiteral("brln"), QStringLiteral("secret"), QStringLiteral("XE"));
        TOracleQuery query;
        query.SetSession(session.get());
        query.SQL = DropBlock;
        try {
            query.Execute();
            QFAIL("no error");
        } catch (const EOracleError &e) {
            // The message carries the whole error stack, while the code comes from its first line:
            // 942, not the 6512 of the second.
            QCOMPARE(e.ErrorCode(), 942);
            QCOMPARE(e.Message(), QStringLiteral("ORA-00942: table or view does not exist\nORA-06512: at line 2"));
        }
    }

    void variables()
    {
        TOracleQuery query;
        // Names are stored in upper case with a leading colon, whichever way they are declared:
        // "id" becomes ":ID" and ":Name" becomes ":NAME". Lookups are brought to the same form, so
        // "name" and ":NAME" reach the same variable below.
        query.DeclareVariable(QStringLiteral("id"), otInteger);
        query.DeclareVariable(QStringLiteral(":Name"), otString);
        QCOMPARE(query.VariableCount(), 2);
        QCOMPARE(query.VariableName(0), QStringLiteral(":ID"));
        QCOMPARE(query.VariableName(1), QStringLiteral(":NAME"));
        // Written as plain numbers to pin the values behind otInteger and otString, so that
        // renumbering the constants fails here.
        QCOMPARE(query.VariableType(0), qint16(3));
        QCOMPARE(query.VariableType(1), qint16(5));
        // A variable that is declared but not assigned reads as an empty variant and raises no
        // error.
        QVERIFY(VarIsEmpty(query.GetVariable(QStringLiteral(":ID"))));
        query.SetVariable(QStringLiteral("name"), QStringLiteral("Іван"));
        QCOMPARE(query.GetVariable(QStringLiteral(":NAME")).toString(), QStringLiteral("Іван"));
        QCOMPARE(query.Variables().Count(), 2);
        QCOMPARE(query.Variables().Items(1).Name(), QStringLiteral(":NAME"));
        QCOMPARE(query.Variables().Items(1).ValueText(), QStringLiteral("Іван"));
        try {
            query.GetVariable(QStringLiteral("missing"));
            QFAIL("no error");
        } catch (const Exception &e) {
            // The message repeats the name as the caller wrote it, not the upper-case form with
            // the colon.
            QCOMPARE(e.Message(), QStringLiteral("Unknown variable: missing"));
        }
        // Setting a value does not declare the variable, so an undeclared name is an error here
        // too.
        QVERIFY_THROWS_EXCEPTION(Exception, query.SetVariable(QStringLiteral("other"), 1));
        query.DeleteVariables();
        QCOMPARE(query.VariableCount(), 0);
    }

    void variablesAreBound()
    {
        const auto session = ConnectedSession(QStringLiteral("brln"), QStringLiteral("secret"), QStringLiteral("XE"));
        // Gives the server an answer for the update, so that Execute succeeds and its binds can be
        // read from the last record entry.
        FServer->AnswerStatement(QStringLiteral("update"), TOracleResult());
        TOracleQuery query;
        query.SetSession(session.get());
        query.SQL = QStringList{QStringLiteral("update t set n = :n")};
        query.DeclareVariable(QStringLiteral("n"), otInteger);
        query.SetVariable(QStringLiteral("n"), 7);
        query.Execute();
        const QList<TOracleBind> binds = FServer->Record().last().Binds;
        QCOMPARE(binds.size(), 1);
        // The bind goes out under the stored name :N although the SQL text says :n.
        QCOMPARE(binds[0].Name, QStringLiteral(":N"));
        QCOMPARE(binds[0].DataType, qint16(otInteger));
        QCOMPARE(binds[0].Value.toInt(), 7);
    }

    void valueText_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("table");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        const QVariantList two{1, 2};
        // An unassigned value and an explicit Null() in the next row give the same text.
        QTest::newRow("unassigned") << int(otString) << false << QVariant() << "Null";
        QTest::newRow("null") << int(otInteger) << false << Null() << "Null";
        QTest::newRow("text") << int(otString) << false << QVariant(QStringLiteral("a b")) << "a b";
        QTest::newRow("integer") << int(otInteger) << false << QVariant(-42) << "-42";
        QTest::newRow("float") << int(otFloat) << false << QVariant(2.5) << "2,5";
        // The table flag goes before the value, so the elements 1 and 2 are not shown. In the next
        // row it also goes before the CLOB type, even with no value assigned.
        QTest::newRow("PL/SQL table") << int(otInteger) << true << QVariant(two) << "(PL/SQL Table)";
        QTest::newRow("empty PL/SQL table of CLOBs") << int(otCLOB) << true << QVariant() << "(PL/SQL Table)";
        // The same two-element list in a variable that is not a PL/SQL table. A list with one
        // element raises an error instead, see valueTextOfSingleElementArrayFails.
        QTest::newRow("array") << int(otString) << false << QVariant(two) << "(Array)";
        // From here on the type decides and the value is ignored: the "x" is not shown, and the
        // rows without a value give the type's name and not "Null".
        QTest::newRow("long") << int(otLong) << false << QVariant(QStringLiteral("x")) << "(Long)";
        QTest::newRow("long raw") << int(otLongRaw) << false << QVariant() << "(Long Raw)";
        QTest::newRow("object") << int(otObject) << false << QVariant() << "(Object)";
        QTest::newRow("reference") << int(otReference) << false << QVariant() << "(Reference)";
        QTest::newRow("CLOB") << int(otCLOB) << false << QVariant(QStringLiteral("content")) << "(CLOB)";
        QTest::newRow("BLOB") << int(otBLOB) << false << QVariant() << "(BLOB)";
        QTest::newRow("BFILE") << int(otBFile) << false << QVariant() << "(BFile)";
        QTest::newRow("cursor") << int(otCursor) << false << QVariant() << "(Cursor)";
    }
    void valueText()
    {
        QFETCH(int, type);
        QFETCH(bool, table);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        // Numbers follow the user's regional settings.
        QLocale::setDefault(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
        TOracleQuery query;
        if (table)
            query.DeclarePLSQLTable(QStringLiteral("v"), qint16(type));
        else
            query.DeclareVariable(QStringLiteral("v"), qint16(type));
        query.SetVariable(QStringLiteral("v"), value);
        QCOMPARE(query.Variables().Items(0).ValueText(), text);
        QLocale::setDefault(QLocale::c());
    }

    void valueTextOfSingleElementArrayFails()
    {
        TOracleQuery query;
        query.DeclareVariable(QStringLiteral("v"), otString);
        query.SetVariable(QStringLiteral("v"), QVariantList{QStringLiteral("a")});
        // The value is accepted by SetVariable, and the error comes when its text is asked for.
        QVERIFY_THROWS_EXCEPTION(EVariantError, query.Variables().Items(0).ValueText());
    }
};

// The class has Q_OBJECT in a source file and not in a header, so the generated moc code has to be
// included below it.
VCL_TEST_MAIN(tst_Oracle)
#include "tst_Oracle.moc"
