// Tests of the fake Oracle client library itself, where its checks or encodings could be wrong.
#include "FakeOci.h"
#include "ScriptedOracleServer.h"

#include <QTest>

#include <dlfcn.h>

namespace {

using sword = int;
using ub2 = unsigned short;
using sb2 = short;
using ub4 = unsigned int;
using sb4 = int;
using text = unsigned char;

const sword Success = 0, NoData = 100, Error = -1, InvalidHandle = -2;
const ub4 HEnv = 1, HError = 2, HSvcCtx = 3, HStmt = 4, HServer = 8, HSession = 9;
const sword SuccessWithInfo = 1;
const ub4 AttrServer = 6, AttrSession = 7, AttrUsername = 22, AttrPassword = 23;
const ub2 SqltChr = 1, SqltInt = 3, SqltVnu = 6, SqltDat = 12;

// The fake's calls, resolved as the pack's client resolves them.
struct TOci
{
    void *Library = dlopen((FakeOci::Home() + QStringLiteral("/lib/libclntsh.so")).toLocal8Bit().constData(), RTLD_NOW);

    template <class F>
    F *Get(const char *Name) const
    {
        return reinterpret_cast<F *>(dlsym(Library, Name));
    }

    sword (*EnvNlsCreate)(void **, ub4, void *, void *, void *, void *, size_t, void **, ub2, ub2) =
        Get<sword(void **, ub4, void *, void *, void *, void *, size_t, void **, ub2, ub2)>("OCIEnvNlsCreate");
    sword (*HandleAlloc)(const void *, void **, ub4, size_t,
                         void **) = Get<sword(const void *, void **, ub4, size_t, void **)>("OCIHandleAlloc");
    sword (*HandleFree)(void *, ub4) = Get<sword(void *, ub4)>("OCIHandleFree");
    sword (*AttrSet)(void *, ub4, void *, ub4, ub4,
                     void *) = Get<sword(void *, ub4, void *, ub4, ub4, void *)>("OCIAttrSet");
    sword (*ServerAttach)(void *, void *, const text *, sb4,
                          ub4) = Get<sword(void *, void *, const text *, sb4, ub4)>("OCIServerAttach");
    sword (*SessionBegin)(void *, void *, void *, ub4,
                          ub4) = Get<sword(void *, void *, void *, ub4, ub4)>("OCISessionBegin");
    sword (*SessionEnd)(void *, void *, void *, ub4) = Get<sword(void *, void *, void *, ub4)>("OCISessionEnd");
    sword (*ServerDetach)(void *, void *, ub4) = Get<sword(void *, void *, ub4)>("OCIServerDetach");
    sword (*Commit)(void *, void *, ub4) = Get<sword(void *, void *, ub4)>("OCITransCommit");
    sword (*Prepare2)(void *, void **, void *, const text *, ub4, const text *, ub4, ub4, ub4) =
        Get<sword(void *, void **, void *, const text *, ub4, const text *, ub4, ub4, ub4)>("OCIStmtPrepare2");
    sword (*Release)(void *, void *, const text *, ub4,
                     ub4) = Get<sword(void *, void *, const text *, ub4, ub4)>("OCIStmtRelease");
    sword (*Execute)(void *, void *, void *, ub4, ub4, const void *, void *,
                     ub4) = Get<sword(void *, void *, void *, ub4, ub4, const void *, void *, ub4)>("OCIStmtExecute");
    sword (*BindByName)(void *, void **, void *, const text *, sb4, void *, sb4, ub2, void *, ub2 *, ub2 *, ub4, ub4 *,
                        ub4) = Get<sword(void *, void **, void *, const text *, sb4, void *, sb4, ub2, void *, ub2 *, ub2 *,
                                         ub4, ub4 *, ub4)>("OCIBindByName");
    sword (*Define)(void *, void **, void *, ub4, void *, sb4, ub2, void *, ub2 *, ub2 *, ub4) =
        Get<sword(void *, void **, void *, ub4, void *, sb4, ub2, void *, ub2 *, ub2 *, ub4)>("OCIDefineByPos");
    sword (*Fetch2)(void *, void *, ub4, ub2, sb4, ub4) = Get<sword(void *, void *, ub4, ub2, sb4, ub4)>("OCIStmtFetch2");
    sword (*ErrorGet)(void *, ub4, text *, sb4 *, text *, ub4,
                      ub4) = Get<sword(void *, ub4, text *, sb4 *, text *, ub4, ub4)>("OCIErrorGet");
};

}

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

    TOci FOci;
    std::unique_ptr<ScriptedOracleServer> FServer;
    std::unique_ptr<FakeOci::TUse> FUse;
    void *FEnv = nullptr, *FError = nullptr, *FServerHandle = nullptr, *FSvc = nullptr, *FSession = nullptr;
};

