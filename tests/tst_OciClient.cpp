// Tests of the Oracle client over OCI, against the project's fake client library.
#include "FakeOci.h"
#include "OciClient.h"
#include "OciLibrary.h"
#include "Oracle.h"
#include "OracleClient.h"
#include "ScriptedOracleServer.h"
#include "Variants.h"
#include "VclTest.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <dlfcn.h>

namespace {

const QString User = QStringLiteral("brln");
// The password holds Cyrillic letters, so each logon that uses it also carries text outside ASCII
// through the client.
const QString Password = QStringLiteral("Pa55-таємне");
const QString Database = QStringLiteral("XE");

// Sample text for binds, column values and error messages. Its Cyrillic letters take two bytes
// each in UTF-8, so a count of characters used as a count of bytes would cut it short.
QString Cyrillic()
{
    return QStringLiteral("Київ: ґанок, їжак, єнот");
}

}

// Outside the load tests, every test function and data row gets a fresh scripted server. init()
// logs on once to settle what the process keeps, then clears the records, so a test sees only its
// own events, server calls and handles. Tests that end their connections compare the live handles
// with FBaseHandles.
class tst_OciClient : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedOracleServer> FServer;
    // Made from *FServer, so it must go first: cleanup() resets it before the server, and the
    // declaration order gives the same order on destruction.
    std::unique_ptr<FakeOci::TUse> FUse;
    // Live handles after the warm-up logon in init(). Tests compare with this and not with zero,
    // because the environment made by the first logon stays for the process.
    int FBaseHandles = 0;

    // A query on a connected session; runs SQL with the declared variables.
    struct TRun
    {
        // Declared before Query so that it is destroyed after it: the query is given a bare
        // pointer to this session.
        std::unique_ptr<TOracleSession> Session;
        std::unique_ptr<TOracleQuery> Query;
    };

    // Logs on and sets the SQL but does not execute it. The caller declares and sets variables,
    // then calls Execute(). The logon has already reached the server by then, so a test that
    // counts calls resets the counter after Run().
    TRun Run(const QString &Sql)
    {
        TRun run{ConnectedSession(User, Password, Database), std::make_unique<TOracleQuery>()};
        run.Query->SetSession(run.Session.get());
        run.Query->SQL = QStringList{Sql};
        return run;
    }

    // The account that init() adds. Both privileged modes are allowed so that every row of logOn()
    // succeeds; warningIsALogOn() copies it and changes the user and the warning.
    static TScriptedAccount Account()
    {
        TScriptedAccount account;
        account.User = User;
        account.Password = Password;
        account.ConnectStrings = {Database};
        account.AllowSysdba = true;
        account.AllowSysoper = true;
        return account;
    }

    // Tries the client's own list of names through the system loader. A hit is closed at once,
    // since only the answer matters; loadFailure() skips itself on true.
    static bool SystemHasClient()
    {
        for (const char *name : Oci::LibraryNames)
            if (void *handle = dlopen(name, RTLD_LAZY)) {
                dlclose(handle);
                return true;
            }
        return false;
    }

