// Tests of the data module: the registry check for the database server and the count of the fix's table.
#include "OracleData.h"
#include "Registry.h"
#include "ScriptedOracleServer.h"
#include "VclTest.h"
#include "dataMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Checks two answers of the data module: whether the registry names an installed database server,
// and whether the session's own schema is free of the table XXX. The registry is a text file that
// each row writes anew and the environment variable points to; the database is a scripted server
// that answers from the accounts and tables a test adds. Both server and module are made afresh
// before each test row and released after it, so accounts, tables and planned errors do not carry
// over. The directory of the registry file is shared by the rows.
const char *const RegistryVariable = "PATCH48136_REGISTRY";
const QByteArray Header = "Windows Registry Editor Version 5.00\n\n";
const QByteArray ServerKey = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Marvik\\InstalledComponents\\SERVER]\n";
const QString Database = QStringLiteral("srv01:1521/XE");
const QString Password = QStringLiteral("pw-not-derived");

// What IsServerInstalled gave: "true", "false" or the message it raised.
QString Outcome(TdmMain &Module)
{
    try {
        return Module.IsServerInstalled() ? QStringLiteral("true") : QStringLiteral("false");
    } catch (const ERegistryException &e) {
        // Turning the exception into text lets a single column of the table hold all outcomes. An
        // exception of another type is not caught here.
        return e.Message();
    }
}

}  // namespace

class TestDataMain : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void isServerInstalled_data();
    void isServerInstalled();
    void isPatchApplied_data();
    void isPatchApplied();
    void countQueryText();
    void countIsFreshAtEveryCall();
    void countErrorRaises();

private:
    void AddAccount(const QStringList &VisibleSchemas = {});

    QTemporaryDir FDir;
    std::unique_ptr<ScriptedOracleServer> FServer;
    std::unique_ptr<TdmMain> FModule;
};

// Qt Test calls this before each row of a data-driven test as well. The scripted server is
// installed before the module is created, so the module never exists without it.
void TestDataMain::init()
{
    QVERIFY(FDir.isValid());
    FServer = std::make_unique<ScriptedOracleServer>();
    FServer->Install();
    FModule = std::make_unique<TdmMain>();
}

// The module goes first, while the server is still there, in the reverse of the order in init.
// Clearing the variable keeps a row's registry file from reaching a test that sets none.
void TestDataMain::cleanup()
{
    FModule.reset();
    FServer.reset();
    qunsetenv(RegistryVariable);
}

// VisibleSchemas names other schemas whose tables the account can see. The user is written "brln",
// while the tests add its tables under the upper-case schema name BRLN.
void TestDataMain::AddAccount(const QStringList &VisibleSchemas)
{
    TScriptedAccount account;
    account.User = QStringLiteral("brln");
    account.Password = Password;
    account.ConnectStrings = {Database};
    account.VisibleSchemas = VisibleSchemas;
    FServer->AddAccount(account);
}

void TestDataMain::isServerInstalled_data()
{
    QTest::addColumn<bool>("writeFile");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("outcome");

    const QString invalid = QStringLiteral("Invalid data type for 'PATH'");
    const QByteArray key = Header + ServerKey;
    QTest::newRow("no registry file") << false << QByteArray() << "false";
    QTest::newRow("no key") << true << Header << "false";
    QTest::newRow("key in another root")
        << true << Header + "[HKEY_CURRENT_USER\\SOFTWARE\\Marvik\\InstalledComponents\\SERVER]\n\"PATH\"=\"C:\\\\Brelan\"\n"
        << "false";
    QTest::newRow("value in the parent key")
        << true << Header + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Marvik\\InstalledComponents]\n\"PATH\"=\"C:\\\\Brelan\"\n"
        << "false";
    QTest::newRow("key without PATH") << true << key + "\"Version\"=\"1\"\n"
                                      << "false";
    QTest::newRow("empty string") << true << key + "\"PATH\"=\"\"\n"
                                  << "false";
    QTest::newRow("path") << true << key + "\"PATH\"=\"C:\\\\Brelan\"\n"
                          << "true";
    QTest::newRow("path that does not exist") << true << key + "\"PATH\"=\"Z:\\\\nowhere\\\\at all\"\n"
                                              << "true";
    // %SystemRoot%, not expanded
    QTest::newRow("expandable string")
        << true << key + "\"PATH\"=hex(2):25,00,53,00,79,00,73,00,74,00,65,00,6d,00,52,00,6f,00,6f,00,74,00,25,00,00,00\n"
        << "true";
    QTest::newRow("number without data") << true << key + "\"PATH\"=hex(4):\n"
                                         << "false";
    QTest::newRow("number") << true << key + "\"PATH\"=dword:00000001\n" << invalid;
    QTest::newRow("raw bytes") << true << key + "\"PATH\"=hex:01,02\n" << invalid;
    QTest::newRow("list of strings") << true << key + "\"PATH\"=hex(7):61,00,00,00,00,00\n" << invalid;
    QTest::newRow("string data that cannot be read") << true << key + "\"PATH\"=hex(1):61,00,62\n"
                                                     << "Failed to get data for 'PATH'";
}