void TestFakeOci::init()
{
    QVERIFY2(FOci.Library, dlerror());
    FServer = InstalledServer(QStringLiteral("brln"), QStringLiteral("pw"), QStringLiteral("XE"));
    FUse = FakeOci::Use(*FServer);
    QCOMPARE(FOci.EnvNlsCreate(&FEnv, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 873, 873), Success);
    QCOMPARE(FOci.HandleAlloc(FEnv, &FError, HError, 0, nullptr), Success);
    QCOMPARE(FOci.HandleAlloc(FEnv, &FServerHandle, HServer, 0, nullptr), Success);
    QCOMPARE(FOci.HandleAlloc(FEnv, &FSvc, HSvcCtx, 0, nullptr), Success);
    QCOMPARE(FOci.HandleAlloc(FEnv, &FSession, HSession, 0, nullptr), Success);
    QCOMPARE(FOci.ServerAttach(FServerHandle, FError, reinterpret_cast<const text *>("XE"), 2, 0), Success);
    QCOMPARE(FOci.AttrSet(FSvc, HSvcCtx, FServerHandle, 0, AttrServer, FError), Success);
    QCOMPARE(FOci.AttrSet(FSession, HSession, const_cast<char *>("brln"), 4, AttrUsername, FError), Success);
    QCOMPARE(FOci.AttrSet(FSession, HSession, const_cast<char *>("pw"), 2, AttrPassword, FError), Success);
    QCOMPARE(FOci.AttrSet(FSvc, HSvcCtx, FSession, 0, AttrSession, FError), Success);
    QCOMPARE(FOci.SessionBegin(FSvc, FError, FSession, 1, 0), Success);
}

void TestFakeOci::cleanup()
{
    // Freed without a logoff: the fake keeps no session of its own alive for the next test.
    for (auto [handle, type] :
         {std::pair{FSession, HSession}, {FSvc, HSvcCtx}, {FServerHandle, HServer}, {FError, HError}, {FEnv, HEnv}})
        if (handle)
            FOci.HandleFree(handle, type);
    FEnv = FError = FServerHandle = FSvc = FSession = nullptr;
    FUse.reset();
    FServer.reset();
}

void *TestFakeOci::Prepare(const QByteArray &Sql)
{
    void *stmt = nullptr;
    const sword r = FOci.Prepare2(FSvc, &stmt, FError, reinterpret_cast<const text *>(Sql.constData()), ub4(Sql.size()),
                                  nullptr, 0, 1, 0);
    return r == Success ? stmt : nullptr;
}

QString TestFakeOci::ErrorText()
{
    text buffer[3072] = {};
    sb4 code = 0;
    if (FOci.ErrorGet(FError, 1, nullptr, &code, buffer, sizeof buffer, HError) != Success)
        return QString();
    return QString::fromUtf8(reinterpret_cast<const char *>(buffer));
}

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
    const bool allowed = charset == 873 && ncharset == 873;
    QCOMPARE(FOci.EnvNlsCreate(&env, 1, nullptr, nullptr, nullptr, nullptr, 0, nullptr, ub2(charset), ub2(ncharset)),
             allowed ? Success : Error);
    QCOMPARE(env != nullptr, allowed);
    if (env)
        QCOMPARE(FOci.HandleFree(env, HEnv), Success);
}

void TestFakeOci::wrongHandleTypeRefused()
{
    // A session handle named as a service context, and a prepared statement freed as a plain handle.
    QCOMPARE(FOci.AttrSet(FSession, HSvcCtx, FServerHandle, 0, AttrServer, FError), InvalidHandle);
    void *stmt = Prepare("select 1 from dual");
    QVERIFY(stmt);
    const int live = FakeOci::LiveHandles();
    QCOMPARE(FOci.HandleFree(stmt, HStmt), InvalidHandle);
    QCOMPARE(FakeOci::LiveHandles(), live);
    QCOMPARE(FOci.Release(stmt, FError, nullptr, 0, 0), Success);
    QCOMPARE(FakeOci::LiveHandles(), live - 1);
    // The session's own attribute set on the service context.
    QCOMPARE(FOci.AttrSet(FSvc, HSvcCtx, const_cast<char *>("x"), 1, AttrUsername, FError), Error);
    QVERIFY2(ErrorText().startsWith(QLatin1String("ORA-24315")), qPrintable(ErrorText()));
}

