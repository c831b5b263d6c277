// Tests of the fake Oracle client library itself, where its checks or encodings could be wrong.
#include "FakeOci.h"
#include "OciLibrary.h"
#include "ScriptedOracleServer.h"
#include "SysUtils.h"

#include <QTest>

// The client's own declarations, resolved from the fake as the client resolves them.
using namespace Oci;

// Drives the function table that Api() returns the way a client would. init opens an environment,
// a server and a logged-on session before a test or data row runs, and cleanup takes them down
// afterwards. The tests share FError, so a failed call's text has to be read through ErrorText
// before a later call puts another there. A statement made by Prepare belongs to the test, which
// gives it back with OCIStmtRelease.
class TestFakeOci : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void charsetChecked_data();
    void charsetChecked();
    void wrongHandleTypeRefused();
    void bindChecked_data();
    void bindChecked();
    void statementTerminator_data();
    void statementTerminator();
    void nullNeedsIndicator();
    void fetchAfterServiceContextFreed();
    void numberBytes_data();
    void numberBytes();
    void logonWithWarning();
    void lostConnection();

private:
    void *Prepare(const QByteArray &Sql);
    QString ErrorText();

    // Points at the table behind Api(), which this class does not own; cleanup leaves it set.
    const TApi *FOci = nullptr;
    std::unique_ptr<ScriptedOracleServer> FServer;
    // Built on *FServer, so it has to be dropped before FServer is.
    std::unique_ptr<FakeOci::TUse> FUse;
    // Null means that cleanup has nothing to free. A test that frees one of these itself must null
    // the member afterwards, as fetchAfterServiceContextFreed does with FSvc.
    void *FEnv = nullptr, *FError = nullptr, *FServerHandle = nullptr, *FSvc = nullptr, *FSession = nullptr;
};

// The order matters: the environment comes first because the other handles are allocated from it,
// then the server is attached, the service context gets its server and session, and the logon
// comes last. A failed QCOMPARE returns at once, which leaves the later handles null.
void TestFakeOci::init()
{
    FServer = InstalledServer(QStringLiteral("brln"), QStringLiteral("pw"), QStringLiteral("XE"));
    FUse = FakeOci::Use(*FServer);
    // An exception from loading the library becomes an ordinary test failure here, and QFAIL
    // returns before the table is used.
    try {
        FOci = &Api();  // loaded from the fake's ORACLE_HOME, once for the process
    } catch (const Exception &e) {
        QFAIL(qPrintable(e.Message()));
    }
    QCOMPARE(FOci->OCIEnvNlsCreate(&FEnv, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr, AL32UTF8, AL32UTF8),
             OCI_SUCCESS);
    QCOMPARE(FOci->OCIHandleAlloc(FEnv, &FError, OCI_HTYPE_ERROR, 0, nullptr), OCI_SUCCESS);
    QCOMPARE(FOci->OCIHandleAlloc(FEnv, &FServerHandle, OCI_HTYPE_SERVER, 0, nullptr), OCI_SUCCESS);
    QCOMPARE(FOci->OCIHandleAlloc(FEnv, &FSvc, OCI_HTYPE_SVCCTX, 0, nullptr), OCI_SUCCESS);
    QCOMPARE(FOci->OCIHandleAlloc(FEnv, &FSession, OCI_HTYPE_SESSION, 0, nullptr), OCI_SUCCESS);
    // The name goes with its length in bytes, 2 for "XE", so the closing zero is not counted. The
    // same holds for 4 with "brln" and 2 with "pw" below.
    QCOMPARE(FOci->OCIServerAttach(FServerHandle, FError, reinterpret_cast<const text *>("XE"), 2, 0), OCI_SUCCESS);
    QCOMPARE(FOci->OCIAttrSet(FSvc, OCI_HTYPE_SVCCTX, FServerHandle, 0, OCI_ATTR_SERVER, FError), OCI_SUCCESS);
    QCOMPARE(FOci->OCIAttrSet(FSession, OCI_HTYPE_SESSION, const_cast<char *>("brln"), 4, OCI_ATTR_USERNAME, FError),
             OCI_SUCCESS);
    QCOMPARE(FOci->OCIAttrSet(FSession, OCI_HTYPE_SESSION, const_cast<char *>("pw"), 2, OCI_ATTR_PASSWORD, FError),
             OCI_SUCCESS);
    // OCISessionBegin logs on with the user name and password stored in FSession, so both are set
    // before the session is tied to the service context and begun.
    QCOMPARE(FOci->OCIAttrSet(FSvc, OCI_HTYPE_SVCCTX, FSession, 0, OCI_ATTR_SESSION, FError), OCI_SUCCESS);
    QCOMPARE(FOci->OCISessionBegin(FSvc, FError, FSession, OCI_CRED_RDBMS, OCI_DEFAULT), OCI_SUCCESS);
}

