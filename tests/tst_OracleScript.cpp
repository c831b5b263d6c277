// Tests of the pack's script component: splitting, the run's events, feedback.
#include "Classes.h"
#include "OracleScript.h"
#include "ScriptedOracleServer.h"
#include "VclTest.h"

namespace {

// The script most tests run. The slash ends the block and is not sent. Whether the run succeeds
// depends on a table XXX existing in the schema of the logged-on user, which the tests arrange
// through AddTable.
const QStringList PatchScript = {QStringLiteral("begin"), QStringLiteral("execute immediate 'drop table XXX purge';"),
                                 QStringLiteral("end;"), QStringLiteral("/")};

// Carries what NamingStep saw back to the test, since a free function has no access to the test
// object.
QString DebuggedQuery;

// Stands in for the debug step of a query. It notes the name and the query's own debug flag, then
// returns normally, so the statement is still sent.
void NamingStep(TOracleQuery &Query)
{
    DebuggedQuery = Query.Name() + (Query.OwnDebug() ? QStringLiteral(" debug") : QString());
}

// Splits without a session or a run, which lets the split be checked apart from what the server
// receives.
QStringList Commands(const QStringList &Lines)
{
    QStringList texts;
    for (const TOracleCommand &command : TOracleScript::SplitCommands(Lines))
        texts.append(command.Text());
    return texts;
}

}

class tst_OracleScript : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedOracleServer> FServer;
    std::unique_ptr<TOracleSession> FSession;
    QStringList FEvents;  // every event call: "command: ...", "output: ...", "error: ..."
    QStringList FLog;     // the lines a log box shows, as the patch runner appends them

    // Breaks a text into log lines. A text without lines is logged as one empty line, otherwise
    // the blank lines around the feedback would vanish from FLog.
    void Append(const QString &Text)
    {
        const QStringList lines = TextLines(Text);
        FLog += lines.isEmpty() ? QStringList{QString()} : lines;
    }

    // A script with the patch runner's handlers on its events.
    void Bind(TOracleScript &Script)
    {
        // Tests that need another session or handler replace it after calling Bind.
        Script.SetSession(FSession.get());
        // The flag parameter stays untouched here, so the script goes on to run the command.
        // CurrentCommand is already set when the event fires.
        Script.OnCommand = [this, &Script](QObject *Sender, bool &) {
            QCOMPARE(Sender, &Script);
            FEvents.append(QStringLiteral("command: ") + Script.CurrentCommand()->Text());
            Append(Script.CurrentCommand()->Text());
        };
        Script.OnOutput = [this](QObject *, const QString &Msg) {
            FEvents.append(QStringLiteral("output: ") + Msg);
            Append(Msg);
        };
        // The message is stored in the current command before this event, so the handler reads it
        // from there.
        Script.OnError = [this, &Script](QObject *) {
            FEvents.append(QStringLiteral("error: ") + Script.CurrentCommand()->ErrorMessage);
            Append(Script.CurrentCommand()->ErrorMessage);
        };
    }

    // Picks the executions out of the server's record and leaves out other events such as commits.
    // The SQL is returned as the server got it, including its line ends.
    QStringList SentStatements() const
    {
        QStringList sent;
        for (const TScriptedEvent &e : FServer->Record())
            if (e.Kind == TScriptedEvent::Execute)
                sent.append(e.Sql);
        return sent;
    }

