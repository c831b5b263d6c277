// What controls rely on of the VCL: events, the form-level notifications handed
// from a form to its controls, accelerators and virtual-key codes.
#pragma once

#include <QWidget>
#include <functional>

class QKeyEvent;
class TCustomForm;

using TNotifyEvent = std::function<void(QObject *Sender)>;
// Key is a Windows virtual-key code; a handler may change it.
using TKeyEvent = std::function<void(QObject *Sender, quint16 &Key, Qt::KeyboardModifiers Shift)>;
using TMouseEvent = std::function<void(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(QObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;

// Virtual-key codes the system names.
enum : quint16 {
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
};

// The form-level notifications (dialog key, dialog character, focus changed).
// A form hands each one to its child controls in child order until one of
// them answers true; a control that is no handler hands it to its own children.
class TDialogMessageHandler
{
public:
    virtual ~TDialogMessageHandler() = default;
    // Key is VK_RETURN or VK_ESCAPE.
    virtual bool CMDialogKey(quint16 Key, Qt::KeyboardModifiers Shift)
    {
        Q_UNUSED(Key);
        Q_UNUSED(Shift);
        return false;
    }
    virtual bool CMDialogChar(QChar Char, Qt::KeyboardModifiers Shift)
    {
        Q_UNUSED(Char);
        Q_UNUSED(Shift);
        return false;
    }
    // Focused is the form's newly focused control, nullptr for none.
    virtual bool CMFocusChanged(QWidget *Focused)
    {
        Q_UNUSED(Focused);
        return false;
    }
};

// The form at the top of Control's parent chain; nullptr when that is no form.
TCustomForm *GetParentForm(const QWidget *Control);

// VCL's CanFocus: on a form, and neither it nor any parent below the form
// hidden or disabled.
bool CanFocus(const QWidget *Control);

// True when Char is the accelerator of Caption: the character after a single
// "&". Case is ignored for the Latin letters a to z only.
bool IsAccel(QChar Char, const QString &Caption);

// The virtual-key code of a key event: by the physical key where the platform
// reports it (X11 key codes), else by Qt's key code. A Cyrillic letter without
// a physical key maps to the key that types it on the Ukrainian layout.
quint16 VirtualKeyOf(const QKeyEvent *Event);

// Hands a notification to Parent's children in child order (see above).
bool BroadcastDialogKey(QWidget *Parent, quint16 Key, Qt::KeyboardModifiers Shift);
bool BroadcastDialogChar(QWidget *Parent, QChar Char, Qt::KeyboardModifiers Shift);
void BroadcastFocusChanged(QWidget *Parent, QWidget *Focused);
