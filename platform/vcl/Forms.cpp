// The application object and the form base.
#include "Forms.h"

#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>

// Runs the application's main loop, its forms and their nested modal loops. TApplication::notify
// routes a key press inside a form to that form, which offers Enter and Esc to its controls,
// delivers the key, and then offers the typed character as an accelerator. Modal loops are
// registered with the application so that Terminate can end them all. Exceptions that reach notify
// are shown in a message box and counted, and the form reads that count. This pointer is set by
// the TApplication constructor, which must run before a form is shown modally or handles keys.
TApplication *Application = nullptr;

namespace {

// Multi-line edits take Enter and Esc themselves (no dialog key then).
bool WantsAllKeys(const QWidget *Widget)
{
    return qobject_cast<const QPlainTextEdit *>(Widget) || qobject_cast<const QTextEdit *>(Widget);
}

// Controls that take typed characters (no dialog character then, unless Alt is held).
bool WantsChars(const QWidget *Widget)
{
    if (qobject_cast<const QLineEdit *>(Widget) || qobject_cast<const QAbstractSpinBox *>(Widget) || WantsAllKeys(Widget))
        return true;
    const auto *combo = qobject_cast<const QComboBox *>(Widget);
    // A combo box that is not editable takes no text, so plain letters typed there can still act
    // as accelerators.
    return combo && combo->isEditable();
}

// Leaves out the keypad modifier, so Enter on the keypad looks the same as the main Enter key.
constexpr Qt::KeyboardModifiers ShiftStateMask = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier
                                                 | Qt::MetaModifier;

}  // namespace

TCustomForm::TCustomForm(QWidget *Parent) : QWidget(Parent, Qt::Window)
{
    setAutoFillBackground(true);
}

TCustomForm::~TCustomForm()
{
    // The caller of ShowModal owns the form and frees it after the loop; a form
    // freed inside its own loop would be freed twice, so stop here instead.
    if (FModalLoop)
        qFatal("TCustomForm: a form was deleted during its own modal loop");
}

// 0 means no answer yet and leaves a modal loop running. Outside a loop the value is only stored.
void TCustomForm::SetModalResult(int Value)
{
    FModalResult = Value;
    if (Value != 0 && FModalLoop)
        FModalLoop->exit();
}

int TCustomForm::ShowModal()
{
    if (FModalLoop || isVisible())
        throw EInvalidOperation(QStringLiteral("Cannot make a visible window modal"));
    FModalResult = 0;
    setWindowModality(Qt::ApplicationModal);
    show();
    activateWindow();

    QEventLoop loop;
    FModalLoop = &loop;
    Application->PushModalLoop(&loop);
    // Both checks come before exec because OnShow runs inside show(), when this loop is not yet
    // registered: a result set or a Terminate called there could not exit it. Termination wins
    // over a result already chosen.
    for (;;) {
        if (Application->Terminated()) {
            FModalResult = mrCancel;
            break;
        }
        if (FModalResult != 0)
            break;
        loop.exec(QEventLoop::DialogExec);
    }
    Application->PopModalLoop(&loop);
    FModalLoop = nullptr;
    // Qt applies a change of modality only to a hidden window, so hide comes first.
    hide();
    setWindowModality(Qt::NonModal);
    return FModalResult;
}

void TCustomForm::Close()
{
    if (FModalLoop)
        SetModalResult(mrCancel);
    else
        close();
}

void TCustomForm::SetBorderStyle(TBorderStyle Style)
{
    Qt::WindowFlags flags = Qt::Window;
    if (Style != TBorderStyle::bsSizeable)
        flags = (Style == TBorderStyle::bsDialog ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // setWindowFlags replaces every flag, so the one set by SetTopmost is carried over. Changing
    // flags also hides a visible window, which then needs another show().
    flags |= windowFlags() & Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    FFixedSize = Style != TBorderStyle::bsSizeable;
}

void TCustomForm::SetTopmost(bool Topmost)
{
    setWindowFlag(Qt::WindowStaysOnTopHint, Topmost);
}

void TCustomForm::SetClientSize(int Width, int Height)
{
    if (FFixedSize)
        setFixedSize(Width, Height);
    else
        resize(Width, Height);
}

// Target is the widget the key was sent to. A dialog key taken by a control never reaches Target.
bool TCustomForm::HandleKeyPress(QWidget *Target, QKeyEvent *Event)
{
    const Qt::KeyboardModifiers shift = Event->modifiers() & ShiftStateMask;
    const int key = Event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) && !WantsAllKeys(Target)) {
        if (BroadcastDialogKey(this, key == Qt::Key_Escape ? VK_ESCAPE : VK_RETURN, shift)) {
            Event->accept();
            return true;
        }
    }

    // Handlers run during delivery may delete the form or the target; once self is null, no member
    // may be touched.
    QPointer<TCustomForm> self(this);
    QPointer<QWidget> target(Target);
    // Lets keyPressEvent tell a key sent to the form itself from one a child ignored and Qt passed
    // up.
    FDirectKey = Target == this;
    const int handledBefore = Application->HandledExceptions();
    const bool delivered = Application->Deliver(Target, Event);
    if (!self)
        return delivered;
    FDirectKey = false;
    // A key-down handler that raised ends the key there, character included.
    if (Application->HandledExceptions() != handledBefore)
        return delivered;

    // The character comes after the key-down, as long as the key-down did not end the modal loop.
    // Ctrl without Alt makes a control character, never a letter, whatever
    // text the layout gives (Qt keeps the Cyrillic letter).
    const QString text = Event->text();
    const bool controlChar = (shift & Qt::ControlModifier) && !(shift & Qt::AltModifier);
    // Alt+S in a line edit is offered as an accelerator, while a plain S there stays text.
    // Ctrl+Alt together still count as typing, as AltGr may arrive that way.
    if (target && !controlChar && text.size() == 1 && text[0].isPrint() && ((shift & Qt::AltModifier) || !WantsChars(target))
        && !(FModalLoop && FModalResult != 0))
        BroadcastDialogChar(this, text[0], shift);
    return delivered;
}