private slots:
    // These come first: the loader keeps a good load for the process.
    void loadFailure_data()
    {
        // The three plain words stand for a temporary directory that loadFailure() builds; any
        // other value is used as the ORACLE_HOME path itself.
        QTest::addColumn<QString>("home");  // "empty", "text", "versioned", or the fake's variant
        // Pieces that must all occur in the one error message, in any order.
        QTest::addColumn<QStringList>("fragments");
        // The lib directory exists but holds nothing, so the message has to tell where it looked,
        // under which names, and the system's own reason.
        QTest::newRow("no library") << "empty"
                                    << QStringList{"/lib", "libclntsh.so.11.1", "LD_LIBRARY_PATH", "No such file"};
        QTest::newRow("not a library") << "text" << QStringList{"/lib/libclntsh.so: ", "ELF"};
        // This library can be opened but lacks one needed function, and the message must name both
        // the file and the function.
        QTest::newRow("a function missing")
            << FakeOci::NoSymbolHome() << QStringList{FakeOci::NoSymbolHome() + "/lib/libclntsh.so", "OCIStmtFetch2"};
        QTest::newRow("too old") << FakeOci::OldHome()
                                 << QStringList{FakeOci::OldHome() + "/lib/libclntsh.so", "11.1", "11.2 or later"};
        // The first name is not there; what refused the versioned one is told all the same.
        QTest::newRow("too old under a versioned name")
            << "versioned" << QStringList{"/lib/libclntsh.so: cannot open", "/lib/libclntsh.so.19.1: client release 11.1"};
    }

    void loadFailure()
    {
        QFETCH(QString, home);
        QFETCH(QStringList, fragments);
        // With a client on the system's path a load could succeed whatever ORACLE_HOME says, and a
        // good load would then stay for the process.
        if (SystemHasClient())
            QSKIP("an Oracle client is on this machine's library path, so no load can fail");
        QTemporaryDir dir;
        // Replaces the word by a real path, so the later check that the message contains home
        // works for these rows too. The directory is removed when the function returns, after both
        // load attempts.
        if (home == u"empty" || home == u"text" || home == u"versioned") {
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("lib"))));
            if (home == u"versioned")
                QVERIFY(QFile::copy(FakeOci::OldHome() + QStringLiteral("/lib/libclntsh.so"),
                                    dir.filePath(QStringLiteral("lib/libclntsh.so.19.1"))));
            // The file object ends with this block, which flushes and closes the file before the
            // loader reads it.
            if (home == u"text") {
                QFile file(dir.filePath(QStringLiteral("lib/libclntsh.so")));
                QVERIFY(file.open(QIODevice::WriteOnly));
                // Four copies of the 69-byte line make 276 bytes, more than the 64-byte header of
                // a 64-bit ELF file, so the file is refused for its content and not for being too
                // short.
                file.write(QByteArray("This is not a shared object, only a text file that carries its name.\n").repeated(4));
            }
            home = dir.path();
        }
        const TScopedEnv oracleHome("ORACLE_HOME", home);
        SetOracleClient(nullptr);
        // Kept whole, because the logon at the end of the test must give exactly the same message.
        const QString message = MessageOf([] { GetOracleClient().Load(); });
        QVERIFY2(message.startsWith(QStringLiteral("Oracle client library could not be loaded")), qPrintable(message));
        QVERIFY2(message.contains(home), qPrintable(message));
        for (const QString &fragment : std::as_const(fragments))
            QVERIFY2(message.contains(fragment), qPrintable(QString(fragment + QStringLiteral(" not in ") + message)));
        // Logging on reports the same.
        TOracleSession session;
        // No database is set: the load has to fail before one is needed.
        session.LogonUsername = User;
        session.LogonPassword = Password;
        QCOMPARE(MessageOf([&] { session.SetConnected(true); }), message);
    }

    // Relies on running after loadFailure(), as Qt Test runs the slots in the order of
    // declaration. It shows that earlier failures are not remembered. There is no check macro: an
    // exception from either Load() fails the test.
    void loadAfterFailures()
    {
        const TScopedEnv home("ORACLE_HOME", FakeOci::Home());
        SetOracleClient(nullptr);
        GetOracleClient().Load();
        const TScopedEnv noHome("ORACLE_HOME");
        // Loaded once for the process: found without ORACLE_HOME now.
        GetOracleClient().Load();
    }

    // Qt Test calls this before every test function and every data row.
    void init()
    {
        // The load tests must start without a loaded client, and the logon below would load one.
        // Any new test whose name starts with "load" gets no server either, so FServer is null in
        // it.
        if (QByteArray(QTest::currentTestFunction()).startsWith("load"))
            return;
        FServer = std::make_unique<ScriptedOracleServer>();
        FServer->AddAccount(Account());
        FUse = FakeOci::Use(*FServer);
        // The first logon of the process creates the environment, which stays.
        ConnectedSession(User, Password, Database);
        // These three steps come after the warm-up session, a temporary that is gone by the end of
        // its statement. Otherwise its logon would show in the records and its handles would raise
        // the base count.
        FServer->ClearRecord();
        FakeOci::ResetServerCalls();
        FBaseHandles = FakeOci::LiveHandles();
    }

    // Also runs after a failed test, and after the load tests, where both pointers are null and
    // resetting them does nothing.
    void cleanup()
    {
        // The column type is set on the fake library and not on the server, so a new server would
        // not clear it. Zero brings back the type suggested by the value.
        FakeOci::SetColumnType(QStringLiteral("V"), 0);
        FUse.reset();
        FServer.reset();
    }

    void logOn_data()
    {
        QTest::addColumn<TConnectAs>("connectAs");
        QTest::newRow("normal") << TConnectAs::caNormal;
        QTest::newRow("SYSDBA") << TConnectAs::caSYSDBA;
        QTest::newRow("SYSOPER") << TConnectAs::caSYSOPER;
    }

    void logOn()
    {
        QFETCH(TConnectAs, connectAs);
        TOracleSession session;
        session.LogonUsername = User;
        session.LogonPassword = Password;
        session.LogonDatabase = Database;
        session.ConnectAs = connectAs;
        session.SetConnected(true);
        QVERIFY(session.Connected());
        // Exactly one event, since init() cleared the record of its own logon.
        QCOMPARE(FServer->Record().size(), 1);
        QCOMPARE(FServer->Record()[0].ConnectAs, connectAs);
        QCOMPARE(FServer->Record()[0].Error, QString());
        session.SetConnected(false);
        // The whole list is compared, so an extra round trip at logon or logoff fails the test as
        // much as a missing one.
        QCOMPARE(FakeOci::ServerCallNames(),
                 QStringList({"OCIServerAttach", "OCISessionBegin", "OCISessionEnd", "OCIServerDetach"}));
        QCOMPARE(FakeOci::LiveHandles(), FBaseHandles);
    }

    void refusedLogOn_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("database");
        QTest::addColumn<TConnectAs>("connectAs");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("wrong password") << User << "wrong" << Database << TConnectAs::caNormal << 1017
                                        << "ORA-01017: invalid username/password; logon denied";
        QTest::newRow("unknown database") << User << Password << "NOWHERE" << TConnectAs::caNormal << 12154
                                          << "ORA-12154: TNS:could not resolve the connect identifier specified";
        // The user exists and the password is right, so the refusal is about the privilege (1031)
        // and not about the credentials (1017).
        QTest::newRow("no SYSDBA right") << "other" << Password << Database << TConnectAs::caSYSDBA << 1031
                                         << "ORA-01031: insufficient privileges";
    }

    void refusedLogOn()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, database);
        QFETCH(TConnectAs, connectAs);
        QFETCH(int, code);
        QFETCH(QString, text);
        // Added without the two privilege flags, which stay at their defaults. Only the SYSDBA row
        // logs on as this user.
        FServer->AddAccount({QStringLiteral("other"), Password, {Database}});
        try {
            GetOracleClient().LogOn(user, password, database, connectAs);
            QFAIL("logged on");
        } catch (const EOracleError &e) {
            QCOMPARE(e.ErrorCode(), code);
            QCOMPARE(e.Message(), text);
        }
        // A refused logon hands no connection to the caller, so LogOn() itself must free its
        // handles and detach from the server.
        QCOMPARE(FakeOci::LiveHandles(), FBaseHandles);
        QCOMPARE(FServer->OpenConnections(), 0);
    }

    // The server accepts the logon but adds a warning. The client must treat that as success and
    // not raise it as an error.
    void warningIsALogOn()
    {
        TScriptedAccount account = Account();
        account.User = QStringLiteral("expiring");
        account.Warning = QStringLiteral("ORA-28002: the password will expire within 7 days");
        FServer->AddAccount(account);
        auto session = ConnectedSession(QStringLiteral("expiring"), Password, Database);
        QVERIFY(session->Connected());
        session->LogOff();
        QCOMPARE(FakeOci::LiveHandles(), FBaseHandles);
    }

    void bindsInAndOut_data()
    {
        QTest::addColumn<qint16>("type");
        QTest::addColumn<QVariant>("in");
        QTest::addColumn<QVariant>("out");
        const QDateTime date(QDate(2026, 12, 31), QTime(23, 59, 58));
        // The answer is far longer than the input: 23 characters go in and 4000 come back, which
        // is 8000 bytes in UTF-8. A buffer sized by the input value would cut it.
        QTest::newRow("string") << qint16(otString) << QVariant(Cyrillic()) << QVariant(QString(4000, u'ї'));
        // This is -(2^53 + 1), which a double cannot hold: passing through one would turn the
        // final 3 into a 2.
        QTest::newRow("integer") << qint16(otInteger) << QVariant(qlonglong(-9007199254740993)) << QVariant(qlonglong(42));
        // The value coming back is smaller in size than an Oracle NUMBER can hold, so it cannot
        // pass through one unchanged.
        QTest::newRow("float") << qint16(otFloat) << QVariant(2.5) << QVariant(-1e-300);
        QTest::newRow("date") << qint16(otDate) << QVariant(date) << QVariant(QDateTime(QDate(1, 1, 1), QTime(0, 0)));
        QTest::newRow("Null in, value out") << qint16(otInteger) << Null() << QVariant(qlonglong(7));
        QTest::newRow("value in, Null out") << qint16(otString) << QVariant(QStringLiteral("x")) << Null();
        QTest::newRow("Null date both ways") << qint16(otDate) << Null() << Null();
    }

    void bindsInAndOut()
    {
        QFETCH(qint16, type);
        QFETCH(QVariant, in);
        QFETCH(QVariant, out);
        const QString block = QStringLiteral("begin :v := f(:v); end;");
        // The key is a piece of the block's text, not the whole of it.
        FServer->AnswerStatement(QStringLiteral("f(:v)"), TOracleResult());
        FServer->SetOutBinds(QStringLiteral("f(:v)"), {{QStringLiteral(":V"), out}});
        TRun run = Run(block);
        run.Query->DeclareVariable(QStringLiteral("v"), type);
        run.Query->SetVariable(QStringLiteral("v"), in);
        run.Query->Execute();
        const TScriptedEvent &sent = FServer->Record().last();
        QCOMPARE(sent.Sql.trimmed(), block);
        // The block names :v twice, yet one bind must arrive: a repeated name is one variable. It
        // was declared as "v" and arrives as ":V", upper case with the colon.
        QCOMPARE(sent.Binds.size(), 1);
        QCOMPARE(sent.Binds[0].Name, QStringLiteral(":V"));
        // A Null may reach the server as a Null or as an empty variant, and both count. The value
        // itself is compared only when there is one.
        QCOMPARE(VarIsNull(sent.Binds[0].Value) || VarIsEmpty(sent.Binds[0].Value), VarIsNull(in));
        if (!VarIsNull(in))
            QCOMPARE(sent.Binds[0].Value, in);
        const QVariant back = run.Query->GetVariable(QStringLiteral("v"));
        QCOMPARE(VarIsNull(back), VarIsNull(out));
        if (!VarIsNull(out))
            QCOMPARE(back, out);
    }

    void bindInStatement()
    {
        // The lambda is called on the spot, so what is passed is the result and not a function.
        FServer->AnswerStatement(QStringLiteral("update t set"), [] {
            TOracleResult result;
            result.RowsProcessed = 3;
            return result;
        }());
        TRun run = Run(QStringLiteral("update t set name = :name where id = :id"));
        run.Query->DeclareVariable(QStringLiteral("name"), otString);
        run.Query->DeclareVariable(QStringLiteral("id"), otInteger);
        run.Query->SetVariable(QStringLiteral("name"), Cyrillic());
        run.Query->SetVariable(QStringLiteral("id"), 12);
        run.Query->Execute();
        QCOMPARE(run.Query->RowsProcessed(), 3);
        QVERIFY(!run.Query->IsQuery());
        const TScriptedEvent &sent = FServer->Record().last();
        // The variables are declared in the same order as they stand in the SQL, so index 0 is
        // name and index 1 is id.
        QCOMPARE(sent.Binds[0].Value.toString(), Cyrillic());
        QCOMPARE(sent.Binds[1].Value.toLongLong(), 12);
        // Values of a plain statement are not read back.
        QCOMPARE(run.Query->GetVariable(QStringLiteral("name")).toString(), Cyrillic());
    }

    void unsupportedBind_data()
    {
        QTest::addColumn<qint16>("type");
        QTest::addColumn<bool>("table");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("CLOB") << qint16(otCLOB) << false << QVariant(QStringLiteral("x"));
        QTest::newRow("cursor") << qint16(otCursor) << false << QVariant();
        QTest::newRow("PL/SQL table") << qint16(otString) << true << QVariant(QStringList{"a", "b"});
        QTest::newRow("text as integer") << qint16(otInteger) << false << QVariant(QStringLiteral("twelve"));
        // 16384 letters of two bytes each make 32768 bytes, one over the limit, though the count
        // of characters is well under it.
        QTest::newRow("text over 32767 bytes") << qint16(otString) << false << QVariant(QString(16384, u'ї'));
    }

    // The client must refuse these binds on its own: the error names the variable, and nothing has
    // been sent to the server.
    void unsupportedBind()
    {
        QFETCH(qint16, type);
        QFETCH(bool, table);
        QFETCH(QVariant, value);
        TRun run = Run(QStringLiteral("begin p(:v); end;"));
        if (table)
            run.Query->DeclarePLSQLTable(QStringLiteral("v"), type);
        else
            run.Query->DeclareVariable(QStringLiteral("v"), type);
        run.Query->SetVariable(QStringLiteral("v"), value);
        // Comes after Run(), whose logon makes server calls, and right before Execute(), so the
        // count of zero covers the execution alone.
        FakeOci::ResetServerCalls();
        const QString message = MessageOf([&] { run.Query->Execute(); });
        QVERIFY2(message.contains(QStringLiteral(":V")), qPrintable(message));
        QCOMPARE(FakeOci::ServerCalls(), 0);
        QVERIFY(FServer->ExecutedStatements().isEmpty());
    }

    void queryTypes_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("columnType");  // what the describe reports; 0: as the value suggests
        QTest::addColumn<QVariant>("expected");
        const QDateTime date(QDate(1999, 2, 28), QTime(7, 0, 59));
        QTest::newRow("integer") << QVariant(qlonglong(120)) << 0 << QVariant(qlonglong(120));
        QTest::newRow("zero") << QVariant(0) << 0 << QVariant(qlonglong(0));
        // The two 64-bit limits have 19 digits, more than a double keeps, so they come back exact
        // only if decoded as integers.
        QTest::newRow("largest integer") << QVariant(std::numeric_limits<qlonglong>::max()) << 0
                                         << QVariant(std::numeric_limits<qlonglong>::max());
        QTest::newRow("smallest integer") << QVariant(std::numeric_limits<qlonglong>::min()) << 0
                                          << QVariant(std::numeric_limits<qlonglong>::min());
        // 1e20 is above the largest 64-bit integer, about 9.22e18, so a whole number of this size
        // is expected as a double.
        QTest::newRow("beyond 64 bits") << QVariant(1e20) << 0 << QVariant(1e20);
        QTest::newRow("fraction") << QVariant(-12345.678) << 0 << QVariant(-12345.678);
        QTest::newRow("binary double") << QVariant(2.5) << 101 << QVariant(2.5);
        QTest::newRow("text") << QVariant(Cyrillic()) << 0 << QVariant(Cyrillic());
        QTest::newRow("date") << QVariant(date) << 0 << QVariant(date);
        QTest::newRow("Null") << Null() << 0 << Null();
    }

    void queryTypes()
    {
        QFETCH(QVariant, value);
        QFETCH(int, columnType);
        QFETCH(QVariant, expected);
        FServer->AnswerStatement(QStringLiteral("select v from t"), OneValueResult(QStringLiteral("V"), value));
        // Must be set before Execute(), which is when the column is described. cleanup() takes it
        // back.
        FakeOci::SetColumnType(QStringLiteral("V"), columnType);
        TRun run = Run(QStringLiteral("select v from t"));
        run.Query->Execute();
        QVERIFY(run.Query->IsQuery());
        QCOMPARE(run.Query->FieldName(0), QStringLiteral("V"));
        QCOMPARE(run.Query->RowCount(), 1);
        QCOMPARE(run.Query->RowsProcessed(), 1);
        const QVariant field = run.Query->Field(0, 0);
        QCOMPARE(VarIsNull(field), VarIsNull(expected));
        if (!VarIsNull(expected)) {
            // The type is checked on its own because QVariant calls an int and a qlonglong of the
            // same value equal, so comparing values alone would miss a wrong type.
            QCOMPARE(field.typeId(), expected.typeId());
            QCOMPARE(field, expected);
        }
    }

    void unsupportedColumnType_data()
    {
        QTest::addColumn<int>("typeCode");
        QTest::newRow("RAW") << 23;
        QTest::newRow("LONG") << 8;
        QTest::newRow("CLOB") << 112;
        QTest::newRow("BLOB") << 113;
        QTest::newRow("TIMESTAMP") << 180;
    }

    void unsupportedColumnType()
    {
        QFETCH(int, typeCode);
        // The value is a plain 1 in every row and only the reported type differs, so the refusal
        // must come from the description of the column.
        FServer->AnswerStatement(QStringLiteral("select v from t"), OneValueResult(QStringLiteral("V"), 1));
        FakeOci::SetColumnType(QStringLiteral("V"), typeCode);
        TRun run = Run(QStringLiteral("select v from t"));
        try {
            run.Query->Execute();
            QFAIL("no error");
        } catch (const EOracleError &) {
            QFAIL("not an Oracle error");
        } catch (const Exception &e) {
            QVERIFY2(e.Message().contains(QStringLiteral("Column V ")) && e.Message().contains(QString::number(typeCode)),
                     qPrintable(e.Message()));
        }
    }

    void oracleError_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("failure");  // what the server answers the statement with; empty: none
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("one line") << "select * from missing"
                                  << "ORA-00942: table or view does not exist" << 942
                                  << "ORA-00942: table or view does not exist";
        // The code is expected from the first line, 6550, while the message keeps all four lines
        // with their breaks.
        const QString lines = QStringLiteral("ORA-06550: line 1, column 7:\nPLS-00201: identifier 'X' must be declared\n"
                                             "ORA-06550: line 1, column 7:\nPL/SQL: Statement ignored");
        QTest::newRow("several lines") << "begin x; end;" << lines << 6550 << lines;
        QTest::newRow("Cyrillic text") << "begin raise_it; end;"
                                       << "ORA-20001: Версія " + Cyrillic() << 20001 << "ORA-20001: Версія " + Cyrillic();
        // Nothing is scripted for this row. The error arises only if the semicolon reaches the
        // server, so the client must not strip it.
        QTest::newRow("SQL ending with a semicolon") << "select 1 from dual;"
                                                     << "" << 911 << "ORA-00911: invalid character";
    }

    void oracleError()
    {
        QFETCH(QString, sql);
        QFETCH(QString, failure);
        QFETCH(int, code);
        QFETCH(QString, text);
        if (!failure.isEmpty())
            FServer->FailStatement(sql, failure);
        TRun run = Run(sql);
        try {
            run.Query->Execute();
            QFAIL("no error");
        } catch (const EOracleError &e) {
            QCOMPARE(e.ErrorCode(), code);
            QCOMPARE(e.Message(), text);
        }
        // The connection stays usable.
        run.Session->Commit();
    }

    void commitAndRollback()
    {
        auto session = ConnectedSession(User, Password, Database);
        FakeOci::ResetServerCalls();
        session->Commit();
        session->Rollback();
        QCOMPARE(FakeOci::ServerCallNames(), QStringList({"OCITransCommit", "OCITransRollback"}));
        FServer->FailCommit(QStringLiteral("ORA-02091: transaction rolled back"));
        try {
            session->Commit();
            QFAIL("no error");
        } catch (const EOracleError &e) {
            QCOMPARE(e.ErrorCode(), 2091);
        }
        // The first line is left out because it records this test's own logon.
        QCOMPARE(FServer->RecordLines().mid(1),
                 QStringList({"commit", "rollback", "commit failed: ORA-02091: transaction rolled back"}));
    }

    void lostConnection_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("end of file") << "ORA-03113: end-of-file on communication channel";
        QTest::newRow("not connected") << "ORA-03114: not connected to ORACLE";
        QTest::newRow("lost contact") << "ORA-03135: connection lost contact";
    }

    // The first failure carries the server's text. After it the session must know that it is cut
    // off: a commit gives ORA-03114 whichever of the three errors came first, and a statement with
    // no scripted failure fails too. Logging off must still work and free the handles.
    void lostConnection()
    {
        QFETCH(QString, failure);
        FServer->FailStatement(QStringLiteral("select v from t"), failure);
        TRun run = Run(QStringLiteral("select v from t"));
        QCOMPARE(MessageOf<EOracleError>([&] { run.Query->Execute(); }), failure);
        QCOMPARE(MessageOf<EOracleError>([&] { run.Session->Commit(); }),
                 QStringLiteral("ORA-03114: not connected to ORACLE"));
        run.Query->SQL = QStringList{QStringLiteral("begin null; end;")};
        QVERIFY_THROWS_EXCEPTION(EOracleError, run.Query->Execute());
        run.Session->LogOff();
        QVERIFY(!run.Session->Connected());
        QCOMPARE(FakeOci::LiveHandles(), FBaseHandles);
    }

    // Of every ten rounds one is refused, one is dropped without a logoff and eight log off, which
    // makes 100, 100 and 800. A single handle lost on any of these paths adds up and shows in the
    // final count.
    void thousandLogOns()
    {
        for (int i = 0; i < 1000; ++i) {
            if (i % 10 == 9) {
                QVERIFY_THROWS_EXCEPTION(
                    EOracleError, GetOracleClient().LogOn(User, QStringLiteral("wrong"), Database, TConnectAs::caNormal));
                continue;
            }
            std::unique_ptr<OracleConnection> connection = GetOracleClient().LogOn(User, Password, Database,
                                                                                   TConnectAs::caNormal);
            if (i % 10 == 5) {
                connection.reset();  // dropped without a log off
                continue;
            }
            // The connection is destroyed right after this, at the end of the round, so its
            // destructor must cope with one that is already logged off.
            connection->LogOff();
        }
        QCOMPARE(FakeOci::LiveHandles(), FBaseHandles);
        QCOMPARE(FServer->OpenConnections(), 0);
    }

    void passwordGoesNowhere()
    {
        QStringList messages;
        // Runs an action and keeps the message if it throws. An action that does not throw adds
        // nothing, which the count of messages below brings to light.
        auto collect = [&](auto &&Action) {
            try {
                Action();
            } catch (const Exception &e) {
                messages << e.Message();
            }
        };
        // The wrong password contains the right one, so a message that quoted what was tried would
        // be caught by the search below.
        collect([] { GetOracleClient().LogOn(User, Password + u'x', Database, TConnectAs::caNormal); });
        // The password is given as the user name here, so a message that quotes the user fails as
        // well.
        collect([] { GetOracleClient().LogOn(Password, Password, Database, TConnectAs::caNormal).reset(); });
        collect([] { GetOracleClient().LogOn(User, Password, QStringLiteral("NOWHERE"), TConnectAs::caNormal); });
        FServer->FailStatement(QStringLiteral("select"), QStringLiteral("ORA-00942: table or view does not exist"));
        collect([this] { Run(QStringLiteral("select v from t")).Query->Execute(); });
        // Without this count the loop would pass even if some of the actions had raised no error.
        QCOMPARE(messages.size(), 4);
        for (const QString &message : std::as_const(messages))
            QVERIFY2(!message.contains(Password), qPrintable(message));
        const QString environment = QProcessEnvironment::systemEnvironment().toStringList().join(u'\n');
        QVERIFY(!environment.contains(Password));
        QVERIFY(!qgetenv("ORACLE_HOME").contains(Password.toUtf8()));
    }

    void roundTripsOfAStatement_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("session setting") << "alter session set isolation_level = read committed";
        QTest::newRow("one-row query")
            << "select count(1) as kilk from all_tables alt where upper(alt.table_name) = upper('XXX')";
        QTest::newRow("empty query") << "select v from empty_t";
        QTest::newRow("PL/SQL block") << "begin execute immediate 'drop table xxx purge'; end;";
    }

    void roundTripsOfAStatement()
    {
        QFETCH(QString, sql);
        // A query with one column and no rows. IsQuery and Columns must be set by hand, as there
        // are no rows to show that it is a query.
        TOracleResult empty;
        empty.IsQuery = true;
        empty.Columns = {QStringLiteral("V")};
        FServer->AnswerStatement(QStringLiteral("select v from empty_t"), empty);
        FServer->AddTable(QStringLiteral("BRLN"), QStringLiteral("XXX"));
        TRun run = Run(sql);
        FakeOci::ResetServerCalls();
        run.Query->Execute();
        // One call for the whole statement: describing the columns, fetching the rows and learning
        // that there are no more must not cost a further round trip.
        QCOMPARE(FakeOci::ServerCallNames(), QStringList{"OCIStmtExecute"});
    }

    void numberForms_data()
    {
        // The first byte gives the number of bytes that follow it. The size is passed to
        // QByteArray explicitly so that a zero byte does not end the data.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QVariant>("expected");  // invalid: malformed
        QTest::newRow("zero") << QByteArray("\x01\x80", 2) << QVariant(qlonglong(0));
        QTest::newRow("1") << QByteArray("\x02\xc1\x02", 3) << QVariant(qlonglong(1));
        QTest::newRow("-1") << QByteArray("\x03\x3e\x64\x66", 4) << QVariant(qlonglong(-1));
        QTest::newRow("100") << QByteArray("\x02\xc2\x02", 3) << QVariant(qlonglong(100));
        QTest::newRow("0.5") << QByteArray("\x02\xc0\x33", 3) << QVariant(0.5);
        QTest::newRow("-0.5") << QByteArray("\x03\x3f\x33\x66", 4) << QVariant(-0.5);
        // A length of zero is expected to give no value at all, not a Null and not 0.
        QTest::newRow("empty") << QByteArray("\x00", 1) << QVariant();
        // The length says five bytes but two follow, so the decoder must compare it with the
        // buffer size before reading on.
        QTest::newRow("length past the buffer") << QByteArray("\x05\xc1\x02", 3) << QVariant();
        QTest::newRow("digit out of range") << QByteArray("\x02\xc1\x66", 3) << QVariant();
        QTest::newRow("lone exponent of a non-zero") << QByteArray("\x01\xc1", 2) << QVariant();
    }

    void numberForms()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QVariant, expected);
        // The size covers the length byte as well, so a well-formed entry has a size of its first
        // byte plus one.
        const std::optional<QVariant> value = Oci::DecodeNumber(reinterpret_cast<const unsigned char *>(bytes.constData()),
                                                                int(bytes.size()));
        QCOMPARE(value.has_value(), expected.isValid());
        if (value) {
            // Whole numbers are expected as qlonglong and fractions as double, so the type is
            // checked apart from the value.
            QCOMPARE(value->typeId(), expected.typeId());
            QCOMPARE(*value, expected);
        }
    }
};

VCL_TEST_MAIN(tst_OciClient)
#include "tst_OciClient.moc"
