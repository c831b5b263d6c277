// The flat push button of the dialogs, its base, and the frame drawing routines.
#pragma once

#include "Controls.h"
#include "Graphics.h"
#include "StdCtrls.h"

#include <QWidget>

// Declares a push button in two layers, plus the routines that draw button and frame borders. The
// base overrides Qt's key, mouse, hover and focus handlers, and offers virtual methods in terms of
// buttons, key codes and coordinates for derived classes to refine. TFlatButton overrides part of
// them, paints itself, and adds the modal result, the default and cancel marks and the dialog key
// handlers. A dialog uses a button by giving it a caption and either a modal result or an OnClick
// handler.
class QKeyEvent;
class QMouseEvent;

// Sides of a rectangle; no routine reads it, every frame has all four.
enum class TSide : quint8 { Left = 1, Top = 2, Right = 4, Bottom = 8 };
using TSides = quint8;
// The four bits of TSide together: 1 + 2 + 4 + 8 = 15.
constexpr TSides AllSides = 0x0F;

TRect DrawFrameLines(TCanvas &Canvas, const TRect &Rect, const QColor &TopLeftColor, const QColor &BottomRightColor,
                     TSides Sides);
TRect DrawFrame3D(TCanvas &Canvas, const TRect &Rect, const QColor &TopLeftColor, const QColor &BottomRightColor,
                  int FrameWidth, TSides Sides);
TRect DrawButtonBorderEx(TCanvas &Canvas, const TRect &Rect, bool Down, TSides Sides);
TRect DrawButtonBorder(TCanvas &Canvas, const TRect &Rect, bool Down);
TRect DrawStyledFrameEx(TCanvas &Canvas, const TRect &Rect, quint8 Style, TSides Sides);
TRect DrawStyledFrame(TCanvas &Canvas, const TRect &Rect, quint8 Style);

// Behaviour of a push button: press tracking, hover, caption drawing.
class TFlatCustomButton : public QWidget, public TDialogMessageHandler
{
    Q_OBJECT
public:
    explicit TFlatCustomButton(QWidget *Parent = nullptr);

    QString Caption() const { return FCaption; }
    // An ampersand in the text marks the accelerator letter, as in the captions of MsgButtonTable.
    void SetCaption(const QString &Caption);
    // Free for the owner of the button. The message box keeps the button's hot key here and
    // compares it with the key pressed.
    int Tag = 0;

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    // The Ok and details buttons of the memo and error dialogs work through this handler and leave
    // their modal result at 0.
    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    // The message box copies its form's own handler here, so that its hot keys work while a button
    // has the focus.
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;

    bool Tracking() const { return FTracking; }
    bool MouseInControl() const { return FMouseInControl; }
    bool Down() const { return FDown; }

    virtual void PerformClick();
    virtual void DrawCaption(TCanvas &Canvas, const TRect &Rect, unsigned Flags);
    virtual void FocusStateChanged();
    virtual void PressStateChanged();
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void Click();
    virtual void MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    virtual void MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    virtual void MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    // Fire OnKeyDown and OnKeyUp; Key is a virtual-key code.
    virtual void KeyDown(quint16 &Key, Qt::KeyboardModifiers Shift);
    // The key code is passed by reference, so an override can change it for its caller.
    virtual void KeyUp(quint16 &Key, Qt::KeyboardModifiers Shift);

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void keyReleaseEvent(QKeyEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
    void changeEvent(QEvent *Event) override;

    bool FTracking = false;
    bool FMouseInControl = false;
    bool FDown = false;

private:
    void NameChanged(const QString &Name);

    QString FCaption;
    // The name before the last change: a caption that still shows it follows the name.
    QString FName;
};

// The dialog push button.
class TFlatButton : public TFlatCustomButton
{
    Q_OBJECT
public:
    explicit TFlatButton(QWidget *Parent = nullptr);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool Value) { FCancel = Value; }
    bool Default() const { return FDefault; }
    void SetDefault(bool Value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    // The background: the parent's colour while ParentColor holds (the
    // default), else the colour set; setting a colour clears ParentColor.
    QColor Color() const;
    void SetColor(const QColor &Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int Value) { FModalResult = Value; }

    bool Active() const { return FActive; }
    bool Clicking() const { return FClicking; }
    bool SpacePressed() const { return FSpacePressed; }

    void PerformClick() override;
    // The message box calls this directly when a hot key matches.
    void Click() override;
    void PressStateChanged() override;
    void MouseEnter() override;
    void MouseLeave() override;
    virtual void PaintCaption(TCanvas &Canvas);
    virtual void GetCaptionRect(TRect &Rect);
    void KeyDown(quint16 &Key, Qt::KeyboardModifiers Shift) override;
    void KeyUp(quint16 &Key, Qt::KeyboardModifiers Shift) override;

    bool CMDialogKey(quint16 Key, Qt::KeyboardModifiers Shift) override;
    bool CMDialogChar(QChar Char, Qt::KeyboardModifiers Shift) override;
    bool CMFocusChanged(QWidget *Focused) override;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void showEvent(QShowEvent *Event) override;

private:
    bool FActive = false;
    TAlignment FAlignment = TAlignment::taCenter;
    bool FCancel = false;
    bool FClicking = false;
    bool FDefault = false;
    bool FFlat = false;
    // Invalid: clWindow.
    QColor FColor;
    bool FParentColor = true;
    bool FSpacePressed = false;
    bool FWindowCreated = false;
    int FModalResult = 0;
};