void TestFakeOci::bindChecked_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("errorStart");  // empty: bound

    QTest::newRow("text") << QByteArray(":V") << int(SqltChr) << 32767 << QString();
    QTest::newRow("name in another case") << QByteArray(":v") << int(SqltChr) << 10 << QString();
    QTest::newRow("no such placeholder") << QByteArray(":W") << int(SqltChr) << 10 << "ORA-01036";
    QTest::newRow("text over 32767 bytes") << QByteArray(":V") << int(SqltChr) << 32768 << "ORA-01459";
    QTest::newRow("integer of 8 bytes") << QByteArray(":V") << int(SqltInt) << 8 << QString();
    QTest::newRow("integer of 3 bytes") << QByteArray(":V") << int(SqltInt) << 3 << "ORA-01459";
    QTest::newRow("date of 8 bytes") << QByteArray(":V") << int(SqltDat) << 8 << "ORA-01459";
    QTest::newRow("number as bind type") << QByteArray(":V") << int(SqltVnu) << 22 << "ORA-03115";
}

void TestFakeOci::bindChecked()
{
    QFETCH(QByteArray, name);
    QFETCH(int, type);
    QFETCH(int, size);
    QFETCH(QString, errorStart);
    void *stmt = Prepare("begin :v := 'x'; end;");
    QByteArray buffer(size, '\0');
    sb2 ind = 0;
    ub2 length = 0;
    void *bind = nullptr;
    const sword r = FOci.BindByName(stmt, &bind, FError, reinterpret_cast<const text *>(name.constData()), sb4(name.size()),
                                    buffer.data(), size, ub2(type), &ind, &length, nullptr, 0, nullptr, 0);
    QCOMPARE(r, errorStart.isEmpty() ? Success : Error);
    QVERIFY2(ErrorText().startsWith(errorStart), qPrintable(ErrorText()));
    FOci.Release(stmt, FError, nullptr, 0, 0);
}

void TestFakeOci::statementTerminator_data()
{
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<QString>("errorStart");  // empty: reaches the server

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
    FServer->AddTable(QStringLiteral("BRLN"), QStringLiteral("XXX"));
    void *stmt = Prepare(sql);
    QVERIFY(stmt);
    FServer->ClearRecord();
    const sword r = FOci.Execute(FSvc, stmt, FError, 1, 0, nullptr, nullptr, 0);
    QCOMPARE(r, errorStart.isEmpty() ? Success : Error);
    QVERIFY2(ErrorText().startsWith(errorStart), qPrintable(ErrorText()));
    QCOMPARE(FServer->Record().size(), errorStart.isEmpty() ? 1 : 0);
    FOci.Release(stmt, FError, nullptr, 0, 0);
}

void TestFakeOci::nullNeedsIndicator()
{
    FServer->AnswerStatement(QStringLiteral("select v from t"), OneValueResult(QStringLiteral("V"), QVariant()));
    for (const bool indicator : {false, true}) {
        void *stmt = Prepare("select v from t");
        QCOMPARE(FOci.Execute(FSvc, stmt, FError, 0, 0, nullptr, nullptr, 0), Success);
        char buffer[4] = {};
        sb2 ind = 0;
        ub2 length = 0;
        void *define = nullptr;
        QCOMPARE(FOci.Define(stmt, &define, FError, 1, buffer, sizeof buffer, SqltChr, indicator ? &ind : nullptr, &length,
                             nullptr, 0),
                 Success);
        const sword r = FOci.Fetch2(stmt, FError, 1, 2, 0, 0);
        if (indicator) {
            QCOMPARE(r, Success);
            QCOMPARE(ind, sb2(-1));
            QCOMPARE(FOci.Fetch2(stmt, FError, 1, 2, 0, 0), NoData);
        } else {
            QCOMPARE(r, Error);
            QCOMPARE(ErrorText(), QStringLiteral("ORA-01405: fetched column value is NULL\n"));
        }
        FOci.Release(stmt, FError, nullptr, 0, 0);
    }
}

