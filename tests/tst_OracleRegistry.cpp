// Tests of the component pack's registry reader.
#include "OracleRegistry.h"
#include "VclTest.h"

#include <QTemporaryDir>

namespace {

// The blank line belongs to the constant, so a key line can be appended to it directly.
const char *const Header = "Windows Registry Editor Version 5.00\n\n";
const char *const CommandKey = "PL/SQL Developer\\Shell\\Open\\Command";

// Builds a whole registry file around Line, which becomes the content of the command key. Line may
// itself hold several lines, as the broken-line case below does.
QByteArray CommandKeyWith(const QByteArray &Line)
{
    return QByteArray(Header) + "[HKEY_CLASSES_ROOT\\PL/SQL Developer\\Shell\\Open\\Command]\n" + Line + "\n";
}

}

class tst_OracleRegistry : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;

    // Rewrites the same file on each call, so one registry is in force at a time. The local QFile
    // closes on return, which flushes the bytes before a reader opens the path.
    void UseRegistry(const QByteArray &Bytes)
    {
        const QString path = FDir.filePath(QStringLiteral("registry.reg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(Bytes);
        qputenv("PATCH48136_REGISTRY", QFile::encodeName(path));
    }

private slots:
    void cleanup() { qunsetenv("PATCH48136_REGISTRY"); }

    void readValue_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        const QString def;
        QTest::newRow("default value") << QByteArray("@=\"\\\"C:\\\\PLSQL\\\\plsqldev.exe\\\" \\\"%1\\\"\"") << def
                                       << QStringLiteral("\"C:\\PLSQL\\plsqldev.exe\" \"%1\"");
        QTest::newRow("named value in another case")
            << QByteArray("\"Path\"=\"x\"") << QStringLiteral("PATH") << QStringLiteral("x");
        QTest::newRow("missing value") << QByteArray("\"Other\"=\"x\"") << def << QString();
        QTest::newRow("dword as its bytes") << QByteArray("@=dword:00434241") << def << QStringLiteral("ABC");
        QTest::newRow("dword whose first byte is NUL") << QByteArray("@=dword:41424300") << def << QString();
        QTest::newRow("binary as Windows-1251 up to a NUL")
            << QByteArray("@=hex:cf,f0,e8,00,41") << def << QStringLiteral("При");
        // %SystemRoot%\x
        QTest::newRow("expandable string, not expanded") << QByteArray(
            "@=hex(2):25,00,53,00,79,00,73,00,74,00,65,00,6d,00,52,00,6f,00,6f,00,74,00,25,00,5c,00,78,00,00,00")
                                                         << def << QStringLiteral("%SystemRoot%\\x");
        QTest::newRow("multi-string: its first item")
            << QByteArray("@=hex(7):61,00,00,00,62,00,00,00,00,00") << def << QStringLiteral("a");
        QTest::newRow("string up to its first NUL")
            << QByteArray("@=hex(1):61,00,00,00,62,00,00,00") << def << QStringLiteral("a");
        QTest::newRow("256 bytes fit") << "@=\"" + QByteArray(256, 'x') + '"' << def << QString(256, u'x');
        QTest::newRow("257 bytes do not") << "@=\"" + QByteArray(257, 'x') + '"' << def << QString();
        QTest::newRow("256 Cyrillic letters fit") << "@=\"" + QString(256, u'Ж').toUtf8() + '"' << def << QString(256, u'Ж');
        QTest::newRow("257 Cyrillic letters do not") << "@=\"" + QString(257, u'Ж').toUtf8() + '"' << def << QString();
        QTest::newRow("257 bytes of binary do not") << "@=hex:" + QByteArray("41,").repeated(256) + "41" << def << QString();
        // The buffer takes the whole value: what follows the first NUL counts as well.
        QTest::newRow("multi-string too long as a whole")
            << "@=hex(7):61,00,00,00," + QByteArray("62,00,").repeated(256) + "00,00,00,00" << def << QString();
        QTest::newRow("binary too long past its NUL")
            << "@=hex:41,00," + QByteArray("42,").repeated(255) + "42" << def << QString();
        QTest::newRow("257 bytes with a NUL fit")
            << "@=hex:41,00," + QByteArray("42,").repeated(254) + "42" << def << QStringLiteral("A");
        QTest::newRow("characters outside the code page") << QByteArray("@=\"a\xC3\xA4z\"") << def << QStringLiteral("a?z");
    }
    void readValue()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, name);
        QFETCH(QString, text);
        UseRegistry(CommandKeyWith(line));
        QCOMPARE(ReadRegistryString(HKEY_CLASSES_ROOT, QString::fromLatin1(CommandKey), name), text);
    }

    void missingKey()
    {
        UseRegistry(CommandKeyWith("@=\"plsqldev\""));
        QCOMPARE(ReadRegistryString(HKEY_CLASSES_ROOT, QString::fromLatin1(CommandKey), QString()),
                 QStringLiteral("plsqldev"));
        QCOMPARE(ReadRegistryString(HKEY_CLASSES_ROOT, QStringLiteral("PL/SQL Developer\\Shell\\Open\\Nothing"), QString()),
                 QString());
        // A parent key exists, without a default value.
        QCOMPARE(ReadRegistryString(HKEY_CLASSES_ROOT, QStringLiteral("PL/SQL Developer\\Shell"), QString()), QString());
        QCOMPARE(ReadRegistryString(HKEY_LOCAL_MACHINE, QString::fromLatin1(CommandKey), QString()), QString());
        qputenv("PATCH48136_REGISTRY", QFile::encodeName(FDir.filePath(QStringLiteral("none.reg"))));
        QCOMPARE(ReadRegistryString(HKEY_CLASSES_ROOT, QString::fromLatin1(CommandKey), QString()), QString());
    }

    // The pack's reader raises nothing: a registry it cannot read holds nothing.
    void unreadableRegistry_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("no header") << QByteArray(
            "REGEDIT4\n[HKEY_CLASSES_ROOT\\PL/SQL Developer\\Shell\\Open\\Command]\n@=\"x\"\n");
        QTest::newRow("broken line") << CommandKeyWith("@=\"x\"\n\"N\"=dword:xyz");
        QTest::newRow("a directory") << QByteArray();
    }
    void unreadableRegistry()
    {
        QFETCH(QByteArray, contents);
        if (contents.isEmpty())
            qputenv("PATCH48136_REGISTRY", QFile::encodeName(FDir.path()));
        else
            UseRegistry(contents);
        QCOMPARE(ReadRegistryString(HKEY_CLASSES_ROOT, QString::fromLatin1(CommandKey), QString()), QString());
    }
};

VCL_TEST_MAIN(tst_OracleRegistry)
#include "tst_OracleRegistry.moc"
