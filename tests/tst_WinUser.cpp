// Tests of windows, messages, shared memory, program start and the code page.
#include "VclTest.h"
#include "WinUser.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Exercises the window, message, shared memory, program start and code page calls, and looks past
// them at the sockets and shared memory objects they leave in the system. The same executable also
// plays the other process: started with one of the options below, the test object's constructor
// does the child's work and exits before a test runs. The tests share one temporary runtime
// directory, put into the environment at the start and inherited by child processes. Tests that
// damage that directory or change the variable put it back, because the following tests depend on
// it.
const char *const ServeWindowOption = "--serve-window";
const char *const ConnectAsOption = "--connect-as";
const char *const InterfaceName = "PLSQLDevInterface";

// The process number keeps two runs at the same time from meeting in one name. A child has another
// number, so it must be given the finished name and cannot build it itself.
QByteArray UniqueName(const char *Base)
{
    return QByteArray(Base) + '-' + QByteArray::number(QCoreApplication::applicationPid());
}

// Reads the environment at each call, so the result follows a test that changes XDG_RUNTIME_DIR.
QByteArray RuntimeDir()
{
    return qgetenv("XDG_RUNTIME_DIR") + "/patch_48136";
}

// The object's name in the runtime directory's session (made by the first window or mapping).
QByteArray ObjectName(const QByteArray &Name)
{
    struct stat st
    {
    };
    if (lstat(RuntimeDir().constData(), &st) != 0)
        return QByteArray("/no-runtime-directory");
    return "/patch_48136-" + QByteArray::number(geteuid()) + '-' + QByteArray::number(quint64(st.st_dev), 16) + '-'
           + QByteArray::number(quint64(st.st_ino), 16) + '-' + Name.toHex();
}

// Upper case makes spellings that differ in case share one directory, and hex makes the name fit
// for a path: "ta" and "TA" both end in 5441.
QByteArray ClassDir(const QByteArray &ClassName)
{
    return RuntimeDir() + "/windows/" + ClassName.toUpper().toHex();
}

// The System filter is what lists sockets, which do not count as regular files. A class directory
// that does not exist gives an empty list.
QStringList Sockets(const QByteArray &ClassName)
{
    return QDir(QFile::decodeName(ClassDir(ClassName))).entryList(QDir::System);
}

sockaddr_un UnixAddress(const QByteArray &Path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // At most one byte less than the array is copied into zeroed memory, so the path stays
    // terminated.
    std::strncpy(address.sun_path, Path.constData(), sizeof address.sun_path - 1);
    return address;
}

// A socket file nobody listens on, as a process that ended leaves it.
void LeaveSocket(const QByteArray &Path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = UnixAddress(Path);
    // bind makes the file, and closing the descriptor does not remove it. Without a call to
    // listen, a connection to it is refused.
    QVERIFY(bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0);
    close(fd);
}

// Windows-1251 from 0x80 to 0xFF as the code page defines it; 0 where it has
// no character (0x98).
const char16_t Windows1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0: А..Я, а..я
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425,
    0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433,
    0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441,
    0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

LRESULT Ignore(UINT, WPARAM, LPARAM)
{
    return 0;
}

// The child's side: a window of ClassName whose handler reads the shared
// memory Mapping as PL/SQL Developer does, writes the bytes to stdout and ends
// the child. It answers the message number it registers itself, so the
// exchange also shows that both processes register the same number.
int ServeWindow(const QByteArray &ClassName, const QByteArray &Mapping)
{
    const UINT message = RegisterWindowMessageA(InterfaceName);
    // The handler holds references to message and Mapping. They stay valid because the event loop
    // runs inside this function and the window is destroyed before it returns.
    const HWND window = CreateMessageWindow(ClassName, [&](UINT Msg, WPARAM WParam, LPARAM LParam) -> LRESULT {
        if (Msg != message || WParam != 1000)
            return 0;
        const HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, false, Mapping);
        // LParam carries the number of bytes to read. If the mapping cannot be opened the view
        // stays null, and the handler answers -1.
        const void *view = mapping ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, std::size_t(LParam)) : nullptr;
        if (view) {
            std::fwrite(view, 1, std::size_t(LParam), stdout);
            std::fflush(stdout);
            UnmapViewOfFile(view);
        }
        CloseHandle(mapping);
        // The quit waits for a later turn of the event loop, so the handler can first return its
        // result.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        // One more than LParam shows the sender that the answer was worked out here from its own
        // number: 73 bytes give 74.
        return view ? LParam + 1 : -1;
    });
    if (!window)
        return 1;
    // Ends the child after 30 seconds if the message never comes, so that a failed test leaves no
    // process behind.
    QTimer::singleShot(30000, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    DestroyWindow(window);
    return 0;
}