// The list runs from the session back to the environment, so FEnv goes last, after the handles
// allocated from it. Null entries are skipped, which covers an init that stopped halfway and a
// test that freed a handle itself.
void TestFakeOci::cleanup()
{
    // Freed without a logoff: the fake keeps no session of its own alive for the next test.
    for (auto [handle, type] : {std::pair{FSession, OCI_HTYPE_SESSION},
                                {FSvc, OCI_HTYPE_SVCCTX},
                                {FServerHandle, OCI_HTYPE_SERVER},
                                {FError, OCI_HTYPE_ERROR},
                                {FEnv, OCI_HTYPE_ENV}})
        if (handle)
            FOci->OCIHandleFree(handle, type);
    // The same test object serves all tests, so a pointer left here would be freed a second time
    // if the next init failed early.
    FEnv = FError = FServerHandle = FSvc = FSession = nullptr;
    FUse.reset();
    FServer.reset();
}

// Returns a statement prepared on FSvc, or null for a result other than OCI_SUCCESS; the reason
// can then be read with ErrorText. The length passed is the byte count of Sql, not a count of
// characters.
void *TestFakeOci::Prepare(const QByteArray &Sql)
{
    void *stmt = nullptr;
    const sword r = FOci->OCIStmtPrepare2(FSvc, &stmt, FError, reinterpret_cast<const text *>(Sql.constData()),
                                          ub4(Sql.size()), nullptr, 0, OCI_NTV_SYNTAX, OCI_DEFAULT);
    return r == OCI_SUCCESS ? stmt : nullptr;
}

// Reads record 1 of FError and decodes it as UTF-8, which matches the AL32UTF8 environment of
// init. A result other than OCI_SUCCESS gives an empty string, so a test can call this after a
// success too.
QString TestFakeOci::ErrorText()
{
    // Zero-filled, so that the decoding below finds an end to the text.
    text buffer[3072] = {};
    sb4 code = 0;
    if (FOci->OCIErrorGet(FError, 1, nullptr, &code, buffer, sizeof buffer, OCI_HTYPE_ERROR) != OCI_SUCCESS)
        return QString();
    return QString::fromUtf8(reinterpret_cast<const char *>(buffer));
}

// The last row differs from the first in the national set alone, which shows that both arguments
// are checked and not just the first one.
void TestFakeOci::charsetChecked_data()
{
    QTest::addColumn<int>("charset");
    QTest::addColumn<int>("ncharset");

    QTest::newRow("AL32UTF8") << 873 << 873;
    QTest::newRow("from NLS_LANG") << 0 << 0;
    QTest::newRow("UTF8") << 871 << 871;
    QTest::newRow("national AL16UTF16") << 873 << 2000;
}

void TestFakeOci::charsetChecked()
{
    QFETCH(int, charset);
    QFETCH(int, ncharset);
    void *env = nullptr;
    // Both sets must be 873: 873 with 2000 is refused just as 0 with 0 is.
    const bool allowed = charset == 873 && ncharset == 873;
    QCOMPARE(FOci->OCIEnvNlsCreate(&env, 1, nullptr, nullptr, nullptr, nullptr, 0, nullptr, ub2(charset), ub2(ncharset)),
             allowed ? OCI_SUCCESS : OCI_ERROR);
    // env starts null, so a refused call must also leave it untouched or null and not hand out a
    // half-made environment.
    QCOMPARE(env != nullptr, allowed);
    // cleanup knows FEnv only, so the extra environment is freed here.
    if (env)
        QCOMPARE(FOci->OCIHandleFree(env, OCI_HTYPE_ENV), OCI_SUCCESS);
}

