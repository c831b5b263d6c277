// Windows, messages, shared memory and program start, local to the user's session.
#include "WinUser.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int SendTimeoutMs = 30000;
// A request is Msg (32 bits), WParam and LParam (64 bits each); a reply the LRESULT (64 bits).
constexpr qsizetype RequestSize = 4 + 8 + 8;
constexpr qsizetype ReplySize = 8;

// Window and mapping handles come from one counter, so one is never taken for the other.
quintptr LastHandle = 0;

quintptr NewHandle()
{
    return ++LastHandle;
}

// --- The runtime directory ------------------------------------------------

bool IsPrivateDirectory(const QByteArray &Path)
{
    struct stat st{};
    return lstat(Path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}

// Creates Path for the user alone unless something is there already; false
// when what is there is not a directory that only the user can reach.
bool MakePrivateDirectory(const QByteArray &Path)
{
    if (mkdir(Path.constData(), 0700) == 0)
        chmod(Path.constData(), 0700);  // a umask may have taken the user's own bits
    else if (errno != EEXIST)
        return false;
    return IsPrivateDirectory(Path);
}

// Where the windows live; empty when the directory is missing and cannot be
// made, or another user could reach it.
QByteArray RuntimeDirectory()
{
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray dir = xdg.startsWith('/') ? xdg + "/patch_48136"
                                               : "/tmp/patch_48136-" + QByteArray::number(geteuid());
    return MakePrivateDirectory(dir) ? dir : QByteArray();
}

// The directory of a window class, made when Create is set; empty when unsafe.
// Class names compare without regard to case, as on Windows.
QByteArray ClassDirectory(const QByteArray &ClassName, bool Create)
{
    const QByteArray run = RuntimeDirectory();
    if (run.isEmpty() || ClassName.isEmpty())
        return QByteArray();
    const QByteArray windows = run + "/windows";
    const QByteArray dir = windows + '/' + ClassName.toUpper().toHex();
    if (Create && !(MakePrivateDirectory(windows) && MakePrivateDirectory(dir)))
        return QByteArray();
    return dir;
}

// --- Windows ----------------------------------------------------------------

struct TWindowEntry
{
    QByteArray Path;  // the socket
    bool Own = false;
    QPointer<QLocalServer> Server;  // own windows only; gone once the application is
    TWindowProc Handler;
    bool Hung = false;  // the last message to it went unanswered until the time-out
};

QHash<HWND, TWindowEntry> &Windows()
{
    static QHash<HWND, TWindowEntry> windows;
    return windows;
}

HWND HandleForPath(const QByteArray &Path)
{
    for (auto it = Windows().cbegin(); it != Windows().cend(); ++it)
        if (it->Path == Path)
            return it.key();
    const HWND handle = NewHandle();
    Windows().insert(handle, TWindowEntry{Path, false, {}, {}, false});
    return handle;
}

bool FromSameUser(const QLocalSocket &Socket)
{
    ucred cred{};
    socklen_t length = sizeof cred;
    return getsockopt(int(Socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 &&
           cred.uid == geteuid();
}

QByteArray Reply(LRESULT Result)
{
    QByteArray bytes(ReplySize, '\0');
    qToLittleEndian<qint64>(Result, bytes.data());
    return bytes;
}

void ServeRequests(QLocalSocket *Socket, HWND Window)
{
    QPointer<QLocalSocket> socket(Socket);
    while (socket && socket->bytesAvailable() >= RequestSize) {
        const QByteArray request = socket->read(RequestSize);
        const auto it = Windows().constFind(Window);
        if (it == Windows().cend()) {
            socket->abort();
            return;
        }
        // A copy: the handler may destroy its own window.
        const TWindowProc handler = it->Handler;
        LRESULT result = 0;
        try {
            result = handler(qFromLittleEndian<quint32>(request.constData()),
                             WPARAM(qFromLittleEndian<quint64>(request.constData() + 4)),
                             LPARAM(qFromLittleEndian<qint64>(request.constData() + 12)));
        } catch (...) {
            // The sender must not wait out its time-out; the application reports the failure.
            if (socket) {
                socket->write(Reply(0));
                socket->flush();
            }
            throw;
        }
        if (!socket)
            return;
        socket->write(Reply(result));
        socket->flush();
    }
}

void AcceptConnections(QLocalServer *Server, HWND Window)
{
    while (QLocalSocket *socket = Server->nextPendingConnection()) {
        if (!FromSameUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, Window]() { ServeRequests(socket, Window); });
    }
}

// The socket of a window whose process ended cannot be connected to and can go.
void RemoveIfOwnerGone(const QByteArray &Path, const QByteArray &FileName)
{
    bool ok = false;
    const pid_t pid = pid_t(FileName.left(FileName.indexOf('-')).toInt(&ok));
    if (ok && pid > 0 && kill(pid, 0) != 0 && errno == ESRCH)
        unlink(Path.constData());
}

// One request over a new connection to the socket at Path, and its reply;
// none when the receiver is gone or the deadline passes first.
std::optional<LRESULT> Exchange(const QByteArray &Path, const QDeadlineTimer &Deadline, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    QLocalSocket socket;
    socket.connectToServer(QFile::decodeName(Path));
    if (!socket.waitForConnected(int(Deadline.remainingTime())))
        return std::nullopt;
    QByteArray request(RequestSize, '\0');
    qToLittleEndian<quint32>(Msg, request.data());
    qToLittleEndian<quint64>(quint64(WParam), request.data() + 4);
    qToLittleEndian<qint64>(qint64(LParam), request.data() + 12);
    socket.write(request);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(int(Deadline.remainingTime())))
            return std::nullopt;
    QByteArray reply;
    while (reply.size() < ReplySize) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(Deadline.remainingTime())))
            return std::nullopt;
        reply += socket.read(ReplySize - reply.size());
    }
    return LRESULT(qFromLittleEndian<qint64>(reply.constData()));
}

