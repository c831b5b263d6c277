// What the hand-over to PL/SQL Developer takes from the operating system:
// top-level windows found by class, messages registered by name, a synchronous
// send, named shared memory and program start. All of it is local to the
// user's session: nothing listens on a network, and only processes of the
// same user can find a window or open the shared memory.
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

// A top-level window of ClassName in the user's session (any title; WindowName
// is matched only when not empty), or 0.
HWND FindWindowA(const QByteArray &ClassName, const QByteArray &WindowName = QByteArray());

// The number of the message registered under Name: the same in every process
// of the user, in the range 0xC000 to 0xFFFF.
UINT RegisterWindowMessageA(const QByteArray &Name);

// Sends a message to Window and returns once its handler has returned, with
// the handler's result; 0 when the window is gone.
LRESULT SendMessageA(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam);

// Asks the window's owner to bring it to the front.
bool SetForegroundWindow(HWND Window);

// The receiving side: a window of ClassName served by Handler on this thread
// while the thread runs an event loop. DestroyWindow unregisters it.
using TWindowProc = std::function<LRESULT(UINT Msg, WPARAM WParam, LPARAM LParam)>;
HWND CreateMessageWindow(const QByteArray &ClassName, TWindowProc Handler);
bool DestroyWindow(HWND Window);

// Named shared memory backed by no file of its own (File must be
// INVALID_HANDLE_VALUE), readable and writable by the user only; 0 on failure.
HANDLE CreateFileMappingA(HANDLE File, void *Security, quint32 Protect, quint32 SizeHigh, quint32 SizeLow,
                          const QByteArray &Name);
HANDLE OpenFileMappingA(quint32 Access, bool InheritHandle, const QByteArray &Name);
void *MapViewOfFile(HANDLE Mapping, quint32 Access, quint32 OffsetHigh, quint32 OffsetLow, std::size_t Bytes);
bool UnmapViewOfFile(const void *View);
bool CloseHandle(HANDLE Object);

// Starts the program of CmdLine, split by the Windows command-line rules and
// started without a shell, so nothing in it can run another command. Returns
// a value above 31 when the program started.
quint32 WinExec(const QByteArray &CmdLine, quint32 CmdShow);

// Splits a command line as Windows programs do (quotes, backslashes before quotes).
QStringList SplitCommandLine(const QString &CmdLine);

// Windows-1251, the system's 8-bit code page: characters it lacks become "?".
QByteArray ToAnsi(const QString &Text);
QString FromAnsi(const QByteArray &Bytes);
