// Tests of the alias list read from tnsnames.ora.
#include "OracleClient.h"
#include "TnsNames.h"
#include "VclTest.h"

#include <QDir>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

using TFiles = QMap<QString, QByteArray>;

const QByteArray Descriptor = "(DESCRIPTION =\n  (ADDRESS = (PROTOCOL = TCP)(HOST = db1)(PORT = 1521))\n"
                              "  (CONNECT_DATA = (SERVICE_NAME = XE)))\n";

void WriteFile(const QString &Path, const QByteArray &Bytes)
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile file(Path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(Bytes);
}

}

class tst_TnsNames : public QObject
{
    Q_OBJECT

private slots:
    void aliasesOfFile_data()
    {
        QTest::addColumn<TFiles>("files");  // by path relative to the folder; the first read is tnsnames.ora
        QTest::addColumn<QStringList>("aliases");

        QTest::newRow("one entry") << TFiles{{"tnsnames.ora", "XE = " + Descriptor}} << QStringList{"XE"};
        QTest::newRow("entries over lines")
            << TFiles{{"tnsnames.ora", "PROD =\n" + Descriptor + "\nTEST=" + Descriptor}} << QStringList{"PROD", "TEST"};
        QTest::newRow("several names") << TFiles{{"tnsnames.ora", "a, b.world ,c = " + Descriptor}}
                                       << QStringList{"a", "b.world", "c"};
        QTest::newRow("comments") << TFiles{{"tnsnames.ora",
                                             "# OLD = (DESCRIPTION=)\nREAL = # the live one\n" + Descriptor + "#END=(x)\n"}}
                                  << QStringList{"REAL"};
        QTest::newRow("nested names are not aliases")
            << TFiles{{"tnsnames.ora", "LB = (DESCRIPTION_LIST = (DESCRIPTION = (ADDRESS_LIST = (ADDRESS = (HOST = h)))))"}}
            << QStringList{"LB"};
        QTest::newRow("names without regard to case, first spelling kept")
            << TFiles{{"tnsnames.ora", "Prod = " + Descriptor + "PROD = " + Descriptor + "prod, Other = " + Descriptor}}
            << QStringList{"Prod", "Other"};
        QTest::newRow("include relative to the including file")
            << TFiles{{"tnsnames.ora", "IFILE = more/extra.ora\nA = " + Descriptor},
                      {"more/extra.ora", "B = " + Descriptor + "ifile=\"../last.ora\"\n"},
                      {"last.ora", "C = " + Descriptor}}
            << QStringList{"B", "C", "A"};
        QTest::newRow("include loop and repeat")
            << TFiles{{"tnsnames.ora", "IFILE = b.ora\nIFILE = b.ora\nA = " + Descriptor},
                      {"b.ora", "B = " + Descriptor + "IFILE = tnsnames.ora\n"}}
            << QStringList{"B", "A"};
        QTest::newRow("include of a missing file")
            << TFiles{{"tnsnames.ora", "IFILE = none.ora\nA = " + Descriptor}} << QStringList{"A"};
        QTest::newRow("unclosed value") << TFiles{{"tnsnames.ora",
                                                   "A = " + Descriptor + "B = (DESCRIPTION = (ADDRESS = (HOST = h)"}}
                                        << QStringList{};
        QTest::newRow("stray closing parenthesis")
            << TFiles{{"tnsnames.ora", "A = " + Descriptor + ")\nB = " + Descriptor}} << QStringList{};
        QTest::newRow("name without a value") << TFiles{{"tnsnames.ora", "A = " + Descriptor + "B ="}} << QStringList{};
        QTest::newRow("malformed include")
            << TFiles{{"tnsnames.ora", "IFILE = b.ora\nA = " + Descriptor}, {"b.ora", "B = ("}} << QStringList{};
        QTest::newRow("value that is no list")
            << TFiles{{"tnsnames.ora", "A = db1:1521/XE\nB = " + Descriptor}} << QStringList{};
        QTest::newRow("value without a name") << TFiles{{"tnsnames.ora", "= " + Descriptor}} << QStringList{};
        QTest::newRow("name with a space") << TFiles{{"tnsnames.ora", "MY DB = " + Descriptor}} << QStringList{};
        QTest::newRow("empty file") << TFiles{{"tnsnames.ora", ""}} << QStringList{};
        QTest::newRow("binary garbage") << TFiles{{"tnsnames.ora", QByteArray("\x00\xff(=)\x01", 6)}} << QStringList{};
    }

    void aliasesOfFile()
    {
        QFETCH(TFiles, files);
        QFETCH(QStringList, aliases);
        QTemporaryDir dir;
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            WriteFile(dir.filePath(it.key()), it.value());
        QCOMPARE(TnsNames::AliasesOf(dir.filePath(QStringLiteral("tnsnames.ora"))), aliases);
    }

    void notARegularFile()
    {
        QTemporaryDir dir;
        QVERIFY(TnsNames::AliasesOf(dir.filePath(QStringLiteral("missing.ora"))).isEmpty());
        const QString folder = dir.filePath(QStringLiteral("folder.ora"));
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(TnsNames::AliasesOf(folder).isEmpty());
        // Nobody writes to the FIFO: reading it would block for ever.
        const QString fifo = dir.filePath(QStringLiteral("fifo.ora"));
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(TnsNames::AliasesOf(fifo).isEmpty());
        WriteFile(dir.filePath(QStringLiteral("with.ora")), "IFILE = fifo.ora\nA = " + Descriptor);
        QCOMPARE(TnsNames::AliasesOf(dir.filePath(QStringLiteral("with.ora"))), QStringList{"A"});
    }

    void whereTheClientLooks()
    {
        QTemporaryDir dir;
        WriteFile(dir.filePath(QStringLiteral("admin/tnsnames.ora")), "BY_TNS_ADMIN = " + Descriptor);
        WriteFile(dir.filePath(QStringLiteral("home/network/admin/tnsnames.ora")), "BY_HOME = " + Descriptor);
        const TScopedEnv noTnsAdmin("TNS_ADMIN");
        const TScopedEnv noHome("ORACLE_HOME");
        QVERIFY(GetOracleClient().Aliases().isEmpty());
        {
            const TScopedEnv home("ORACLE_HOME", dir.filePath(QStringLiteral("home")));
            QCOMPARE(GetOracleClient().Aliases(), QStringList{"BY_HOME"});
            const TScopedEnv tnsAdmin("TNS_ADMIN", dir.filePath(QStringLiteral("admin")));
            QCOMPARE(GetOracleClient().Aliases(), QStringList{"BY_TNS_ADMIN"});
        }
        // TNS_ADMIN without the file: the file counts as absent, the home is not tried.
        const TScopedEnv home("ORACLE_HOME", dir.filePath(QStringLiteral("home")));
        const TScopedEnv tnsAdmin("TNS_ADMIN", dir.filePath(QStringLiteral("home")));
        QVERIFY(GetOracleClient().Aliases().isEmpty());
    }
};

VCL_TEST_MAIN(tst_TnsNames)
#include "tst_TnsNames.moc"