// Two kinds of refusal are told apart. A handle that is not of the named type gives
// OCI_INVALID_HANDLE, while an attribute that does not belong to a correctly named type gives
// OCI_ERROR with a text in FError.
void TestFakeOci::wrongHandleTypeRefused()
{
    // A session handle named as a service context, and a prepared statement freed as a plain handle.
    QCOMPARE(FOci->OCIAttrSet(FSession, OCI_HTYPE_SVCCTX, FServerHandle, 0, OCI_ATTR_SERVER, FError), OCI_INVALID_HANDLE);
    void *stmt = Prepare("select 1 from dual");
    QVERIFY(stmt);
    // Taken after Prepare, so the statement is part of the count: the refused free must leave the
    // number as it is, and the release must lower it by exactly one.
    const int live = FakeOci::LiveHandles();
    QCOMPARE(FOci->OCIHandleFree(stmt, OCI_HTYPE_STMT), OCI_INVALID_HANDLE);
    QCOMPARE(FakeOci::LiveHandles(), live);
    QCOMPARE(FOci->OCIStmtRelease(stmt, FError, nullptr, 0, 0), OCI_SUCCESS);
    QCOMPARE(FakeOci::LiveHandles(), live - 1);
    // The session's own attribute set on the service context.
    QCOMPARE(FOci->OCIAttrSet(FSvc, OCI_HTYPE_SVCCTX, const_cast<char *>("x"), 1, OCI_ATTR_USERNAME, FError), OCI_ERROR);
    QVERIFY2(ErrorText().startsWith(QLatin1String("ORA-24315")), qPrintable(ErrorText()));
}

// The sizes sit on both sides of the limits: 32767 bytes of text bind and 32768 do not, and an
// integer may have 8 bytes but not 3. The placeholder in the block is :v, so the row with :V also
// relies on names matching without regard to case.
void TestFakeOci::bindChecked_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("errorStart");  // empty: bound

    QTest::newRow("text") << QByteArray(":V") << int(SQLT_CHR) << 32767 << QString();
    QTest::newRow("name in another case") << QByteArray(":v") << int(SQLT_CHR) << 10 << QString();
    QTest::newRow("no such placeholder") << QByteArray(":W") << int(SQLT_CHR) << 10 << "ORA-01036";
    QTest::newRow("text over 32767 bytes") << QByteArray(":V") << int(SQLT_CHR) << 32768 << "ORA-01459";
    QTest::newRow("integer of 8 bytes") << QByteArray(":V") << int(SQLT_INT) << 8 << QString();
    QTest::newRow("integer of 3 bytes") << QByteArray(":V") << int(SQLT_INT) << 3 << "ORA-01459";
    QTest::newRow("date of 8 bytes") << QByteArray(":V") << int(SQLT_DAT) << 8 << "ORA-01459";
    // SQLT_VNU is refused for a bind, although numberBytes uses it to define a column.
    QTest::newRow("number as bind type") << QByteArray(":V") << int(SQLT_VNU) << 22 << "ORA-03115";
}

void TestFakeOci::bindChecked()
{
    QFETCH(QByteArray, name);
    QFETCH(int, type);
    QFETCH(int, size);
    QFETCH(QString, errorStart);
    void *stmt = Prepare("begin :v := 'x'; end;");
    // Really as large as the size passed to the bind, so the declared length stays true in the
    // rows that succeed.
    QByteArray buffer(size, '\0');
    sb2 ind = 0;
    ub2 length = 0;
    void *bind = nullptr;
    const sword r = FOci->OCIBindByName(stmt, &bind, FError, reinterpret_cast<const text *>(name.constData()),
                                        sb4(name.size()), buffer.data(), size, ub2(type), &ind, &length, nullptr, 0, nullptr,
                                        0);
    QCOMPARE(r, errorStart.isEmpty() ? OCI_SUCCESS : OCI_ERROR);
    QVERIFY2(ErrorText().startsWith(errorStart), qPrintable(ErrorText()));
    FOci->OCIStmtRelease(stmt, FError, nullptr, 0, 0);
}

