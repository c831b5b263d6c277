// Windows and messages between processes of the user's session, over local sockets.
#include "WinMessages.h"

#include "Forms.h"
#include "WinCodePage.h"
#include "WinSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <optional>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

int SendTimeoutMs = 30000;
// A request is Msg (32 bits), WParam and LParam (64 bits each); a reply the LRESULT (64 bits).
constexpr qsizetype RequestSize = 4 + 8 + 8;
constexpr qsizetype ReplySize = 8;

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
    return getsockopt(int(Socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == geteuid();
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
        char request[RequestSize];
        if (socket->read(request, RequestSize) != RequestSize)
            return;
        const auto it = Windows().constFind(Window);
        if (it == Windows().cend()) {
            socket->abort();
            return;
        }
        // A copy: the handler may destroy its own window.
        const TWindowProc handler = it->Handler;
        LRESULT result = 0;
        try {
            result = handler(qFromLittleEndian<quint32>(request), WPARAM(qFromLittleEndian<quint64>(request + 4)),
                             LPARAM(qFromLittleEndian<qint64>(request + 12)));
        } catch (...) {
            // The sender must not wait out its time-out; the application reports the failure.
            if (socket) {
                socket->write(Reply(0));
                socket->flush();
            }
            // Reported here: the socket's signal is Qt's frame and must not be unwound.
            if (!Application)
                throw;
            Application->HandleException();
            return;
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
std::optional<LRESULT> Exchange(const QByteArray &Path, const QDeadlineTimer &Deadline, UINT Msg, WPARAM WParam,
                                LPARAM LParam)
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
            struct stat st
            {
            };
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

int SetSendTimeout(int Milliseconds)
{
    return std::exchange(SendTimeoutMs, Milliseconds);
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
    QObject::connect(server, &QLocalServer::newConnection, server,
                     [server, handle]() { AcceptConnections(server, handle); });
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