void TestDataMain::isServerInstalled()
{
    QFETCH(bool, writeFile);
    QFETCH(QByteArray, contents);
    QFETCH(QString, outcome);
    const QString path = FDir.filePath(QStringLiteral("registry.reg"));
    // The directory outlives the row, so the file of the row before has to go. Otherwise the case
    // without a registry file could read old contents.
    QFile::remove(path);
    if (writeFile) {
        // The file closes at the end of this block, so the contents are written out before the
        // module reads them.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    qputenv(RegistryVariable, path.toLocal8Bit());
    QCOMPARE(Outcome(*FModule), outcome);
}

void TestDataMain::isPatchApplied_data()
{
    QTest::addColumn<QStringList>("ownTables");
    QTest::addColumn<QStringList>("otherTables");
    QTest::addColumn<bool>("applied");

    QTest::newRow("no table anywhere") << QStringList() << QStringList() << true;
    QTest::newRow("other tables only") << QStringList{"YYY", "XXX_OLD"} << QStringList{"ZZZ"} << true;
    QTest::newRow("own XXX") << QStringList{"XXX"} << QStringList() << false;
    // The query compares both names in upper case, so a table created with a quoted lower-case
    // name counts as well.
    QTest::newRow("own quoted lower-case xxx") << QStringList{"xxx"} << QStringList() << false;
    // The script drops the table of the session's own schema only.
    QTest::newRow("XXX only in another schema") << QStringList() << QStringList{"XXX"} << true;
    QTest::newRow("own XXX and another") << QStringList{"XXX"} << QStringList{"XXX"} << false;
}

void TestDataMain::isPatchApplied()
{
    QFETCH(QStringList, ownTables);
    QFETCH(QStringList, otherTables);
    QFETCH(bool, applied);
    // OTHER has to be visible to the account. Otherwise its tables would be missing from
    // all_tables anyway, and the rows would not test the owner condition.
    AddAccount({QStringLiteral("OTHER")});
    for (const QString &table : ownTables)
        FServer->AddTable(QStringLiteral("BRLN"), table);
    for (const QString &table : otherTables)
        FServer->AddTable(QStringLiteral("OTHER"), table);
    const auto session = ConnectedSession(QStringLiteral("brln"), Password, Database);
    QCOMPARE(FModule->IsPatchApplied(session.get()), applied);
    QCOMPARE(FModule->odsKilk->Session(), session.get());
    // The query stays open with its session after the answer, so the next call meets an active
    // data set.
    QVERIFY(FModule->odsKilk->Active());
}

void TestDataMain::countQueryText()
{
    // The design text, spaces included, with the owner condition after it.
    const QStringList expected = {
        QStringLiteral("select count(1) as kilk"),
        QStringLiteral("from   all_tables alt"),
        QStringLiteral("where  upper(alt.table_name) = upper('xxx')"),
        QStringLiteral("and    alt.owner = sys_context('userenv', 'current_schema')"),
    };
    QCOMPARE(FModule->odsKilk->SQL, expected);
    QCOMPARE(FModule->odsKilk->objectName(), QStringLiteral("odsKilk"));
    // No session is set until IsPatchApplied is given one.
    QCOMPARE(FModule->odsKilk->Session(), nullptr);
}

void TestDataMain::countIsFreshAtEveryCall()
{
    AddAccount();
    FServer->AddTable(QStringLiteral("BRLN"), QStringLiteral("XXX"));
    const auto session = ConnectedSession(QStringLiteral("brln"), Password, Database);
    QVERIFY(!FModule->IsPatchApplied(session.get()));
    QList<TOracleBind> none;
    // Drops the table behind the module's back, through the same session. A count kept from the
    // first call would still say that the table is there.
    session->Connection()->Execute(QStringLiteral("drop table XXX purge"), none);
    QVERIFY(FModule->IsPatchApplied(session.get()));
    const QStringList counts = FServer->ExecutedStatements().filter(QStringLiteral("all_tables"));
    // Two calls must mean two statements at the server, although the data set was still open from
    // the first.
    QCOMPARE(counts.size(), 2);
}

void TestDataMain::countErrorRaises()
{
    AddAccount();
    const QString error = QStringLiteral("ORA-00942: table or view does not exist");
    FServer->FailStatement(QStringLiteral("from all_tables"), error);
    const auto session = ConnectedSession(QStringLiteral("brln"), Password, Database);
    try {
        FModule->IsPatchApplied(session.get());
        // Reached only when the call returned normally, which would pass off a failed count as an
        // answer.
        QFAIL("no exception");
    } catch (const EOracleError &e) {
        QCOMPARE(e.Message(), error);
        // The number is taken from the message text: ORA-00942 gives 942.
        QCOMPARE(e.ErrorCode(), 942);
    }
}

VCL_TEST_MAIN(TestDataMain)
#include "tst_dataMain.moc"