// Plain SQL must come without a closing ';' and a block must come with one. Both mistakes are
// answered with the server's kind of error text, but before anything reaches the scripted server.
void TestFakeOci::statementTerminator_data()
{
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<QString>("errorStart");  // empty: reaches the server

    // A blank, a line break and another blank surround the ';', so the terminator has to be found
    // behind trailing white space.
    QTest::newRow("SQL with ';'") << QByteArray("alter session set isolation_level=read committed ;\n ")
                                  << "ORA-00911: invalid character\n";
    QTest::newRow("SQL") << QByteArray("alter session set isolation_level=read committed") << QString();
    QTest::newRow("block without ';'") << QByteArray("begin\n  null;\nend")
                                       << "ORA-06550: line 3, column 4:\nPLS-00103: Encountered the symbol \"end-of-file\"";
    QTest::newRow("block") << QByteArray("begin execute immediate 'drop table xxx purge'; end;") << QString();
}

void TestFakeOci::statementTerminator()
{
    QFETCH(QByteArray, sql);
    QFETCH(QString, errorStart);
    // Gives the "block" row a table to drop; without it that row would have nothing to act on.
    FServer->AddTable(QStringLiteral("BRLN"), QStringLiteral("XXX"));
    void *stmt = Prepare(sql);
    QVERIFY(stmt);
    // Cleared after Prepare, so that the record holds nothing but what the execute below sends:
    // one entry if the statement got through, none if it was refused first.
    FServer->ClearRecord();
    const sword r = FOci->OCIStmtExecute(FSvc, stmt, FError, 1, 0, nullptr, nullptr, 0);
    QCOMPARE(r, errorStart.isEmpty() ? OCI_SUCCESS : OCI_ERROR);
    QVERIFY2(ErrorText().startsWith(errorStart), qPrintable(ErrorText()));
    QCOMPARE(FServer->Record().size(), errorStart.isEmpty() ? 1 : 0);
    FOci->OCIStmtRelease(stmt, FError, nullptr, 0, 0);
}

// The same one-row NULL answer is fetched twice, first without and then with an indicator. Without
// one there is no place to report the NULL, so the fetch itself fails.
void TestFakeOci::nullNeedsIndicator()
{
    FServer->AnswerStatement(QStringLiteral("select v from t"), OneValueResult(QStringLiteral("V"), QVariant()));
    for (const bool indicator : {false, true}) {
        void *stmt = Prepare("select v from t");
        // A query is executed with 0 iterations because no column is defined yet; the define and
        // the fetch follow. Statements that return no rows use 1 elsewhere.
        QCOMPARE(FOci->OCIStmtExecute(FSvc, stmt, FError, 0, 0, nullptr, nullptr, 0), OCI_SUCCESS);
        char buffer[4] = {};
        sb2 ind = 0;
        ub2 length = 0;
        void *define = nullptr;
        QCOMPARE(FOci->OCIDefineByPos(stmt, &define, FError, 1, buffer, sizeof buffer, SQLT_CHR, indicator ? &ind : nullptr,
                                      &length, nullptr, 0),
                 OCI_SUCCESS);
        const sword r = FOci->OCIStmtFetch2(stmt, FError, 1, OCI_FETCH_NEXT, 0, 0);
        if (indicator) {
            QCOMPARE(r, OCI_SUCCESS);
            // -1 is how OCI marks a NULL. The next fetch then finds no further row, since the
            // answer has just one.
            QCOMPARE(ind, sb2(-1));
            QCOMPARE(FOci->OCIStmtFetch2(stmt, FError, 1, OCI_FETCH_NEXT, 0, 0), OCI_NO_DATA);
        } else {
            QCOMPARE(r, OCI_ERROR);
            QCOMPARE(ErrorText(), QStringLiteral("ORA-01405: fetched column value is NULL\n"));
        }
        FOci->OCIStmtRelease(stmt, FError, nullptr, 0, 0);
    }
}