void TestFakeOci::fetchAfterServiceContextFreed()
{
    TOracleResult rows = OneValueResult(QStringLiteral("V"), QStringLiteral("a"));
    rows.Rows.append({QStringLiteral("b")});
    FServer->AnswerStatement(QStringLiteral("select v from t"), rows);
    void *stmt = Prepare("select v from t");
    QCOMPARE(FOci.Execute(FSvc, stmt, FError, 0, 0, nullptr, nullptr, 0), Success);
    char buffer[4] = {};
    sb2 ind = 0;
    void *define = nullptr;
    QCOMPARE(FOci.Define(stmt, &define, FError, 1, buffer, sizeof buffer, SqltChr, &ind, nullptr, nullptr, 0), Success);
    QCOMPARE(FOci.Fetch2(stmt, FError, 1, 2, 0, 0), Success);
    // The second row needs a round trip over the service context, which is gone.
    QCOMPARE(FOci.HandleFree(FSvc, HSvcCtx), Success);
    FSvc = nullptr;
    QCOMPARE(FOci.Fetch2(stmt, FError, 1, 2, 0, 0), InvalidHandle);
    QCOMPARE(FOci.Release(stmt, FError, nullptr, 0, 0), Success);
}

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
    QTest::newRow("int64 max") << QVariant(std::numeric_limits<qlonglong>::max())
                               << QByteArray::fromHex("ca0a1722490445374e3b08");
}

void TestFakeOci::numberBytes()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, bytes);
    FServer->AnswerStatement(QStringLiteral("select n from t"), OneValueResult(QStringLiteral("N"), value));
    void *stmt = Prepare("select n from t");
    QCOMPARE(FOci.Execute(FSvc, stmt, FError, 0, 0, nullptr, nullptr, 0), Success);
    unsigned char buffer[22] = {};
    sb2 ind = 0;
    void *define = nullptr;
    QCOMPARE(FOci.Define(stmt, &define, FError, 1, buffer, sizeof buffer, SqltVnu, &ind, nullptr, nullptr, 0), Success);
    FakeOci::ResetServerCalls();
    QCOMPARE(FOci.Fetch2(stmt, FError, 1, 2, 0, 0), Success);
    // The row came with the execute.
    QCOMPARE(FakeOci::ServerCalls(), 0);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(buffer + 1), buffer[0]).toHex(), bytes.toHex());
    FOci.Release(stmt, FError, nullptr, 0, 0);
}

void TestFakeOci::logonWithWarning()
{
    TScriptedAccount account{QStringLiteral("old"), QStringLiteral("pw2"), {QStringLiteral("XE")}};
    account.Warning = QStringLiteral("ORA-28002: the password will expire within 7 days");
    FServer->AddAccount(account);
    void *session = nullptr;
    QCOMPARE(FOci.HandleAlloc(FEnv, &session, HSession, 0, nullptr), Success);
    QCOMPARE(FOci.AttrSet(session, HSession, const_cast<char *>("old"), 3, AttrUsername, FError), Success);
    QCOMPARE(FOci.AttrSet(session, HSession, const_cast<char *>("pw2"), 3, AttrPassword, FError), Success);
    QCOMPARE(FOci.SessionBegin(FSvc, FError, session, 1, 0), SuccessWithInfo);
    QCOMPARE(ErrorText(), account.Warning + u'\n');
    QCOMPARE(FServer->OpenConnections(), 2);
    QCOMPARE(FOci.SessionEnd(FSvc, FError, session, 0), Success);
    QCOMPARE(FOci.HandleFree(session, HSession), Success);
}

void TestFakeOci::lostConnection()
{
    const QString lost = QStringLiteral("ORA-03113: end-of-file on communication channel");
    FServer->FailStatement(QStringLiteral("begin lose; end;"), lost);
    void *stmt = Prepare("begin lose; end;");
    QCOMPARE(FOci.Execute(FSvc, stmt, FError, 1, 0, nullptr, nullptr, 0), Error);
    QCOMPARE(ErrorText(), lost + u'\n');
    const QString notConnected = QStringLiteral("ORA-03114: not connected to ORACLE\n");
    QCOMPARE(FOci.Execute(FSvc, stmt, FError, 1, 0, nullptr, nullptr, 0), Error);
    QCOMPARE(ErrorText(), notConnected);
    QCOMPARE(FOci.Commit(FSvc, FError, 0), Error);
    QCOMPARE(ErrorText(), notConnected);
    QCOMPARE(FOci.Release(stmt, FError, nullptr, 0, 0), Success);
    // Logging off still ends the server's session.
    QCOMPARE(FOci.SessionEnd(FSvc, FError, FSession, 0), Error);
    QCOMPARE(ErrorText(), notConnected);
    QCOMPARE(FServer->OpenConnections(), 0);
    QCOMPARE(FOci.ServerDetach(FServerHandle, FError, 0), Success);
}

QTEST_GUILESS_MAIN(TestFakeOci)
#include "tst_FakeOci.moc"
