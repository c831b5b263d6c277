// What the hand-over to PL/SQL Developer takes from the operating system:
// top-level windows found by class, messages registered by name, a synchronous
// send, named shared memory and program start. All of it is local to the
// user's session: nothing listens on a network, and only processes of the
// same user can find a window or open the shared memory. Windows live as
// local sockets in a runtime directory of the user ($XDG_RUNTIME_DIR/patch_48136,
// else /tmp/patch_48136-<uid>); when another user could reach that directory
// nothing is found or created there. Used on the application's main thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstddef>
#include <functional>

using HWND = quintptr;
using UINT = quint32;
using WPARAM = quintptr;
using LPARAM = qintptr;
using LRESULT = qintptr;
using HANDLE = quintptr;

inline constexpr HANDLE INVALID_HANDLE_VALUE = HANDLE(-1);
inline constexpr quint32 PAGE_READWRITE = 0x04;
inline constexpr quint32 FILE_MAP_WRITE = 0x02;
inline constexpr quint32 FILE_MAP_READ = 0x04;
inline constexpr quint32 SW_SHOW = 5;
inline constexpr UINT WM_ACTIVATE = 0x0006;

// A top-level window of ClassName in the user's session, or 0. Class names
// compare without regard to case. Message windows have no title, so a
// non-empty WindowName finds none. Sockets left by ended processes are skipped.
HWND FindWindowA(const QByteArray &ClassName, const QByteArray &WindowName = QByteArray());

// The number of the message registered under Name: the same in every process
// of the user, in the range 0xC000 to 0xFFFF.
UINT RegisterWindowMessageA(const QByteArray &Name);

// Sends a message to Window and returns once its handler has returned, with
// the handler's result; 0 when the window is gone or gives no answer within
// the send time-out. A window of this process has its handler called directly.
LRESULT SendMessageA(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam);

// How long a send, and a window lookup, waits for the other process: 30
// seconds unless set otherwise (tests use a short time).
void SetSendTimeout(int Milliseconds);

// Asks the window's owner to bring it to the front: another process's window
// gets WM_ACTIVATE with WParam 1 and LParam 0, for its handler to act on. True
// when the window exists (for another process's: when it answered). A window
// whose last message went unanswered until the time-out is not asked again:
// false at once.
bool SetForegroundWindow(HWND Window);

// The receiving side: a window of ClassName served by Handler on this thread
// while the thread runs an event loop; 0 when it cannot be created.
// DestroyWindow unregisters it (false for a window of another process).
using TWindowProc = std::function<LRESULT(UINT Msg, WPARAM WParam, LPARAM LParam)>;
HWND CreateMessageWindow(const QByteArray &ClassName, TWindowProc Handler);
bool DestroyWindow(HWND Window);

// Named shared memory backed by no file of its own (File must be
// INVALID_HANDLE_VALUE, Protect PAGE_READWRITE), readable and writable by the
// user only; 0 on failure. Names belong to the runtime directory, as windows
// do: none without a safe one. Creating an existing object opens it (one left
// by an ended process is made exactly the size asked for). The object
// keeps its name until the handle that created it is closed. Objects of
// another user, or that others may reach, are never opened. A view is the
// requested bytes (0: up to the object's end); views past the end are refused.
HANDLE CreateFileMappingA(HANDLE File, void *Security, quint32 Protect, quint32 SizeHigh, quint32 SizeLow,
                          const QByteArray &Name);
HANDLE OpenFileMappingA(quint32 Access, bool InheritHandle, const QByteArray &Name);
void *MapViewOfFile(HANDLE Mapping, quint32 Access, quint32 OffsetHigh, quint32 OffsetLow, std::size_t Bytes);
bool UnmapViewOfFile(const void *View);
bool CloseHandle(HANDLE Object);

// Starts the program of CmdLine, split by the Windows command-line rules and
// started without a shell, so nothing in it can run another command. CmdLine
// is Windows-1251 text. Returns 33 when the program started, 2 when it was not
// found or could not start, 0 for an empty command line. CmdShow is not used.
quint32 WinExec(const QByteArray &CmdLine, quint32 CmdShow);

// Splits a command line as Windows programs do. Blanks (space, tab) separate
// words. In the program name (the first word) quotes only group and
// backslashes are literal. In the arguments "..." groups, "" inside it is a
// quote; 2n backslashes before a quote give n and the quote groups, 2n+1 give
// n and a literal quote; other backslashes are literal.
QStringList SplitCommandLine(const QString &CmdLine);

// Windows-1251, the system's 8-bit code page: characters it lacks become "?";
// the one byte it leaves undefined (0x98) reads as U+FFFD.
QByteArray ToAnsi(const QString &Text);
QString FromAnsi(const QByteArray &Bytes);