void TestFakeOci::fetchAfterServiceContextFreed()
{
    TOracleResult rows = OneValueResult(QStringLiteral("V"), QStringLiteral("a"));
    // Two rows are needed: the first fetch succeeds without the service context being asked again,
    // and the second one has to go back to it.
    rows.Rows.append({QStringLiteral("b")});
    FServer->AnswerStatement(QStringLiteral("select v from t"), rows);
    void *stmt = Prepare("select v from t");
    QCOMPARE(FOci->OCIStmtExecute(FSvc, stmt, FError, 0, 0, nullptr, nullptr, 0), OCI_SUCCESS);
    char buffer[4] = {};
    sb2 ind = 0;
    void *define = nullptr;
    QCOMPARE(FOci->OCIDefineByPos(stmt, &define, FError, 1, buffer, sizeof buffer, SQLT_CHR, &ind, nullptr, nullptr, 0),
             OCI_SUCCESS);
    QCOMPARE(FOci->OCIStmtFetch2(stmt, FError, 1, OCI_FETCH_NEXT, 0, 0), OCI_SUCCESS);
    // The second row needs a round trip over the service context, which is gone.
    QCOMPARE(FOci->OCIHandleFree(FSvc, OCI_HTYPE_SVCCTX), OCI_SUCCESS);
    // Already freed, so cleanup must not free it again.
    FSvc = nullptr;
    QCOMPARE(FOci->OCIStmtFetch2(stmt, FError, 1, OCI_FETCH_NEXT, 0, 0), OCI_INVALID_HANDLE);
    // The release works without the service context, so a statement that outlives it can still be
    // given back.
    QCOMPARE(FOci->OCIStmtRelease(stmt, FError, nullptr, 0, 0), OCI_SUCCESS);
}

// The integer rows cover zero, both signs and a value with a trailing zero pair. 0.5 and 1.25 have
// exact binary forms, so no rounding blurs the expected digits.
void TestFakeOci::numberBytes_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("bytes");  // Oracle's NUMBER bytes, after the length byte

    QTest::newRow("0") << QVariant(0) << QByteArray::fromHex("80");
    QTest::newRow("1") << QVariant(1) << QByteArray::fromHex("c102");
    QTest::newRow("100") << QVariant(100) << QByteArray::fromHex("c202");
    QTest::newRow("123") << QVariant(123) << QByteArray::fromHex("c20218");
    QTest::newRow("-1") << QVariant(-1) << QByteArray::fromHex("3e6466");
    QTest::newRow("-123") << QVariant(-123) << QByteArray::fromHex("3d644e66");
    QTest::newRow("0.5") << QVariant(0.5) << QByteArray::fromHex("c033");
    QTest::newRow("-0.5") << QVariant(-0.5) << QByteArray::fromHex("3f3366");
    QTest::newRow("1.25") << QVariant(1.25) << QByteArray::fromHex("c1021a");
    // This value needs 63 bits and a double holds 53, so a conversion by way of double would
    // change the last digits and fail this row.
    QTest::newRow("int64 max") << QVariant(std::numeric_limits<qlonglong>::max())
                               << QByteArray::fromHex("ca0a1722490445374e3b08");
}

void TestFakeOci::numberBytes()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, bytes);
    FServer->AnswerStatement(QStringLiteral("select n from t"), OneValueResult(QStringLiteral("N"), value));
    void *stmt = Prepare("select n from t");
    QCOMPARE(FOci->OCIStmtExecute(FSvc, stmt, FError, 0, 0, nullptr, nullptr, 0), OCI_SUCCESS);
    unsigned char buffer[22] = {};
    sb2 ind = 0;
    void *define = nullptr;
    QCOMPARE(FOci->OCIDefineByPos(stmt, &define, FError, 1, buffer, sizeof buffer, SQLT_VNU, &ind, nullptr, nullptr, 0),
             OCI_SUCCESS);
    // Reset after the execute, so the count covers the fetch alone.
    FakeOci::ResetServerCalls();
    QCOMPARE(FOci->OCIStmtFetch2(stmt, FError, 1, OCI_FETCH_NEXT, 0, 0), OCI_SUCCESS);
    // The row came with the execute.
    QCOMPARE(FakeOci::ServerCalls(), 0);
    // buffer[0] holds the length and the digits start at buffer[1]. Comparing as hex makes a
    // mismatch readable in the test output.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(buffer + 1), buffer[0]).toHex(), bytes.toHex());
    FOci->OCIStmtRelease(stmt, FError, nullptr, 0, 0);
}