private slots:
    void init()
    {
        // The server has to be installed before the session connects, because the logon is
        // answered by it.
        FServer = InstalledServer(QStringLiteral("brln"), QStringLiteral("secret"), QStringLiteral("XE"));
        FSession = ConnectedSession(QStringLiteral("brln"), QStringLiteral("secret"), QStringLiteral("XE"));
        // Drops whatever the logon left in the record, so the tests see their own statements
        // alone.
        FServer->ClearRecord();
        FEvents.clear();
        FLog.clear();
    }
    void cleanup()
    {
        // The step is set globally, not per script, so it has to be removed before the next test.
        SetQueryDebugStep(nullptr);
        // The session goes before the server it is connected to.
        FSession.reset();
        FServer.reset();
    }

    void defaults()
    {
        TOracleScript script;
        QCOMPARE(script.OutputOptions, ooSQL | ooNonSQL | ooData | ooFeedback | ooError);
        QVERIFY(!script.ExitOnError);
        QVERIFY(!script.AutoCommit);
        QVERIFY(script.ScanVariables);
        QCOMPARE(script.ColWidth, 40);
        QVERIFY(!script.Debug);
        // There is no current command until a run has begun.
        QVERIFY(!script.CurrentCommand());
    }

    void succeedingBlock()
    {
        FServer->AddTable(QStringLiteral("BRLN"), QStringLiteral("XXX"));
        TOracleScript script;
        script.Lines = PatchScript;
        Bind(script);
        QVERIFY(script.Execute());
        const QString text = QStringLiteral("begin\r\nexecute immediate 'drop table XXX purge';\r\nend;");
        QCOMPARE(FEvents, QStringList({
                              QStringLiteral("command: ") + text,
                              QStringLiteral("output: begin"),
                              QStringLiteral("output: execute immediate 'drop table XXX purge';"),
                              QStringLiteral("output: end;"),
                              QStringLiteral("output: "),
                              QStringLiteral("output: PL/SQL procedure successfully completed"),
                              QStringLiteral("output: "),
                          }));
        QCOMPARE(FLog, QStringList({
                           QStringLiteral("begin"),
                           QStringLiteral("execute immediate 'drop table XXX purge';"),
                           QStringLiteral("end;"),
                           QStringLiteral("begin"),
                           QStringLiteral("execute immediate 'drop table XXX purge';"),
                           QStringLiteral("end;"),
                           QString(),
                           QStringLiteral("PL/SQL procedure successfully completed"),
                           QString(),
                       }));
        QVERIFY(!FServer->HasTable(QStringLiteral("BRLN"), QStringLiteral("XXX")));
        QCOMPARE(SentStatements(), QStringList{text + QStringLiteral("\r\n")});
        QCOMPARE(script.CurrentCommand()->ErrorCode, 0);
    }

    void failingBlock()
    {
        FServer->AddTable(QStringLiteral("OTHER"), QStringLiteral("XXX"));
        TOracleScript script;
        script.Lines = PatchScript;
        Bind(script);
        QVERIFY(!script.Execute());
        const QString error = QStringLiteral("ORA-00942: table or view does not exist\nORA-06512: at line 2");
        QCOMPARE(FEvents, QStringList({
                              QStringLiteral("command: begin\r\nexecute immediate 'drop table XXX purge';\r\nend;"),
                              QStringLiteral("output: begin"),
                              QStringLiteral("output: execute immediate 'drop table XXX purge';"),
                              QStringLiteral("output: end;"),
                              QStringLiteral("output: "),
                              QStringLiteral("output: ORA-00942: table or view does not exist"),
                              QStringLiteral("output: ORA-06512: at line 2"),
                              QStringLiteral("output: "),
                              QStringLiteral("error: ") + error,
                          }));
        QCOMPARE(FLog.mid(6), QStringList({
                                  QString(),
                                  QStringLiteral("ORA-00942: table or view does not exist"),
                                  QStringLiteral("ORA-06512: at line 2"),
                                  QString(),
                                  QStringLiteral("ORA-00942: table or view does not exist"),
                                  QStringLiteral("ORA-06512: at line 2"),
                              }));
        QCOMPARE(script.CurrentCommand()->ErrorMessage, error);
        QCOMPARE(script.CurrentCommand()->ErrorCode, 942);
    }

    void errorClearedOnNextRun()
    {
        TOracleScript script;
        script.Lines = PatchScript;
        Bind(script);
        // Fails because the table has not been added yet. The same script object is then run
        // again, so an error kept from this run would show.
        QVERIFY(!script.Execute());
        FServer->AddTable(QStringLiteral("BRLN"), QStringLiteral("XXX"));
        QVERIFY(script.Execute());
        QCOMPARE(script.CurrentCommand()->ErrorMessage, QString());
    }

    void exitOnError()
    {
        TOracleScript script;
        script.Lines = QStringList{QStringLiteral("bad one;"), QStringLiteral("bad two;")};
        Bind(script);
        QVERIFY(!script.Execute());
        // Without ExitOnError the run goes on past the first failure, yet still returns false at
        // the end.
        QCOMPARE(FEvents.filter(QStringLiteral("error: ")).size(), 2);
        FEvents.clear();
        script.ExitOnError = true;
        QVERIFY(!script.Execute());
        QCOMPARE(FEvents.filter(QStringLiteral("error: ")).size(), 1);
        // The second command is not even announced, so the run stops before its command event.
        QCOMPARE(FEvents.filter(QStringLiteral("command: ")).size(), 1);
    }

    void handledCommandIsNotRun()
    {
        TOracleScript script;
        script.Lines = PatchScript;
        Bind(script);
        // Replaces the handler set by Bind, so FEvents stays empty unless the script reports
        // output or an error. A handled command counts as success.
        script.OnCommand = [](QObject *, bool &Handled) { Handled = true; };
        QVERIFY(script.Execute());
        QVERIFY(FEvents.isEmpty());
        QVERIFY(SentStatements().isEmpty());
    }

    void outputOptions()
    {
        TOracleScript script;
        script.Lines = PatchScript;
        Bind(script);
        // Leaves out the echo, data and errors. The failing run therefore has no output event, as
        // its error text belongs to ooError.
        script.OutputOptions = ooFeedback;
        QVERIFY(!script.Execute());
        QCOMPARE(FEvents.filter(QStringLiteral("output: ")).size(), 0);
        FServer->AddTable(QStringLiteral("BRLN"), QStringLiteral("XXX"));
        FEvents.clear();
        QVERIFY(script.Execute());
        // Index 0 is the command event, which fires whatever the options are. The closing blank
        // line belongs to the feedback.
        QCOMPARE(FEvents.mid(1), QStringList({QStringLiteral("output: PL/SQL procedure successfully completed"),
                                              QStringLiteral("output: ")}));
    }

    void otherExceptionsLeaveExecute()
    {
        TOracleScript script;
        script.Lines = PatchScript;
        Bind(script);
        // Takes away the session that Bind has just set.
        script.SetSession(nullptr);
        // EOracleError has its own handler ahead of the general one, so an Oracle error cannot
        // pass for the plain exception expected here.
        try {
            script.Execute();
            QFAIL("no exception");
        } catch (const EOracleError &) {
            QFAIL("not an Oracle error");
        } catch (const Exception &e) {
            QCOMPARE(e.Message(), QStringLiteral("Session undefined"));
        }
        FSession->SetConnected(false);
        script.SetSession(FSession.get());
        // A session that is not connected makes Execute throw; it does not return false as it does
        // for a failed statement.
        QVERIFY_THROWS_EXCEPTION(Exception, script.Execute());
    }

    void split_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("patch script") << PatchScript
                                      << QStringList{"begin\r\nexecute immediate 'drop table XXX purge';\r\nend;"}
                                      << QStringList{"begin\r\nexecute immediate 'drop table XXX purge';\r\nend;\r\n"};
        QTest::newRow("statements end at a semicolon")
            << QStringList{"create table t (n number);", "insert into t", "values (1);", "commit ;  "}
            << QStringList{"create table t (n number);", "insert into t\r\nvalues (1);", "commit ;  "}
            << QStringList{"create table t (n number)\r\n", "insert into t\r\nvalues (1)\r\n", "commit \r\n"};
        QTest::newRow("a slash ends a statement")
            << QStringList{"select 1", "from dual", "/", "/"} << QStringList{"select 1\r\nfrom dual"}
            << QStringList{"select 1\r\nfrom dual\r\n"};
        QTest::newRow("semicolons inside a block")
            << QStringList{"create or replace package body p is",
                           "  procedure x is begin null; end;",
                           "end p;",
                           "/",
                           "DECLARE",
                           "  n number;",
                           "BEGIN",
                           "  n := 1;",
                           "END;",
                           "/"}
            << QStringList{"create or replace package body p is\r\n  procedure x is begin null; end;\r\nend p;",
                           "DECLARE\r\n  n number;\r\nBEGIN\r\n  n := 1;\r\nEND;"}
            << QStringList{"create or replace package body p is\r\n  procedure x is begin null; end;\r\nend p;\r\n",
                           "DECLARE\r\n  n number;\r\nBEGIN\r\n  n := 1;\r\nEND;\r\n"};
        QTest::newRow("kinds of blocks")
            << QStringList{"create procedure a is begin null; end;",
                           "/",
                           "create or replace",
                           "function b return number is begin return 1; end;",
                           "/",
                           "create trigger c before insert on t begin null; end;",
                           "/",
                           "create or replace type d as object (n number);",
                           "/"}
            << QStringList{"create procedure a is begin null; end;",
                           "create or replace\r\nfunction b return number is begin return 1; end;",
                           "create trigger c before insert on t begin null; end;",
                           "create or replace type d as object (n number);"}
            << QStringList{"create procedure a is begin null; end;\r\n",
                           "create or replace\r\nfunction b return number is begin return 1; end;\r\n",
                           "create trigger c before insert on t begin null; end;\r\n",
                           "create or replace type d as object (n number);\r\n"};
        QTest::newRow("comments and blank lines between")
            << QStringList{"-- header",
                           "",
                           "rem old style",
                           "/* a",
                           "   b */",
                           "  ",
                           "drop table a;",
                           "/* before */ drop table b;",
                           "begin",
                           "  -- inside",
                           "  null;",
                           "",
                           "end;",
                           "",
                           "/",
                           "-- trailer"}
            << QStringList{"drop table a;", "/* before */ drop table b;", "begin\r\n  -- inside\r\n  null;\r\n\r\nend;"}
            << QStringList{"drop table a\r\n", "/* before */ drop table b\r\n",
                           "begin\r\n  -- inside\r\n  null;\r\n\r\nend;\r\n"};
        QTest::newRow("block without a slash at the end")
            << QStringList{"begin", "  null;", "end;"} << QStringList{"begin\r\n  null;\r\nend;"}
            << QStringList{"begin\r\n  null;\r\nend;\r\n"};
        QTest::newRow("empty") << QStringList{"", "-- nothing"} << QStringList() << QStringList();
    }
    void split()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, commands);
        QFETCH(QStringList, sent);
        QCOMPARE(Commands(lines), commands);
        TOracleScript script;
        script.Lines = lines;
        Bind(script);
        script.Execute();
        QCOMPARE(SentStatements(), sent);
    }

    void completionLines_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("query");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("line");
        QTest::newRow("create table") << "create global temporary table t (n number);" << false << 0 << "Table created";
        QTest::newRow("create index") << "create unique index i on t (n);" << false << 0 << "Index created";
        QTest::newRow("create view") << "create or replace force view v as select 1 n from dual;" << false << 0
                                     << "View created";
        QTest::newRow("procedure") << "create or replace procedure p is begin null; end;\n/" << false << 0
                                   << "Procedure created";
        QTest::newRow("package body") << "create package body p is end;\n/" << false << 0 << "Package body created";
        QTest::newRow("type body") << "create or replace type body t is end;\n/" << false << 0 << "Type body created";
        QTest::newRow("alter table") << "alter table t add (m number);" << false << 0 << "Table altered";
        QTest::newRow("drop sequence") << "drop sequence s;" << false << 0 << "Sequence dropped";
        QTest::newRow("truncate") << "truncate table t;" << false << 0 << "Table truncated";
        QTest::newRow("insert one") << "insert into t values (1);" << false << 1 << "1 row created";
        QTest::newRow("update none") << "update t set n = 2;" << false << 0 << "0 rows updated";
        QTest::newRow("delete") << "delete from t;" << false << 3 << "3 rows deleted";
        QTest::newRow("merge") << "merge into t using s on (t.n = s.n) when matched then update set t.m = s.m;" << false << 2
                               << "2 rows merged";
        QTest::newRow("grant") << "grant select on t to u;" << false << 0 << "Grant succeeded";
        QTest::newRow("commit") << "commit;" << false << 0 << "Commit complete";
        QTest::newRow("select none") << "select n from t;" << true << 0 << "no rows selected";
        QTest::newRow("select one") << "select n from t;" << true << 1 << "1 row selected";
        QTest::newRow("select two") << "select n from t;" << true << 2 << "2 rows selected";
        QTest::newRow("anonymous block") << "declare n number; begin null; end;\n/" << false << 0
                                         << "PL/SQL procedure successfully completed";
    }
    void completionLines()
    {
        QFETCH(QString, statement);
        QFETCH(bool, query);
        QFETCH(int, rows);
        QFETCH(QString, line);
        TOracleResult result;
        result.IsQuery = query;
        result.RowsProcessed = rows;
        if (query) {
            result.Columns = {QStringLiteral("N")};
            for (int i = 0; i < rows; ++i)
                result.Rows.append(QVariantList{i});
        }
        FServer->AnswerStatement(QString(), result);
        TOracleScript script;
        script.Lines = TextLines(statement);
        script.OutputOptions = ooFeedback;
        Bind(script);
        QVERIFY(script.Execute());
        QCOMPARE(FEvents.mid(1), QStringList({QStringLiteral("output: ") + line, QStringLiteral("output: ")}));
    }

    void queryData()
    {
        TOracleResult result;
        result.IsQuery = true;
        result.Columns = {QStringLiteral("ID"), QStringLiteral("NAME")};
        result.Rows = {{1, QStringLiteral("Довга назва таблиці")}, {22, QStringLiteral("b")}};
        FServer->AnswerStatement(QStringLiteral("from t"), result);
        TOracleScript script;
        script.Lines = QStringList{QStringLiteral("select id, name from t;")};
        script.OutputOptions = ooData;
        script.ColWidth = 6;
        Bind(script);
        QVERIFY(script.Execute());
        QCOMPARE(FEvents.mid(1), QStringList({
                                     QStringLiteral("output: ID NAME"),
                                     QStringLiteral("output: -- ------"),
                                     QStringLiteral("output: 1  Довга"),
                                     QStringLiteral("output: 22 b"),
                                     QStringLiteral("output: "),
                                 }));
    }

    void autoCommitAndDebug()
    {
        FServer->AnswerStatement(QStringLiteral("update"), TOracleResult());
        TOracleScript script;
        script.setObjectName(QStringLiteral("osPatchScript"));
        script.Lines = QStringList{QStringLiteral("update t set n = 1;"), QStringLiteral("bad;")};
        script.AutoCommit = true;
        script.Debug = true;
        Bind(script);
        SetQueryDebugStep(NamingStep);
        QVERIFY(!script.Execute());
        QCOMPARE(FServer->RecordLines(),
                 QStringList({QStringLiteral("execute update t set n=1"), QStringLiteral("commit"),
                              QStringLiteral("execute bad failed: ORA-00900: invalid SQL statement")}));
        QCOMPARE(DebuggedQuery, QStringLiteral("osPatchScript debug"));
    }
};

VCL_TEST_MAIN(tst_OracleScript)
#include "tst_OracleScript.moc"
