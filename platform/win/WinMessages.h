// Top-level windows found by class, messages registered by name and a
// synchronous send, between processes of the user's session. Windows live as
// local sockets in the user's runtime directory; only processes of the same
// user can find or reach them. Used on the application's main thread.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <functional>

using HWND = quintptr;
using UINT = quint32;
using WPARAM = quintptr;
using LPARAM = qintptr;
using LRESULT = qintptr;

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
// seconds unless set otherwise (tests use a short time). Returns the one before.
int SetSendTimeout(int Milliseconds);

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