// Logs a second session on over the same service context while FSession from init is still on. A
// warning is not a failure: the result is OCI_SUCCESS_WITH_INFO, the text is readable through
// FError and the session is open.
void TestFakeOci::logonWithWarning()
{
    TScriptedAccount account{QStringLiteral("old"), QStringLiteral("pw2"), {QStringLiteral("XE")}};
    account.Warning = QStringLiteral("ORA-28002: the password will expire within 7 days");
    FServer->AddAccount(account);
    void *session = nullptr;
    QCOMPARE(FOci->OCIHandleAlloc(FEnv, &session, OCI_HTYPE_SESSION, 0, nullptr), OCI_SUCCESS);
    QCOMPARE(FOci->OCIAttrSet(session, OCI_HTYPE_SESSION, const_cast<char *>("old"), 3, OCI_ATTR_USERNAME, FError),
             OCI_SUCCESS);
    QCOMPARE(FOci->OCIAttrSet(session, OCI_HTYPE_SESSION, const_cast<char *>("pw2"), 3, OCI_ATTR_PASSWORD, FError),
             OCI_SUCCESS);
    QCOMPARE(FOci->OCISessionBegin(FSvc, FError, session, OCI_CRED_RDBMS, OCI_DEFAULT), OCI_SUCCESS_WITH_INFO);
    QCOMPARE(ErrorText(), account.Warning + u'\n');
    // One connection is brln's from init and the other is the new account's.
    QCOMPARE(FServer->OpenConnections(), 2);
    QCOMPARE(FOci->OCISessionEnd(FSvc, FError, session, 0), OCI_SUCCESS);
    QCOMPARE(FOci->OCIHandleFree(session, OCI_HTYPE_SESSION), OCI_SUCCESS);
}

// The first failure reports the lost line; after that the service context counts as unconnected,
// so execute, commit and logoff all answer ORA-03114. Releasing the statement and detaching the
// server still succeed.
void TestFakeOci::lostConnection()
{
    const QString lost = QStringLiteral("ORA-03113: end-of-file on communication channel");
    FServer->FailStatement(QStringLiteral("begin lose; end;"), lost);
    void *stmt = Prepare("begin lose; end;");
    QCOMPARE(FOci->OCIStmtExecute(FSvc, stmt, FError, 1, 0, nullptr, nullptr, 0), OCI_ERROR);
    QCOMPARE(ErrorText(), lost + u'\n');
    const QString notConnected = QStringLiteral("ORA-03114: not connected to ORACLE\n");
    QCOMPARE(FOci->OCIStmtExecute(FSvc, stmt, FError, 1, 0, nullptr, nullptr, 0), OCI_ERROR);
    QCOMPARE(ErrorText(), notConnected);
    QCOMPARE(FOci->OCITransCommit(FSvc, FError, 0), OCI_ERROR);
    QCOMPARE(ErrorText(), notConnected);
    QCOMPARE(FOci->OCIStmtRelease(stmt, FError, nullptr, 0, 0), OCI_SUCCESS);
    // Logging off still ends the server's session.
    QCOMPARE(FOci->OCISessionEnd(FSvc, FError, FSession, 0), OCI_ERROR);
    QCOMPARE(ErrorText(), notConnected);
    // The logoff returned an error, yet the scripted server no longer counts the session as open.
    QCOMPARE(FServer->OpenConnections(), 0);
    QCOMPARE(FOci->OCIServerDetach(FServerHandle, FError, 0), OCI_SUCCESS);
}

QTEST_GUILESS_MAIN(TestFakeOci)
#include "tst_FakeOci.moc"
