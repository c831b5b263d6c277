// The application object and the form base with its modal result.
#pragma once

#include "Controls.h"
#include "SysUtils.h"

#include <QApplication>
#include <QList>
#include <QPointer>

class QEventLoop;

// Modal results.
enum : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

enum class TBorderStyle { bsSizeable, bsSingle, bsDialog };

// Base of every form: a top-level window with a modal result.
class TCustomForm : public QWidget
{
    Q_OBJECT
public:
    explicit TCustomForm(QWidget *Parent = nullptr);
    ~TCustomForm() override;

    int ModalResult() const { return FModalResult; }
    // A non-zero result ends a running modal loop once the current event is handled.
    void SetModalResult(int Value);

    // Shows the form modally and returns its modal result. The close box,
    // Close and the application's request to end leave 2. The caller owns the
    // form and keeps it until this returns: nothing may delete it in the loop.
    int ShowModal();
    bool IsModal() const { return FModalLoop != nullptr; }
    // Modal: modal result 2. Otherwise the window closes (the main form ends the program).
    void Close();

    // The form's focused control, as the last focus-changed notification told it.
    QWidget *ActiveControl() const { return FActiveControl; }

    // Window settings of the design.
    void SetBorderStyle(TBorderStyle Style);
    void SetTopmost(bool Topmost);
    // Fixed border styles keep the window at this size.
    void SetClientSize(int Width, int Height);
    void SetScreenCenter(bool Center) { FScreenCenter = Center; }

    TNotifyEvent OnShow;
    // Keys that reach the form itself (no control of it has the focus).
    TKeyEvent OnKeyDown;

    // Called by the application for a key press aimed at a widget of this form:
    // dialog key, delivery to the widget, dialog character, in that order.
    bool HandleKeyPress(QWidget *Target, QKeyEvent *Event);
    // Called when a widget of this form got the focus.
    void SetFocusedControl(QWidget *Control);

protected:
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    int FModalResult = 0;
    QEventLoop *FModalLoop = nullptr;
    QPointer<QWidget> FActiveControl;
    bool FScreenCenter = false;
    bool FCentered = false;
    bool FFixedSize = false;
    bool FDirectKey = false;
};

using TForm = TCustomForm;

// The application object: title, main form, termination and the error box for
// an exception that escapes an event handler.
class TApplication : public QApplication
{
    Q_OBJECT
public:
    TApplication(int &Argc, char **Argv);
    ~TApplication() override;

    QString Title() const { return FTitle; }
    void SetTitle(const QString &Title);

    // The first form handed here becomes the main form. The application owns
    // (and deletes, in reverse order) every object handed here.
    void CreateForm(QObject *Object);
    TCustomForm *MainForm() const { return FMainForm; }

    // Shows the main form and runs the message loop until the application is terminated.
    void Run();
    // Asks the application to end; also ends every running modal loop at once.
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // For tests that end the application and go on.
    void ClearTerminated() { FTerminated = false; }

    // The error box: the message (with a full stop added when its last
    // character sorts above "."), the title as caption, one OK button.
    void ShowException(const QString &Message);
    // Called in a catch block: shows the exception being handled in the error
    // box. One that is neither Exception nor std::exception goes on up.
    void HandleException();
    // How many exceptions went to the error box so far.
    int HandledExceptions() const { return FHandledExceptions; }

    bool notify(QObject *Receiver, QEvent *Event) override;

    // Delivers an event past the application's own handling.
    bool Deliver(QObject *Receiver, QEvent *Event) { return QApplication::notify(Receiver, Event); }

    void PushModalLoop(QEventLoop *Loop) { FModalLoops.append(Loop); }
    void PopModalLoop(QEventLoop *Loop) { FModalLoops.removeOne(Loop); }

private:
    QString FTitle;
    TCustomForm *FMainForm = nullptr;
    QList<QPointer<QObject>> FOwned;
    QList<QEventLoop *> FModalLoops;
    bool FTerminated = false;
    bool FRunning = false;
    int FHandledExceptions = 0;
};

extern TApplication *Application;

// Runs an event handler for Qt's event dispatch (an event override, a slot).
// An exception from it stops here and goes to the application's error box:
// Qt's own frames are not exception-safe and must never be unwound. Returns
// false after an exception, so the caller skips what the handler's normal end
// would lead to, as an exception would have.
template <class Body>
bool CallHandler(Body &&Handler)
{
    try {
        Handler();
        return true;
    } catch (const std::exception &) {
        if (!Application)
            throw;
        Application->HandleException();
        return false;
    }
}