// The child's side: sends one request to the socket at Path as user Uid;
// 1 when a reply came, 0 when the connection was dropped.
int ConnectAs(uid_t Uid, const QByteArray &Path)
{
    // The group has to change first: once the process has given up root, setgid to another group
    // would fail. The codes 3 and 4 differ from 0 and 1, so a child that never got to send cannot
    // pass for one that was turned away.
    if (setgid(gid_t(Uid)) != 0 || setuid(Uid) != 0)
        return 3;
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = UnixAddress(Path);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return 4;
    const char request[20] = {1};
    char reply[8];
    // When the other side closes the connection without an answer, read gives 0 instead of 8 and
    // the result is 0.
    return write(fd, request, sizeof request) == sizeof request && read(fd, reply, sizeof reply) == sizeof reply ? 1 : 0;
}

}

class tst_WinUser : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FRuntime;

public:
    tst_WinUser()
    {
        // The child's parts run here because the constructor comes before any test method.
        // std::exit then ends the process with the part's result as its exit code, which the
        // parent test reads.
        const QStringList args = QCoreApplication::arguments();
        const qsizetype at = args.indexOf(QLatin1String(ServeWindowOption));
        if (at >= 0)
            std::exit(ServeWindow(args.value(at + 1).toLatin1(), args.value(at + 2).toLatin1()));
        const qsizetype as = args.indexOf(QLatin1String(ConnectAsOption));
        if (as >= 0)
            std::exit(ConnectAs(uid_t(args.value(as + 1).toUInt()), QFile::encodeName(args.value(as + 2))));
    }