// Delivers a message to Window and gives the handler's result; none when the
// window is unknown, gone, or did not answer in time.
std::optional<LRESULT> Deliver(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    const auto it = Windows().constFind(Window);
    if (it == Windows().cend())
        return std::nullopt;
    if (it->Own) {
        const TWindowProc handler = it->Handler;
        return handler(Msg, WParam, LParam);
    }
    const QByteArray path = it->Path;
    const QByteArray run = RuntimeDirectory();
    if (run.isEmpty() || !path.startsWith(run + '/'))
        return std::nullopt;

    const QDeadlineTimer deadline(SendTimeoutMs);
    const std::optional<LRESULT> result = Exchange(path, deadline, Msg, WParam, LParam);
    const auto entry = Windows().find(Window);
    if (entry != Windows().end())
        entry->Hung = !result && deadline.hasExpired();
    return result;
}

// --- Shared memory ----------------------------------------------------------

struct TMappingEntry
{
    int Fd = -1;
    bool Writable = false;
    bool Creator = false;  // unlinks the name when closed
    QByteArray ShmName;
};

QHash<HANDLE, TMappingEntry> &Mappings()
{
    static QHash<HANDLE, TMappingEntry> mappings;
    return mappings;
}

QHash<const void *, std::size_t> &Views()
{
    static QHash<const void *, std::size_t> views;
    return views;
}

// Named objects belong to the session that the windows live in: the runtime
// directory, known by its device and inode. Empty when it is not safe.
QByteArray ShmName(const QByteArray &Name)
{
    const QByteArray run = RuntimeDirectory();
    struct stat st{};
    if (run.isEmpty() || lstat(run.constData(), &st) != 0)
        return QByteArray();
    return "/patch_48136-" + QByteArray::number(geteuid()) + '-' + QByteArray::number(quint64(st.st_dev), 16) + '-' +
           QByteArray::number(quint64(st.st_ino), 16) + '-' + Name.toHex();
}