void TCustomForm::SetFocusedControl(QWidget *Control)
{
    if (FActiveControl == Control)
        return;
    // Stored before the broadcast, so a handler that moves the focus again is compared with the
    // new control.
    FActiveControl = Control;
    BroadcastFocusChanged(this, Control);
}

void TCustomForm::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    // Spontaneous events come from the window system, for example on restoring a minimized window,
    // and must not run OnShow again.
    if (Event->spontaneous())
        return;
    if (FFixedSize)
        setFixedSize(size());
    // Centred on the first show only, so a form shown again stays where the user moved it.
    if (FScreenCenter && !FCentered) {
        FCentered = true;
        if (const QScreen *s = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(s->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    if (OnShow)
        CallHandler([this] { OnShow(this); });
}

void TCustomForm::closeEvent(QCloseEvent *Event)
{
    if (FModalLoop) {
        // The form stays up until ShowModal leaves its loop and hides it.
        Event->ignore();
        SetModalResult(mrCancel);
        return;
    }
    Event->accept();
    if (Application && Application->MainForm() == this)
        Application->Terminate();
}

void TCustomForm::keyPressEvent(QKeyEvent *Event)
{
    if (FDirectKey && OnKeyDown) {
        // A handler's change to the key ends in this local variable.
        quint16 key = VirtualKeyOf(Event);
        CallHandler([&] { OnKeyDown(this, key, Event->modifiers() & ShiftStateMask); });
        return;
    }
    QWidget::keyPressEvent(Event);
}

TApplication::TApplication(int &Argc, char **Argv) : QApplication(Argc, Argv)
{
    Application = this;
    // The program ends through Terminate, so hiding the last visible form does not quit it.
    setQuitOnLastWindowClosed(false);
    FTitle = Argc > 0 ? QFileInfo(QString::fromLocal8Bit(Argv[0])).completeBaseName() : QString();
}

TApplication::~TApplication()
{
    // Deleted in reverse order of creation, while Application is still set for their destructors.
    for (auto it = FOwned.rbegin(); it != FOwned.rend(); ++it)
        delete it->data();
    Application = nullptr;
}

void TApplication::SetTitle(const QString &Title)
{
    FTitle = Title;
}

void TApplication::CreateForm(QObject *Object)
{
    FOwned.append(Object);
    // The first form handed over becomes the main form; other objects are owned but never take
    // that place.
    if (!FMainForm)
        FMainForm = qobject_cast<TCustomForm *>(Object);
}

void TApplication::Run()
{
    if (FMainForm && !FTerminated)
        FMainForm->show();
    // OnShow of the main form may have called Terminate before exec began, when there was no main
    // loop to exit.
    if (FTerminated)
        return;
    FRunning = true;
    exec();
    FRunning = false;
}

void TApplication::Terminate()
{
    // Set before the loops exit, so each ShowModal finds it when its exec returns.
    FTerminated = true;
    for (QEventLoop *loop : std::as_const(FModalLoops))
        loop->exit();
    if (FRunning)
        QCoreApplication::exit(0);
}

void TApplication::ShowException(const QString &Message)
{
    QString text = Message;
    // Letters and digits sort after '.', so "Not found" gains a full stop, while text ending in
    // '.', '!' or ')' is left alone.
    if (!text.isEmpty() && text.back() > u'.')
        text += u'.';
    QMessageBox box(QMessageBox::Critical, FTitle, text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ApplicationErrorBox"));
    box.exec();
}

bool TApplication::notify(QObject *Receiver, QEvent *Event)
{
    try {
        if (Receiver->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(Receiver);
            if (Event->type() == QEvent::KeyPress) {
                if (auto *form = qobject_cast<TCustomForm *>(widget->window()))
                    return form->HandleKeyPress(widget, static_cast<QKeyEvent *>(Event));
            } else if (Event->type() == QEvent::FocusIn) {
                QPointer<QWidget> focused(widget);
                const bool result = QApplication::notify(Receiver, Event);
                // Reported after delivery, and only if the widget survived its own focus handling.
                if (focused)
                    if (auto *form = qobject_cast<TCustomForm *>(focused->window()))
                        form->SetFocusedControl(focused);
                return result;
            }
        }
        return QApplication::notify(Receiver, Event);
    } catch (const std::exception &) {
        // The last net: handlers run through CallHandler stop their exceptions earlier.
        HandleException();
    }
    return false;
}

void TApplication::HandleException()
{
    ++FHandledExceptions;
    try {
        // Rethrows the current exception to sort it by type, so this may be called only from
        // within a catch block; with none active, throw ends the program.
        throw;
    } catch (const Exception &e) {
        ShowException(e.Message());
    } catch (const std::exception &e) {
        ShowException(QString::fromUtf8(e.what()));
    }
}