private slots:
    // Runs once before the other tests. Pointing the variable at a new directory keeps them away
    // from windows and mappings of the user's running programs.
    void initTestCase()
    {
        FRuntime = std::make_unique<QTemporaryDir>();
        QVERIFY(FRuntime->isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(FRuntime->path()));
    }

    void splitCommandLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("blanks only") << QStringLiteral(" \t ") << QStringList();
        QTest::newRow("blanks separate") << QStringLiteral("  a  b\tc  ") << QStringList{"a", "b", "c"};
        QTest::newRow("quoted program") << QStringLiteral(
            "\"C:\\Program Files\\PLSQL Developer\\plsqldev.exe\" userid=u/p@db")
                                        << QStringList{"C:\\Program Files\\PLSQL Developer\\plsqldev.exe", "userid=u/p@db"};
        QTest::newRow("program name keeps backslashes")
            << QStringLiteral("\"C:\\dir\\\" x") << QStringList{"C:\\dir\\", "x"};
        QTest::newRow("quotes group inside a word") << QStringLiteral("p a\"b c\"d") << QStringList{"p", "ab cd"};
        QTest::newRow("empty quoted argument") << QStringLiteral("p \"\" x") << QStringList{"p", "", "x"};
        QTest::newRow("2n backslashes and a quote") << QStringLiteral("p a\\\\\"b c\"") << QStringList{"p", "a\\b c"};
        QTest::newRow("2n+1 backslashes and a quote") << QStringLiteral("p a\\\\\\\"b c") << QStringList{"p", "a\\\"b", "c"};
        QTest::newRow("backslashes before no quote")
            << QStringLiteral("p C:\\dir\\\\file\\") << QStringList{"p", "C:\\dir\\\\file\\"};
        QTest::newRow("doubled quote inside quotes") << QStringLiteral("p \"a\"\"b c\"") << QStringList{"p", "a\"b c"};
        QTest::newRow("unclosed quote runs to the end") << QStringLiteral("p \"a b") << QStringList{"p", "a b"};
        QTest::newRow("shell syntax is plain text") << QStringLiteral("/bin/sh -c \"rm x; echo $(id)\" | y")
                                                    << QStringList{"/bin/sh", "-c", "rm x; echo $(id)", "|", "y"};
    }
    void splitCommandLine()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, words);
        QCOMPARE(SplitCommandLine(line), words);
    }

    void ansi_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("sentence")
            << QStringLiteral("Не вдається знайти PLSQL Developer")
            << QByteArray("\xCD\xE5 \xE2\xE4\xE0\xBA\xF2\xFC\xF1\xFF \xE7\xED\xE0\xE9\xF2\xE8 PLSQL Developer");
        QTest::newRow("Ukrainian letters") << QStringLiteral("ҐґЄєІіЇї") << QByteArray("\xA5\xB4\xAA\xBA\xB2\xB3\xAF\xBF");
        QTest::newRow("alphabet ends") << QStringLiteral("АЯаяЁё") << QByteArray("\xC0\xDF\xE0\xFF\xA8\xB8");
        QTest::newRow("punctuation") << QStringLiteral("«—»…№€’") << QByteArray("\xAB\x97\xBB\x85\xB9\x88\x92");
        QTest::newRow("NUL kept") << QString::fromUtf16(u"a\0b", 3) << QByteArray("a\0b", 3);
    }
    void ansi()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(ToAnsi(text), bytes);
        QCOMPARE(FromAnsi(bytes), text);
    }

    void notInCodePage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("Latin letter") << QStringLiteral("aäb") << QByteArray("a?b");
        QTest::newRow("ideograph") << QStringLiteral("日") << QByteArray("?");
        // The character takes two QChars, a surrogate pair, yet it must give one question mark and
        // not two.
        QTest::newRow("outside the basic plane") << QStringLiteral("😀") << QByteArray("?");
        QTest::newRow("replacement character") << QString(QChar(0xFFFD)) << QByteArray("?");
    }
    // Goes one way only: the question mark that replaces a character cannot be turned back into
    // it.
    void notInCodePage()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(ToAnsi(text), bytes);
    }

    void wholeCodePage()
    {
        // Byte 0x98 has no character and reads as U+FFFD, which in turn is written as a question
        // mark. It cannot make the round trip, so the loop leaves it out.
        QCOMPARE(FromAnsi("\x98"), QString(QChar(0xFFFD)));
        QSet<QChar> seen;
        for (int byte = 0; byte < 256; ++byte) {
            if (byte == 0x98)
                continue;
            const QByteArray one(1, char(byte));
            const QString text = FromAnsi(one);
            QCOMPARE(text.size(), 1);
            // Two bytes with the same character would make the way back ambiguous. The message
            // names the second of them in hex.
            QVERIFY2(!seen.contains(text[0]), qPrintable(QString::number(byte, 16)));
            seen.insert(text[0]);
            QCOMPARE(ToAnsi(text), one);
        }
    }

    // Every character of the basic plane, one by one, and every byte.
    void codePageAgainstDefinition()
    {
        QHash<char16_t, char> bytes;
        for (int i = 0; i < 128; ++i)
            if (Windows1251High[i] != 0)
                bytes.insert(Windows1251High[i], char(0x80 + i));
        for (int code = 0; code < 0x10000; ++code) {
            const char16_t c = char16_t(code);
            const char expected = code < 0x80 ? char(code) : bytes.value(c, '?');
            if (ToAnsi(QString(QChar(c))) != QByteArray(1, expected))
                QFAIL(qPrintable(QStringLiteral("U+%1").arg(code, 4, 16, QLatin1Char('0'))));
        }
        for (int byte = 0; byte < 256; ++byte) {
            const char16_t high = byte < 0x80 ? 0 : Windows1251High[byte - 0x80];
            const char16_t c = byte < 0x80 ? char16_t(byte) : high != 0 ? high : char16_t(0xFFFD);
            QCOMPARE(FromAnsi(QByteArray(1, char(byte))), QString(QChar(c)));
        }
    }

    void registerWindowMessage()
    {
        const UINT message = RegisterWindowMessageA(InterfaceName);
        // The number must lie in the range Windows keeps for registered messages, away from the
        // fixed message numbers below it.
        QVERIFY(message >= 0xC000 && message <= 0xFFFF);
        QCOMPARE(RegisterWindowMessageA(InterfaceName), message);
        QCOMPARE(RegisterWindowMessageA("plsqldevinterface"), message);
        QVERIFY(RegisterWindowMessageA("PLSQLDevInterface2") != message);
        // Case is ignored for Cyrillic letters of the code page as well, so folding the ASCII
        // letters alone would not be enough.
        QCOMPARE(RegisterWindowMessageA(ToAnsi(QStringLiteral("Повідомлення"))),
                 RegisterWindowMessageA(ToAnsi(QStringLiteral("ПОВІДОМЛЕННЯ"))));
        // An empty name gives 0, which lies outside the range above and cannot be taken for a
        // message.
        QCOMPARE(RegisterWindowMessageA(QByteArray()), UINT(0));
    }

    void sharedMemory()
    {
        const QByteArray name = UniqueName("tst_WinUser-memory");
        const QByteArray data("Oracle Component Kit\0q 1\0\xCF\xF0\xE8\0", 29);
        const HANDLE creator = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, quint32(data.size()),
                                                  name);
        QVERIFY(creator);
        void *view = MapViewOfFile(creator, FILE_MAP_WRITE, 0, 0, std::size_t(data.size()));
        QVERIFY(view);
        std::memcpy(view, data.constData(), std::size_t(data.size()));

        const int fd = shm_open(ObjectName(name).constData(), O_RDONLY, 0);
        QVERIFY(fd >= 0);
        struct stat st
        {
        };
        QCOMPARE(fstat(fd, &st), 0);
        close(fd);
        QCOMPARE(st.st_mode & 0777, 0600u);
        QCOMPARE(qint64(st.st_size), qint64(data.size()));

        const HANDLE reader = OpenFileMappingA(FILE_MAP_READ, false, name);
        QVERIFY(reader);
        QVERIFY(!MapViewOfFile(reader, FILE_MAP_WRITE, 0, 0, std::size_t(data.size())));
        QVERIFY(!MapViewOfFile(reader, FILE_MAP_READ, 0, 0, std::size_t(data.size()) + 1));
        const void *seen = MapViewOfFile(reader, FILE_MAP_READ, 0, 0, 0);
        QVERIFY(seen);
        QCOMPARE(QByteArray(static_cast<const char *>(seen), data.size()), data);
        QVERIFY(UnmapViewOfFile(seen));
        QVERIFY(!UnmapViewOfFile(seen));
        // Closing a handle that did not create the object leaves it in place.
        QVERIFY(CloseHandle(reader));
        const HANDLE again = OpenFileMappingA(FILE_MAP_READ, false, name);
        QVERIFY(again);
        QVERIFY(CloseHandle(again));

        QVERIFY(UnmapViewOfFile(view));
        QVERIFY(CloseHandle(creator));
        QVERIFY(!CloseHandle(creator));
        QCOMPARE(OpenFileMappingA(FILE_MAP_READ, false, name), HANDLE(0));
    }

    // Programs that cannot find each other's windows do not share names either.
    void mappingPerRuntimeDirectory()
    {
        const QByteArray name = UniqueName("tst_WinUser-session");
        const HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, name);
        QVERIFY(mapping);
        const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
        QTemporaryDir other;
        QVERIFY(other.isValid());
        // From here to the restored variable nothing is checked, because a failed check leaves the
        // method at once and the following tests would run in the wrong directory.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(other.path()));
        const HANDLE elsewhere = OpenFileMappingA(FILE_MAP_READ, false, name);
        // The name is free in this directory, so creating it must work while the first mapping is
        // still open under the same name.
        const HANDLE created = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, name);
        CloseHandle(elsewhere);
        CloseHandle(created);
        qputenv("XDG_RUNTIME_DIR", xdg);
        // The first mapping must still be found after the one of the same name in the other
        // directory was closed.
        const HANDLE here = OpenFileMappingA(FILE_MAP_READ, false, name);
        CloseHandle(here);
        QVERIFY(CloseHandle(mapping));
        QCOMPARE(elsewhere, HANDLE(0));
        QVERIFY(created);
        QVERIFY(here);
    }

    void mappingRefused_data()
    {
        QTest::addColumn<HANDLE>("file");
        QTest::addColumn<quint32>("protect");
        QTest::addColumn<quint32>("size");
        QTest::newRow("a file of its own") << HANDLE(3) << PAGE_READWRITE << 16u;
        QTest::newRow("read-only pages") << INVALID_HANDLE_VALUE << quint32(0x02) << 16u;
        QTest::newRow("no size") << INVALID_HANDLE_VALUE << PAGE_READWRITE << 0u;
    }
    void mappingRefused()
    {
        QFETCH(HANDLE, file);
        QFETCH(quint32, protect);
        QFETCH(quint32, size);
        const QByteArray name = UniqueName("tst_WinUser-refused");
        QCOMPARE(CreateFileMappingA(file, nullptr, protect, 0, size, name), HANDLE(0));
        // A refused call must leave nothing behind under the name.
        QCOMPARE(OpenFileMappingA(FILE_MAP_READ, false, name), HANDLE(0));
    }

    // An object already under the name: one left by an ended process is used
    // (made exactly the size asked for, and gone once closed); one that others
    // may reach is not.
    void existingObject_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("used");
        QTest::newRow("left behind, smaller") << 0600 << 4 << true;
        QTest::newRow("left behind, larger") << 0600 << 8192 << true;
        QTest::newRow("others may read it") << 0644 << 64 << false;
        QTest::newRow("others may write it") << 0602 << 64 << false;
    }
    void existingObject()
    {
        QFETCH(int, mode);
        QFETCH(int, size);
        QFETCH(bool, used);
        const QByteArray name = UniqueName("tst_WinUser-existing");
        QVERIFY(DestroyWindow(CreateMessageWindow("TExistingForm", Ignore)));  // makes the runtime directory
        const int fd = shm_open(ObjectName(name).constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(fchmod(fd, mode_t(mode)), 0);
        QCOMPARE(ftruncate(fd, size), 0);
        close(fd);

        const HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, name);
        const HANDLE opened = OpenFileMappingA(FILE_MAP_READ, false, name);
        QCOMPARE(mapping != 0, used);
        QCOMPARE(opened != 0, used);
        if (used) {
            const int again = shm_open(ObjectName(name).constData(), O_RDONLY, 0);
            QVERIFY(again >= 0);
            struct stat st
            {
            };
            QCOMPARE(fstat(again, &st), 0);
            close(again);
            QCOMPARE(qint64(st.st_size), qint64(64));
            void *view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 64);
            QVERIFY(view);
            std::memset(view, 'x', 64);
            QVERIFY(UnmapViewOfFile(view));
            QVERIFY(CloseHandle(mapping));
            QVERIFY(CloseHandle(opened));
            QVERIFY(OpenFileMappingA(FILE_MAP_READ, false, name) == 0);
        } else {
            QCOMPARE(shm_unlink(ObjectName(name).constData()), 0);
        }
    }

    void windowInProcess()
    {
        const QByteArray className = "TInProcessForm";
        QList<QList<qint64>> calls;
        // Records the arguments of each call. The answer 77 cannot be confused with the 0 that a
        // failed send returns.
        const HWND window = CreateMessageWindow(className, [&](UINT Msg, WPARAM WParam, LPARAM LParam) {
            calls.append({Msg, qint64(WParam), LParam});
            return LRESULT(77);
        });
        QVERIFY(window);
        QCOMPARE(FindWindowA(className), window);
        QCOMPARE(FindWindowA("tinprocessform"), window);
        // The same class with a window title finds nothing, so the title is not ignored.
        QCOMPARE(FindWindowA(className, "PL/SQL Developer"), HWND(0));
        QCOMPARE(Sockets(className).size(), 1);

        // Handled before the call returns, without an event loop.
        QCOMPARE(SendMessageA(window, 0xC001, 1000, -5), LRESULT(77));
        // The negative LParam has to arrive with its sign.
        QCOMPARE(calls, (QList<QList<qint64>>{{0xC001, 1000, -5}}));
        QVERIFY(SetForegroundWindow(window));
        // Bringing the window to the front must not reach the handler as a message, so the count
        // stays at 1.
        QCOMPARE(calls.size(), 1);

        QVERIFY(DestroyWindow(window));
        QVERIFY(!DestroyWindow(window));
        QCOMPARE(Sockets(className), QStringList());
        QCOMPARE(FindWindowA(className), HWND(0));
        // The handle is kept on purpose after the window is gone: sending gives 0 and does not
        // call the handler again.
        QCOMPARE(SendMessageA(window, 0xC001, 1000, 1), LRESULT(0));
        QVERIFY(!SetForegroundWindow(window));
        QCOMPARE(calls.size(), 1);
    }

    void windowAcrossProcesses()
    {
        const QByteArray className = "TPLSQLDevForm";
        const QByteArray mappingName = UniqueName("tst_WinUser-handover");
        const QByteArray buffer = QByteArray("Oracle Component Kit\0qryTest 4294967295\0select :a from dual\r\n\0A\0"
                                             "1\0",
                                             66)
                                  + ToAnsi(QStringLiteral("Привіт")) + '\0';
        const HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, quint32(buffer.size()),
                                                  mappingName);
        QVERIFY(mapping);
        void *view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, std::size_t(buffer.size()));
        QVERIFY(view);
        std::memcpy(view, buffer.constData(), std::size_t(buffer.size()));

        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QLatin1String(ServeWindowOption), QLatin1String(className), QLatin1String(mappingName)});
        QVERIFY(child.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(FindWindowA(className) != 0, 10000);
        const HWND window = FindWindowA(className);
        QVERIFY(SetForegroundWindow(window));
        QCOMPARE(SendMessageA(window, RegisterWindowMessageA(InterfaceName), 1000, buffer.size()),
                 LRESULT(buffer.size() + 1));
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(child.readAllStandardOutput(), buffer);

        QVERIFY(UnmapViewOfFile(view));
        QVERIFY(CloseHandle(mapping));
        // The window went with its process.
        QCOMPARE(FindWindowA(className), HWND(0));
        QCOMPARE(SendMessageA(window, RegisterWindowMessageA(InterfaceName), 1000, buffer.size()), LRESULT(0));
        QVERIFY(!SetForegroundWindow(window));
    }

    // A window that let a message time out is not waited for again when it is
    // to come to the front. Its socket takes connections and never answers.
    void noSecondWaitAfterTimeOut()
    {
        const QByteArray className = "THungForm";
        QVERIFY(DestroyWindow(CreateMessageWindow(className, Ignore)));  // makes the class directory
        const QByteArray path = ClassDir(className) + '/' + QByteArray::number(getpid()) + "-hung";
        const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        const sockaddr_un address = UnixAddress(path);
        QVERIFY(bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0);
        QVERIFY(listen(listener, 8) == 0);
        const int timeout = SetSendTimeout(100);
        const auto restore = qScopeGuard([&]() {
            SetSendTimeout(timeout);
            close(listener);
            unlink(path.constData());
        });
        // Every connection made so far, taken from the queue.
        auto connections = [&]() {
            int count = 0;
            for (int fd; (fd = accept(listener, nullptr, nullptr)) >= 0; ++count)
                close(fd);
            return count;
        };

        const HWND window = FindWindowA(className);
        QVERIFY(window);
        connections();
        QCOMPARE(SendMessageA(window, 0xC001, 1000, 1), LRESULT(0));
        QVERIFY(!SetForegroundWindow(window));
        QCOMPARE(connections(), 1);
    }

    // The receiver serves only its own user, even when another one gets
    // through to its socket. A child process connects as the user given.
    void peerCredentials_data()
    {
        QTest::addColumn<int>("uid");
        QTest::addColumn<bool>("served");
        QTest::newRow("same user") << int(geteuid()) << true;
        QTest::newRow("another user") << 65534 << false;
    }
    void peerCredentials()
    {
        QFETCH(int, uid);
        QFETCH(bool, served);
        if (geteuid() != 0)
            QSKIP("only root can act as another user");
        const QByteArray className = "TPeerForm";
        int calls = 0;
        const HWND window = CreateMessageWindow(className, [&](UINT, WPARAM, LPARAM) { return LRESULT(++calls); });
        QVERIFY(window);
        const QByteArray path = ClassDir(className) + '/' + QFile::encodeName(Sockets(className).value(0));
        const QList<QByteArray> dirs{qgetenv("XDG_RUNTIME_DIR"), RuntimeDir(), RuntimeDir() + "/windows",
                                     ClassDir(className)};
        for (const QByteArray &dir : dirs)
            chmod(dir.constData(), 0711);
        chmod(path.constData(), 0777);
        const auto restore = qScopeGuard([&]() {
            for (const QByteArray &dir : dirs)
                chmod(dir.constData(), 0700);
            DestroyWindow(window);
        });

        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QLatin1String(ConnectAsOption), QString::number(uid), QFile::decodeName(path)});
        QVERIFY(child.waitForStarted());
        // The event loop serves the window meanwhile.
        QTRY_COMPARE(child.state(), QProcess::NotRunning);
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), served ? 1 : 0);
        QCOMPARE(calls, served ? 1 : 0);
    }

    void unknownClass()
    {
        QCOMPARE(FindWindowA("TNoSuchForm"), HWND(0));
        // For an empty name ClassDir gives the windows directory itself, and the entries there
        // must not be taken for windows.
        QCOMPARE(FindWindowA(QByteArray()), HWND(0));
    }

    void staleSockets()
    {
        const QByteArray className = "TStaleForm";
        QVERIFY(DestroyWindow(CreateMessageWindow(className, Ignore)));  // makes the class directory
        QProcess ended;
        ended.start(QStringLiteral("/bin/true"));
        QVERIFY(ended.waitForStarted());
        // Read while the process still counts as running, because QProcess gives 0 once it has
        // finished. Waiting for the end afterwards makes sure that the process is gone.
        const QByteArray endedPid = QByteArray::number(ended.processId());
        QVERIFY(ended.waitForFinished());
        // The part of the socket's name before the hyphen is the number of the process it belongs
        // to, which decides whether a dead socket may be removed.
        const QByteArray ofEnded = ClassDir(className) + '/' + endedPid + "-1";
        // Process 1 is always there: its socket is skipped but not removed.
        const QByteArray ofLiving = ClassDir(className) + "/1-1";
        LeaveSocket(ofEnded);
        LeaveSocket(ofLiving);

        // Neither socket has a listener, so no window is found. The lookup itself clears away the
        // one whose process has ended.
        QCOMPARE(FindWindowA(className), HWND(0));
        QVERIFY(!QFile::exists(QFile::decodeName(ofEnded)));
        QVERIFY(QFile::exists(QFile::decodeName(ofLiving)));
        const HWND window = CreateMessageWindow(className, Ignore);
        // The dead socket of process 1 is still in the directory, and the lookup has to pass over
        // it to the real window.
        QCOMPARE(FindWindowA(className), window);
        QVERIFY(DestroyWindow(window));
        QCOMPARE(unlink(ofLiving.constData()), 0);
    }

    void runtimeDirectory()
    {
        const HWND window = CreateMessageWindow("TPlacedForm", Ignore);
        QVERIFY(window);
        struct stat st
        {
        };
        QCOMPARE(lstat(RuntimeDir().constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, 0700u);
        QCOMPARE(Sockets("TPlacedForm").size(), 1);
        QVERIFY(DestroyWindow(window));

        const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_RUNTIME_DIR");
        const HWND inTmp = CreateMessageWindow("TPlacedForm", Ignore);
        const QByteArray tmp = "/tmp/patch_48136-" + QByteArray::number(geteuid());
        const QStringList sockets = QDir(QFile::decodeName(tmp + "/windows/" + QByteArray("TPlacedForm").toUpper().toHex()))
                                        .entryList(QDir::System);
        const bool found = FindWindowA("TPlacedForm") == inTmp;
        DestroyWindow(inTmp);
        qputenv("XDG_RUNTIME_DIR", xdg);
        QVERIFY(inTmp);
        QVERIFY(found);
        QCOMPARE(sockets.size(), 1);
        QCOMPARE(lstat(tmp.constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, 0700u);
    }

    // A runtime directory that another user could reach, or that is not the
    // user's own directory, is not used.
    void unsafeRuntimeDirectory_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("group may enter") << QStringLiteral("0750");
        QTest::newRow("others may enter") << QStringLiteral("0701");
        QTest::newRow("a symbolic link") << QStringLiteral("link");
        QTest::newRow("another owner") << QStringLiteral("owner");
    }
    void unsafeRuntimeDirectory()
    {
        QFETCH(QString, damage);
        if (damage == QLatin1String("owner") && geteuid() != 0)
            QSKIP("only root can give the directory to another user");
        const QByteArray className = "TGuardedForm";
        const HWND window = CreateMessageWindow(className, Ignore);
        QVERIFY(window);
        QCOMPARE(FindWindowA(className), window);

        const QByteArray run = RuntimeDir();
        const QByteArray aside = run + ".aside";
        if (damage == QLatin1String("link")) {
            QCOMPARE(rename(run.constData(), aside.constData()), 0);
            QCOMPARE(symlink(aside.constData(), run.constData()), 0);
        } else if (damage == QLatin1String("owner")) {
            QCOMPARE(chown(run.constData(), 65534, 65534), 0);
        } else {
            QCOMPARE(chmod(run.constData(), mode_t(damage.toInt(nullptr, 8))), 0);
        }
        const HWND found = FindWindowA(className);
        const HWND created = CreateMessageWindow(className, Ignore);
        const HANDLE mapped = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16,
                                                 UniqueName("tst_WinUser-guarded"));
        CloseHandle(mapped);

        if (damage == QLatin1String("link")) {
            unlink(run.constData());
            rename(aside.constData(), run.constData());
        } else if (damage == QLatin1String("owner")) {
            QCOMPARE(chown(run.constData(), geteuid(), getegid()), 0);
        } else {
            chmod(run.constData(), 0700);
        }
        QCOMPARE(found, HWND(0));
        QCOMPARE(created, HWND(0));
        QCOMPARE(mapped, HANDLE(0));
        QCOMPARE(FindWindowA(className), window);
        QVERIFY(DestroyWindow(window));
    }

    void winExec_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<quint32>("result");
        QTest::newRow("empty") << QByteArray() << 0u;
        QTest::newRow("blanks") << QByteArray("  ") << 0u;
        QTest::newRow("missing program") << QByteArray("/nonexistent/plsqldev userid=u/p") << 2u;
        QTest::newRow("not on the path") << QByteArray("no-such-program-48136 x") << 2u;
        // Arguments after a leading blank give 2, while a line of blanks alone gives 0.
        QTest::newRow("no start command registered") << QByteArray(" userid=u/p@db") << 2u;
        // WinExec reports success with a value above 31, here 33.
        QTest::newRow("program") << QByteArray("/bin/true") << 33u;
    }
    void winExec()
    {
        QFETCH(QByteArray, line);
        QFETCH(quint32, result);
        QCOMPARE(WinExec(line, SW_SHOW), result);
    }

    // What a shell would run or expand reaches the program as plain arguments.
    void winExecWithoutShell()
    {
        const QString touch = QStandardPaths::findExecutable(QStringLiteral("touch"));
        if (touch.isEmpty())
            QSKIP("no touch program");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString d = dir.path();
        const QString line = QStringLiteral("\"%1\" %2/one;touch %2/two \"%2/three $(id)\" %2/звіт").arg(touch, d);
        QCOMPARE(WinExec(ToAnsi(line), SW_SHOW), 33u);
        QTRY_VERIFY(QFile::exists(d + QStringLiteral("/звіт")));
        QCOMPARE(QDir(d).entryList(QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("one;touch"), QStringLiteral("three $(id)"), QStringLiteral("two"),
                              QStringLiteral("звіт")}));
    }
};

VCL_TEST_MAIN(tst_WinUser)
#include "tst_WinUser.moc"