// An object another user made, or one others may read, is not ours to use.
bool IsPrivateObject(int Fd)
{
    struct stat st{};
    return fstat(Fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

HANDLE AddMapping(int Fd, bool Writable, bool Creator, const QByteArray &ShmName)
{
    const HANDLE handle = NewHandle();
    Mappings().insert(handle, TMappingEntry{Fd, Writable, Creator, ShmName});
    return handle;
}

// Opens an existing object for writing, made exactly Size bytes. One left by
// a process that ended before closing it keeps its name on this system; the
// receiver reads the object as the buffer, so nothing of the old one may stay
// after it.
int OpenExistingForWriting(const QByteArray &ShmName, off_t Size)
{
    const int fd = shm_open(ShmName.constData(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (!IsPrivateObject(fd) || ftruncate(fd, Size) != 0) {
        close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

// --- Windows-1251 -----------------------------------------------------------

// 0x80..0xFF; 0 where the code page has no character (0x98).
const char16_t Cp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0: А..Я, а..я
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

char AnsiChar(char32_t Code)
{
    if (Code < 0x80)
        return char(Code);
    if (Code < 0x10000)
        for (int i = 0; i < 128; ++i)
            if (Cp1251High[i] != 0 && Cp1251High[i] == Code)
                return char(0x80 + i);
    return '?';
}

bool IsBlank(QChar C)
{
    return C == u' ' || C == u'\t';
}

}

HWND FindWindowA(const QByteArray &ClassName, const QByteArray &WindowName)
{
    // Message windows have no title.
    if (!WindowName.isEmpty())
        return 0;
    const QByteArray dir = ClassDirectory(ClassName, false);
    if (dir.isEmpty())
        return 0;
    QList<QByteArray> names;
    if (DIR *d = opendir(dir.constData())) {
        while (const dirent *entry = readdir(d)) {
            struct stat st{};
            const QByteArray name(entry->d_name);
            if (lstat((dir + '/' + name).constData(), &st) == 0 && S_ISSOCK(st.st_mode))
                names.append(name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    for (const QByteArray &name : names) {
        const QByteArray path = dir + '/' + name;
        for (auto it = Windows().cbegin(); it != Windows().cend(); ++it)
            if (it->Own && it->Path == path)
                return it.key();
        QLocalSocket socket;
        socket.connectToServer(QFile::decodeName(path));
        if (socket.waitForConnected(SendTimeoutMs)) {
            socket.abort();
            return HandleForPath(path);
        }
        RemoveIfOwnerGone(path, name);
    }
    return 0;
}

void SetSendTimeout(int Milliseconds)
{
    SendTimeoutMs = Milliseconds;
}

UINT RegisterWindowMessageA(const QByteArray &Name)
{
    if (Name.isEmpty())
        return 0;
    // FNV-1a of the upper-cased name: the same number in every process.
    quint32 hash = 2166136261u;
    for (const char c : FromAnsi(Name).toUpper().toUtf8()) {
        hash ^= quint8(c);
        hash *= 16777619u;
    }
    return 0xC000u + hash % 0x4000u;
}

LRESULT SendMessageA(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    return Deliver(Window, Msg, WParam, LParam).value_or(0);
}

bool SetForegroundWindow(HWND Window)
{
    const auto it = Windows().constFind(Window);
    if (it == Windows().cend())
        return false;
    if (it->Own)
        return true;
    // Its owner is not answering: one wait for it is enough.
    if (it->Hung)
        return false;
    return Deliver(Window, WM_ACTIVATE, 1, 0).has_value();
}

HWND CreateMessageWindow(const QByteArray &ClassName, TWindowProc Handler)
{
    static int serial = 0;
    const QByteArray dir = ClassDirectory(ClassName, true);
    if (dir.isEmpty() || !Handler)
        return 0;
    const QByteArray path = dir + '/' + QByteArray::number(getpid()) + '-' + QByteArray::number(++serial);
    // A socket of this name can only be left by an ended process of the same number.
    unlink(path.constData());
    auto *server = new QLocalServer(QCoreApplication::instance());
    if (!server->listen(QFile::decodeName(path))) {
        delete server;
        return 0;
    }
    const HWND handle = NewHandle();
    Windows().insert(handle, TWindowEntry{path, true, server, std::move(Handler), false});
    QObject::connect(server, &QLocalServer::newConnection, server, [server, handle]() { AcceptConnections(server, handle); });
    return handle;
}

bool DestroyWindow(HWND Window)
{
    const auto it = Windows().find(Window);
    if (it == Windows().end() || !it->Own)
        return false;
    const QPointer<QLocalServer> server = it->Server;
    const QByteArray path = it->Path;
    Windows().erase(it);
    if (server) {
        server->close();
        // Later: a connection of it may be serving a message right now.
        server->deleteLater();
    }
    unlink(path.constData());
    return true;
}

HANDLE CreateFileMappingA(HANDLE File, void *, quint32 Protect, quint32 SizeHigh, quint32 SizeLow, const QByteArray &Name)
{
    const quint64 size = (quint64(SizeHigh) << 32) | SizeLow;
    if (File != INVALID_HANDLE_VALUE || Protect != PAGE_READWRITE || Name.isEmpty() || size == 0 ||
        size > quint64(std::numeric_limits<off_t>::max()))
        return 0;
    const QByteArray name = ShmName(Name);
    if (name.isEmpty())
        return 0;
    // Create, or else open the existing one; again when it went in between.
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = shm_open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // fchmod: a umask may have taken the user's own bits.
            if (fchmod(fd, 0600) != 0 || ftruncate(fd, off_t(size)) != 0) {
                close(fd);
                shm_unlink(name.constData());
                return 0;
            }
            return AddMapping(fd, true, true, name);
        }
        if (errno != EEXIST)
            return 0;
        // An object of ours left by a process that ended without closing it:
        // this handle takes it over, so closing it removes the name at last.
        fd = OpenExistingForWriting(name, off_t(size));
        if (fd >= 0)
            return AddMapping(fd, true, true, name);
        if (errno != ENOENT)
            return 0;
    }
    return 0;
}

HANDLE OpenFileMappingA(quint32 Access, bool, const QByteArray &Name)
{
    const bool write = Access & FILE_MAP_WRITE;
    if (Name.isEmpty() || !(write || (Access & FILE_MAP_READ)))
        return 0;
    const QByteArray name = ShmName(Name);
    if (name.isEmpty())
        return 0;
    const int fd = shm_open(name.constData(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    if (!IsPrivateObject(fd)) {
        close(fd);
        return 0;
    }
    return AddMapping(fd, write, false, name);
}

void *MapViewOfFile(HANDLE Mapping, quint32 Access, quint32 OffsetHigh, quint32 OffsetLow, std::size_t Bytes)
{
    const auto it = Mappings().constFind(Mapping);
    if (it == Mappings().cend())
        return nullptr;
    const bool write = Access & FILE_MAP_WRITE;
    if (!(write || (Access & FILE_MAP_READ)) || (write && !it->Writable))
        return nullptr;
    const quint64 offset = (quint64(OffsetHigh) << 32) | OffsetLow;
    struct stat st{};
    if (offset % quint64(sysconf(_SC_PAGESIZE)) != 0 || fstat(it->Fd, &st) != 0 || offset > quint64(st.st_size))
        return nullptr;
    // Touching memory past the object's end would kill the process: such views are refused.
    const quint64 available = quint64(st.st_size) - offset;
    const quint64 bytes = Bytes == 0 ? available : Bytes;
    if (bytes == 0 || bytes > available)
        return nullptr;
    void *view = mmap(nullptr, std::size_t(bytes), write ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, it->Fd, off_t(offset));
    if (view == MAP_FAILED)
        return nullptr;
    Views().insert(view, std::size_t(bytes));
    return view;
}

bool UnmapViewOfFile(const void *View)
{
    const auto it = Views().find(View);
    if (it == Views().end())
        return false;
    munmap(const_cast<void *>(View), it.value());
    Views().erase(it);
    return true;
}

bool CloseHandle(HANDLE Object)
{
    const auto it = Mappings().find(Object);
    if (it == Mappings().end())
        return false;
    close(it->Fd);
    if (it->Creator)
        shm_unlink(it->ShmName.constData());
    Mappings().erase(it);
    return true;
}

quint32 WinExec(const QByteArray &CmdLine, quint32)
{
    QStringList arguments = SplitCommandLine(FromAnsi(CmdLine));
    if (arguments.isEmpty())
        return 0;
    const QString program = arguments.takeFirst();
    if (program.isEmpty())
        return 2;
    return QProcess::startDetached(program, arguments) ? 33 : 2;
}

QStringList SplitCommandLine(const QString &CmdLine)
{
    QStringList arguments;
    const qsizetype n = CmdLine.size();
    qsizetype i = 0;
    while (i < n && IsBlank(CmdLine[i]))
        ++i;
    if (i == n)
        return arguments;

    // The program name knows no escapes: quotes only group, backslashes are literal.
    QString program;
    for (bool quoted = false; i < n && (quoted || !IsBlank(CmdLine[i])); ++i) {
        if (CmdLine[i] == u'"')
            quoted = !quoted;
        else
            program += CmdLine[i];
    }
    arguments.append(program);

    for (;;) {
        while (i < n && IsBlank(CmdLine[i]))
            ++i;
        if (i == n)
            return arguments;
        QString argument;
        bool quoted = false;
        while (i < n && (quoted || !IsBlank(CmdLine[i]))) {
            const QChar c = CmdLine[i];
            if (c == u'\\') {
                qsizetype count = 0;
                for (; i < n && CmdLine[i] == u'\\'; ++i)
                    ++count;
                if (i < n && CmdLine[i] == u'"') {
                    // 2n backslashes: n, and the quote toggles; 2n+1: n and a literal quote.
                    argument += QString(count / 2, u'\\');
                    if (count % 2 != 0) {
                        argument += u'"';
                        ++i;
                    }
                } else {
                    argument += QString(count, u'\\');
                }
            } else if (c == u'"') {
                if (quoted && i + 1 < n && CmdLine[i + 1] == u'"') {
                    argument += u'"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                argument += c;
                ++i;
            }
        }
        arguments.append(argument);
    }
}

QByteArray ToAnsi(const QString &Text)
{
    QByteArray bytes;
    bytes.reserve(Text.size());
    for (const char32_t code : Text.toUcs4())
        bytes.append(AnsiChar(code));
    return bytes;
}

QString FromAnsi(const QByteArray &Bytes)
{
    QString text;
    text.reserve(Bytes.size());
    for (const char c : Bytes) {
        const quint8 byte = quint8(c);
        if (byte < 0x80)
            text += QChar(byte);
        else
            text += QChar(Cp1251High[byte - 0x80] != 0 ? Cp1251High[byte - 0x80] : char16_t(0xFFFD));
    }
    return text;
}
