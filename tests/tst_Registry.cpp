// Tests of the registry reader over the machine registry file.
#include "Registry.h"
#include "VclTest.h"

#include <QTemporaryDir>

namespace {

const char *const Header = "Windows Registry Editor Version 5.00\n\n";
// Path without its root, which TRegistry takes separately through SetRootKey. UseServerValue
// writes the same key.
const char *const ServerKey = "SOFTWARE\\Marvik\\InstalledComponents\\SERVER";

}

class tst_Registry : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;

    QString WriteFile(const QByteArray &Bytes)
    {
        const QString path = FDir.filePath(QStringLiteral("registry.reg"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(Bytes);
        return path;
    }
    void UseRegistry(const QByteArray &Bytes) { qputenv("PATCH48136_REGISTRY", WriteFile(Bytes).toLocal8Bit()); }
    void UseServerValue(const QByteArray &Line)
    {
        UseRegistry(QByteArray(Header) + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Marvik\\InstalledComponents\\SERVER]\n" + Line
                    + "\n");
    }

    // The message with which opening Key fails.
    static QString OpenError(const QString &Key = QString::fromLatin1(ServerKey))
    {
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        return MessageOf<ERegistryException>([&] { reg.OpenKeyReadOnly(Key); });
    }

private slots:
    void cleanup() { qunsetenv("PATCH48136_REGISTRY"); }

    void defaultPath()
    {
        // Clears a value inherited from the environment of the test run, which would hide the
        // default path.
        qunsetenv("PATCH48136_REGISTRY");
        QCOMPARE(MachineRegistryPath(), QStringLiteral("/etc/patch_48136/registry.reg"));
        // The function returns the path without needing a file there.
        qputenv("PATCH48136_REGISTRY", "/tmp/other.reg");
        QCOMPARE(MachineRegistryPath(), QStringLiteral("/tmp/other.reg"));
    }

    void readString_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty string") << QByteArray("\"PATH\"=\"\"") << QString();
        QTest::newRow("text") << QByteArray("\"PATH\"=\"C:\\\\Marvik\\\\Server \\\"1\\\"\"")
                              << QStringLiteral("C:\\Marvik\\Server \"1\"");
        QTest::newRow("path that does not exist")
            << QByteArray("\"PATH\"=\"Z:\\\\nowhere\"") << QStringLiteral("Z:\\nowhere");
        QTest::newRow("name in another case") << QByteArray("\"path\"=\"x\"") << QStringLiteral("x");
        // %SystemRoot%\x, not expanded
        QTest::newRow("expandable string")
            << QByteArray("\"PATH\"=hex(2):25,00,53,00,79,00,73,00,74,00,65,00,6d,00,52,00,6f,00,6f,00,74,00,25,00,\\\n"
                          "  5c,00,78,00,00,00")
            << QStringLiteral("%SystemRoot%\\x");
        QTest::newRow("text up to the first NUL")
            << QByteArray("\"PATH\"=hex(1):61,00,00,00,62,00,00,00") << QStringLiteral("a");
        QTest::newRow("Cyrillic") << QByteArray("\"PATH\"=\"Сервер\"") << QStringLiteral("Сервер");
        QTest::newRow("number without data") << QByteArray("\"PATH\"=hex(4):") << QString();
        QTest::newRow("later line wins") << QByteArray("\"PATH\"=\"a\"\n\"PATH\"=\"b\"") << QStringLiteral("b");
    }
    void readString()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, text);
        UseServerValue(line);
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        QVERIFY(reg.OpenKeyReadOnly(QString::fromLatin1(ServerKey)));
        QVERIFY(reg.ValueExists(QStringLiteral("PATH")));
        QCOMPARE(reg.ReadString(QStringLiteral("PATH")), text);
    }

    void readStringErrors_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("message");
        const QString invalid = QStringLiteral("Invalid data type for 'PATH'");
        QTest::newRow("number") << QByteArray("\"PATH\"=dword:00000001") << invalid;
        QTest::newRow("binary") << QByteArray("\"PATH\"=hex:01,02") << invalid;
        QTest::newRow("multi-string") << QByteArray("\"PATH\"=hex(7):61,00,00,00,00,00") << invalid;
        QTest::newRow("unreadable text") << QByteArray("\"PATH\"=hex(2):61,00,62")
                                         << QStringLiteral("Failed to get data for 'PATH'");
    }
    void readStringErrors()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, message);
        UseServerValue(line);
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        QVERIFY(reg.OpenKeyReadOnly(QString::fromLatin1(ServerKey)));
        try {
            reg.ReadString(QStringLiteral("PATH"));
            QFAIL("no exception");
        } catch (const ERegistryException &e) {
            QCOMPARE(e.Message(), message);
        }
    }

    void missingKeyAndValue()
    {
        UseServerValue("\"OTHER\"=\"x\"");
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        QVERIFY(!reg.OpenKeyReadOnly(QStringLiteral("SOFTWARE\\Marvik\\InstalledComponents\\CLIENT")));
        // The open above failed, so there is no key in which to look for the value.
        QVERIFY(!reg.ValueExists(QStringLiteral("PATH")));
        // The key holds only another value.
        QVERIFY(reg.OpenKeyReadOnly(QStringLiteral("software\\marvik\\INSTALLEDCOMPONENTS\\server")));
        QVERIFY(!reg.ValueExists(QStringLiteral("PATH")));
        // A missing value reads as an empty string without an exception, so ValueExists is needed
        // to tell it from an empty one.
        QCOMPARE(reg.ReadString(QStringLiteral("PATH")), QString());
        // A parent of a key in the file exists too; another root does not hold it.
        QVERIFY(reg.OpenKeyReadOnly(QStringLiteral("\\SOFTWARE\\Marvik")));
        // The root can be changed on the same object, and the next open looks under the new one.
        reg.SetRootKey(HKEY_CURRENT_USER);
        QVERIFY(!reg.OpenKeyReadOnly(QString::fromLatin1(ServerKey)));
    }

    void missingFileIsEmptyRegistry()
    {
        // A missing file is not an error: opening a key simply returns false, unlike the
        // unreadable path in the next test.
        qputenv("PATCH48136_REGISTRY", FDir.filePath(QStringLiteral("none.reg")).toLocal8Bit());
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        QVERIFY(!reg.OpenKeyReadOnly(QString::fromLatin1(ServerKey)));
    }

    void unreadableFile()
    {
        // A directory where the file should be cannot be read as one.
        qputenv("PATCH48136_REGISTRY", FDir.path().toLocal8Bit());
        const QString error = OpenError();
        QVERIFY2(error.contains(FDir.path()), qPrintable(error));
    }

    // A file this large is no registry of the system: refused before it fills memory.
    void tooLargeFile()
    {
        const QString path = WriteFile(Header);
        QVERIFY(QFile::resize(path, 16 * 1024 * 1024 + 1));
        qputenv("PATCH48136_REGISTRY", path.toLocal8Bit());
        QCOMPARE(OpenError(), QStringLiteral("Registry file %1 is larger than 16777216 bytes").arg(path));
    }

    void defaultValueAndDeletions()
    {
        UseRegistry(QByteArray(Header)
                    + "; PL/SQL Developer\n"
                      "[HKEY_CLASSES_ROOT\\PL/SQL Developer\\Shell\\Open\\Command]\n"
                      "@=\"\\\"C:\\\\PLSQL\\\\plsqldev.exe\\\" \\\"%1\\\"\"\n"
                      "\"Gone\"=\"x\"\n"
                      "\"Gone\"=-\n"
                      "[HKEY_CLASSES_ROOT\\Removed\\Below]\n"
                      "[-HKEY_CLASSES_ROOT\\Removed]\n");
        TRegistry reg;
        reg.SetRootKey(HKEY_CLASSES_ROOT);
        QVERIFY(reg.OpenKeyReadOnly(QStringLiteral("PL/SQL Developer\\Shell\\Open\\Command")));
        QVERIFY(reg.ValueExists(QString()));
        QCOMPARE(reg.ReadString(QString()), QStringLiteral("\"C:\\PLSQL\\plsqldev.exe\" \"%1\""));
        QVERIFY(!reg.ValueExists(QStringLiteral("Gone")));
        QVERIFY(!reg.OpenKeyReadOnly(QStringLiteral("Removed\\Below")));
    }

    void utf16File()
    {
        const QString text = QString::fromLatin1(Header)
                             + QStringLiteral("[HKEY_LOCAL_MACHINE\\%1]\r\n\"PATH\"=\"D:\\\\Сервер\"\r\n")
                                   .arg(QString::fromLatin1(ServerKey));
        QByteArray bytes("\xFF\xFE");
        bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        UseRegistry(bytes);
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        QVERIFY(reg.OpenKeyReadOnly(QString::fromLatin1(ServerKey)));
        QCOMPARE(reg.ReadString(QStringLiteral("PATH")), QStringLiteral("D:\\Сервер"));
    }

    void badFile_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("line");
        const QByteArray key = "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n";
        QTest::newRow("no header") << QByteArray("REGEDIT4\n") << 1;
        QTest::newRow("value outside a key") << QByteArray(Header) + "\"PATH\"=\"x\"\n" << 3;
        QTest::newRow("unknown root") << QByteArray(Header) + "[HKEY_NOWHERE\\X]\n" << 3;
        QTest::newRow("unclosed key") << QByteArray(Header) + "[HKEY_LOCAL_MACHINE\\X\n" << 3;
        QTest::newRow("unclosed quote") << QByteArray(Header) + key + "\"PATH\"=\"x\n" << 4;
        QTest::newRow("bad dword") << QByteArray(Header) + key + "\"N\"=dword:xyz\n" << 4;
        QTest::newRow("bad hex byte") << QByteArray(Header) + key + "\n\"B\"=hex:01,zz\n" << 5;
        QTest::newRow("unknown data") << QByteArray(Header) + key + "\"B\"=qword:1\n" << 4;
        QTest::newRow("not text") << QByteArray(Header) + key + "\"B\"=\"\xFF\xFE\xFD\"\n" << 4;
        QTest::newRow("UTF-8 cut at the end") << QByteArray(Header) + key + "\"B\"=\"\xD0" << 4;
        QByteArray utf16("\xFF\xFE");
        const QString text = QString::fromLatin1(QByteArray(Header) + key);
        utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        QTest::newRow("UTF-16 cut in a character") << utf16 + 'x' << 4;
    }
    void badFile()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, line);
        UseRegistry(contents);
        const QString error = OpenError(QStringLiteral("SOFTWARE"));
        QVERIFY2(error.contains(MachineRegistryPath()), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("line %1:").arg(line)), qPrintable(error));
    }
};

VCL_TEST_MAIN(tst_Registry)
#include "tst_Registry.moc"
