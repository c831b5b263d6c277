// The flat push button of the dialogs, its base, and the frame drawing routines.
#include "FltButtons.h"

#include "Forms.h"
#include "SysUtils.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

// Colours of the 2-pixel button border, by the pressed state.
struct TBorderColors
{
    // DrawButtonBorderEx draws the outer pair on the edge and the inner pair one pixel further in.
    TSysColor OuterTopLeft, OuterBottomRight, InnerTopLeft, InnerBottomRight;
};

// Indexed by Down: 0 is the raised look, 1 the pressed one. In the pressed row the two colours of
// each ring are equal, so each ring is of one plain colour.
constexpr TBorderColors ButtonBorderColors[2] = {
    {TSysColor::clBtnHighlight, TSysColor::cl3DDkShadow, TSysColor::cl3DLight, TSysColor::clBtnShadow},
    {TSysColor::clBtnText, TSysColor::clBtnText, TSysColor::clBtnShadow, TSysColor::clBtnShadow},
};

unsigned AlignmentTextFlags(TAlignment Alignment)
{
    switch (Alignment) {
    case TAlignment::taLeftJustify: return DT_LEFT;
    case TAlignment::taRightJustify: return DT_RIGHT;
    case TAlignment::taCenter: return DT_CENTER;
    }
    // Reached only by a value that is none of the enumerators. Without a default label the
    // compiler can warn when a new enumerator is not handled above.
    return DT_CENTER;
}

// The caption buffer holds 255 characters; a longer caption is drawn cut.
constexpr int CaptionCapacity = 255;

}  // namespace

// ---- Frame drawing routines ----

TRect DrawFrameLines(TCanvas &Canvas, const TRect &Rect, const QColor &TopLeftColor, const QColor &BottomRightColor,
                     TSides Sides)
{
    Q_UNUSED(Sides);
    const int L = Rect.Left, T = Rect.Top, R = Rect.Right, B = Rect.Bottom;
    Canvas.PenColor = TopLeftColor;
    Canvas.MoveTo(L, T);
    Canvas.LineTo(L, B);
    Canvas.MoveTo(L, T);
    Canvas.LineTo(R, T);
    // Drawn last, so the top-right and bottom-left corners take this colour.
    Canvas.PenColor = BottomRightColor;
    Canvas.MoveTo(R - 1, T);
    Canvas.LineTo(R - 1, B);
    Canvas.MoveTo(L, B - 1);
    Canvas.LineTo(R, B - 1);
    return {L + 1, T + 1, R - 1, B - 1};
}

TRect DrawFrame3D(TCanvas &Canvas, const TRect &Rect, const QColor &TopLeftColor, const QColor &BottomRightColor,
                  int FrameWidth, TSides Sides)
{
    Canvas.PenWidth = 1;
    TRect Result = Rect;
    for (int I = 0; I < FrameWidth; ++I)
        Result = DrawFrameLines(Canvas, Result, TopLeftColor, BottomRightColor, Sides);
    return Result;
}

TRect DrawButtonBorderEx(TCanvas &Canvas, const TRect &Rect, bool Down, TSides Sides)
{
    const TBorderColors &Colors = ButtonBorderColors[Down ? 1 : 0];
    const TRect Inner = DrawFrame3D(Canvas, Rect, Canvas.Sys(Colors.OuterTopLeft), Canvas.Sys(Colors.OuterBottomRight), 1,
                                    Sides);
    return DrawFrame3D(Canvas, Inner, Canvas.Sys(Colors.InnerTopLeft), Canvas.Sys(Colors.InnerBottomRight), 1, Sides);
}

TRect DrawButtonBorder(TCanvas &Canvas, const TRect &Rect, bool Down)
{
    return DrawButtonBorderEx(Canvas, Rect, Down, AllSides);
}

TRect DrawStyledFrameEx(TCanvas &Canvas, const TRect &Rect, quint8 Style, TSides Sides)
{
    Q_UNUSED(Sides);
    if (Style == 1 || Style == 8 || Style == 9)
        return DrawFrameLines(Canvas, Rect, Canvas.Sys(TSysColor::clBtnHighlight), Canvas.Sys(TSysColor::clBtnShadow),
                              AllSides);
    return Rect;
}

TRect DrawStyledFrame(TCanvas &Canvas, const TRect &Rect, quint8 Style)
{
    return DrawStyledFrameEx(Canvas, Rect, Style, AllSides);
}

// ---- TFlatCustomButton ----

TFlatCustomButton::TFlatCustomButton(QWidget *Parent) : QWidget(Parent)
{
    resize(115, 17);
    // A Tab stop; a click focuses it only through MouseDown (a left press, after OnMouseDown).
    setFocusPolicy(Qt::TabFocus);
    // Moves without a press reach OnMouseMove too.
    setMouseTracking(true);
    connect(this, &QObject::objectNameChanged, this, &TFlatCustomButton::NameChanged);
}

// The caption follows the object name for as long as the two are equal. A button renamed from "a"
// to "b" while its caption is "a" then shows "b", but a caption "Save" stays. FName must be
// updated last, because the test needs the old name.
void TFlatCustomButton::NameChanged(const QString &Name)
{
    if (FCaption == FName)
        SetCaption(Name);
    FName = Name;
}

void TFlatCustomButton::SetCaption(const QString &Caption)
{
    if (Caption == FCaption)
        return;
    FCaption = Caption;
    repaint();
}

// A derived class has to override this: MouseUp calls it when a tracked press is released inside
// the button.
void TFlatCustomButton::PerformClick()
{
    throw EAbstractError();
}

void TFlatCustomButton::DrawCaption(TCanvas &Canvas, const TRect &Rect, unsigned Flags)
{
    const QString Text = FCaption.left(CaptionCapacity);
    Canvas.Painter().setBackgroundMode(Qt::TransparentMode);
    Canvas.Font = font();

    // Measuring changes the rectangle it is given, so it works on a copy and Rect keeps the full
    // area for the centring.
    TRect Work = Rect;
    Canvas.DrawText(Text, Work, DT_CALCRECT | DT_EXPANDTABS | DT_WORDBREAK | DT_VCENTER | DT_CENTER);
    // Word-wrapped text ignores DT_VCENTER, so the centring comes from this offset
    // (truncated toward zero: a taller text sticks out on both sides).
    const int Offset = (Rect.Bottom - Work.Bottom) / 2;
    // With Rect from 5 to 20 and text measured to end at 18, Offset is 1 and the text is drawn
    // from 6 to 19. Text that ends at 25 gives -2, so it is drawn from 3 to 22.
    TRect Draw{Rect.Left, Rect.Top + Offset, Rect.Right, Rect.Bottom - Offset};

    if (isEnabled()) {
        Canvas.FontColor = SysColor(palette(), TSysColor::clWindowText);
        Canvas.DrawText(Text, Draw, Flags);
    } else {
        // Disabled text looks engraved: a light copy one pixel down and to the right, then the
        // grey text at its true place. The grey must come second, or the light copy would cover
        // it.
        Canvas.FontColor = Canvas.Sys(TSysColor::clBtnHighlight);
        OffsetRect(Draw, 1, 1);
        Canvas.DrawText(Text, Draw, Flags);
        Canvas.FontColor = Canvas.Sys(TSysColor::clGrayText);
        OffsetRect(Draw, -1, -1);
        Canvas.DrawText(Text, Draw, Flags);
    }
}

void TFlatCustomButton::FocusStateChanged()
{
    repaint();
}

// Called when FDown may have changed. It does nothing at this level; TFlatButton overrides it to
// schedule a repaint.
void TFlatCustomButton::PressStateChanged()
{
}

void TFlatCustomButton::MouseEnter()
{
    FMouseInControl = true;
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TFlatCustomButton::MouseLeave()
{
    FMouseInControl = false;
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TFlatCustomButton::Click()
{
    if (OnClick)
        OnClick(this);
}

void TFlatCustomButton::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
    // Tested after the handler has run, so an OnMouseDown that disables the button also stops the
    // press.
    if (Button != Qt::LeftButton || !isEnabled())
        return;
    setFocus(Qt::MouseFocusReason);
    FDown = true;
    PressStateChanged();
    // FTracking says that a left press began here and is not yet released; FDown says whether the
    // button is to look pressed at the moment. MouseMove and MouseUp act on the press only while
    // FTracking is set.
    FTracking = true;
}

void TFlatCustomButton::MouseMove(Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
    if (!FTracking)
        return;
    // Dragging the held pointer off the button raises it and dragging it back presses it again.
    // The state hook runs only when the pointer crosses the edge, not on each move.
    const bool Inside = PtInRect(TRect{0, 0, width(), height()}, QPoint(X, Y));
    if (Inside != FDown) {
        FDown = Inside;
        PressStateChanged();
    }
}

void TFlatCustomButton::MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
    if (!FTracking)
        return;
    // Both flags are cleared before the click, so code in OnClick that opens a dialog does not run
    // with the press still in progress.
    FTracking = false;
    FDown = false;
    // A release outside the button cancels the click.
    if (PtInRect(TRect{0, 0, width(), height()}, QPoint(X, Y))) {
        // The click code may delete the button. Self is then null, and the method must leave
        // without touching a member.
        QPointer<TFlatCustomButton> Self(this);
        PerformClick();
        if (!Self)
            return;
    }
    PressStateChanged();
}

void TFlatCustomButton::KeyDown(quint16 &Key, Qt::KeyboardModifiers Shift)
{
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
}

void TFlatCustomButton::KeyUp(quint16 &Key, Qt::KeyboardModifiers Shift)
{
    if (OnKeyUp)
        OnKeyUp(this, Key, Shift);
}

void TFlatCustomButton::keyPressEvent(QKeyEvent *Event)
{
    quint16 Key = VirtualKeyOf(Event);
    CallHandler([&] { KeyDown(Key, Event->modifiers()); });
}

void TFlatCustomButton::keyReleaseEvent(QKeyEvent *Event)
{
    // A held key repeats its key-down only; its key-up comes once, at the real release.
    if (Event->isAutoRepeat())
        return;
    quint16 Key = VirtualKeyOf(Event);
    CallHandler([&] { KeyUp(Key, Event->modifiers()); });
}

void TFlatCustomButton::mousePressEvent(QMouseEvent *Event)
{
    const QPoint P = Event->position().toPoint();
    CallHandler([&] { MouseDown(Event->button(), Event->modifiers(), P.x(), P.y()); });
}

void TFlatCustomButton::mouseDoubleClickEvent(QMouseEvent *Event)
{
    // The second press of a double click is a press like any other.
    const QPoint P = Event->position().toPoint();
    CallHandler([&] { MouseDown(Event->button(), Event->modifiers(), P.x(), P.y()); });
}

void TFlatCustomButton::mouseMoveEvent(QMouseEvent *Event)
{
    const QPoint P = Event->position().toPoint();
    CallHandler([&] {
        QPointer<TFlatCustomButton> Self(this);
        MouseMove(Event->modifiers(), P.x(), P.y());
        // Qt sends no enter or leave while a held button grabs the mouse; the
        // control that holds the capture is told each time the pointer crosses its edge.
        if (Self && Event->buttons() != Qt::NoButton) {
            const bool Inside = rect().contains(P);
            if (Inside && !FMouseInControl)
                MouseEnter();
            else if (!Inside && FMouseInControl)
                MouseLeave();
        }
    });
}

void TFlatCustomButton::mouseReleaseEvent(QMouseEvent *Event)
{
    const QPoint P = Event->position().toPoint();
    CallHandler([&] { MouseUp(Event->button(), Event->modifiers(), P.x(), P.y()); });
}

// Only changes are told: a crossing during a press was told already.
void TFlatCustomButton::enterEvent(QEnterEvent *Event)
{
    QWidget::enterEvent(Event);
    if (!FMouseInControl)
        CallHandler([this] { MouseEnter(); });
}

void TFlatCustomButton::leaveEvent(QEvent *Event)
{
    QWidget::leaveEvent(Event);
    if (FMouseInControl)
        CallHandler([this] { MouseLeave(); });
}

void TFlatCustomButton::focusInEvent(QFocusEvent *Event)
{
    QWidget::focusInEvent(Event);
    FocusStateChanged();
}

void TFlatCustomButton::focusOutEvent(QFocusEvent *Event)
{
    QWidget::focusOutEvent(Event);
    FocusStateChanged();
}

void TFlatCustomButton::changeEvent(QEvent *Event)
{
    QWidget::changeEvent(Event);
    // The caption is drawn differently when disabled, so the change has to be painted.
    if (Event->type() == QEvent::EnabledChange)
        update();
}

// ---- TFlatButton ----

TFlatButton::TFlatButton(QWidget *Parent) : TFlatCustomButton(Parent)
{
    resize(75, 25);
    FAlignment = TAlignment::taCenter;
    SetFlat(true);
}

void TFlatButton::SetAlignment(TAlignment Value)
{
    if (Value == FAlignment)
        return;
    FAlignment = Value;
    update();
}

void TFlatButton::SetFlat(bool Value)
{
    if (Value == FFlat)
        return;
    FFlat = Value;
    update();
}

QColor TFlatButton::Color() const
{
    if (FParentColor && parentWidget())
        return parentWidget()->palette().color(parentWidget()->backgroundRole());
    return FColor.isValid() ? FColor : SysColor(palette(), TSysColor::clWindow);
}

void TFlatButton::SetColor(const QColor &Value)
{
    FColor = Value;
    FParentColor = false;
    update();
}

void TFlatButton::SetParentColor(bool Value)
{
    if (Value == FParentColor)
        return;
    FParentColor = Value;
    update();
}

void TFlatButton::SetDefault(bool Value)
{
    FDefault = Value;
    // Before the first show storing the flag is enough, because showEvent copies it into FActive.
    if (!FWindowCreated)
        return;
    // Every flat button of the form recomputes whether Enter clicks it.
    if (TCustomForm *Form = GetParentForm(this))
        BroadcastFocusChanged(Form, Form->ActiveControl());
}

void TFlatButton::showEvent(QShowEvent *Event)
{
    TFlatCustomButton::showEvent(Event);
    // Only the first show takes FActive from FDefault. Later shows keep what the focus changes
    // have made of it.
    if (!FWindowCreated) {
        FWindowCreated = true;
        FActive = FDefault;
    }
}

// FClicking makes paintEvent keep the active frame while the click code runs, for instance while a
// dialog opened by it is up. It is cleared after an exception too, but only if the button still
// exists.
void TFlatButton::PerformClick()
{
    // MouseUp and KeyUp clear FDown before they call this, so the repaint asked for here shows the
    // released look.
    PressStateChanged();
    QPointer<TFlatButton> Self(this);
    FClicking = true;
    try {
        Click();
    } catch (...) {
        if (Self)
            FClicking = false;
        throw;
    }
    if (Self)
        FClicking = false;
}

void TFlatButton::Click()
{
    // The form has the result before OnClick runs, which may change it.
    if (TCustomForm *Form = GetParentForm(this))
        Form->SetModalResult(FModalResult);
    TFlatCustomButton::Click();
}

void TFlatButton::PressStateChanged()
{
    update();
}

void TFlatButton::MouseEnter()
{
    TFlatCustomButton::MouseEnter();
    // A button that is not flat looks the same whether or not the pointer is over it.
    if (FFlat)
        repaint();
}

void TFlatButton::MouseLeave()
{
    TFlatCustomButton::MouseLeave();
    if (FFlat)
        repaint();
}

// A button of 75 by 25 gives 5, 5, 70, 20, and while pressed 6, 6, 71, 21, so the caption moves
// with the press.
void TFlatButton::GetCaptionRect(TRect &Rect)
{
    Rect = TRect::FromQRect(rect());
    InflateRect(Rect, -5, -5);
    if (FDown)
        OffsetRect(Rect, 1, 1);
}

void TFlatButton::PaintCaption(TCanvas &Canvas)
{
    const unsigned Flags = AlignmentTextFlags(FAlignment) | DT_VCENTER | DT_WORDBREAK | DT_EXPANDTABS;
    TRect R;
    GetCaptionRect(R);
    DrawCaption(Canvas, R, Flags);
}

void TFlatButton::paintEvent(QPaintEvent *Event)
{
    Q_UNUSED(Event);
    QPainter Painter(this);
    TCanvas Canvas(Painter, palette());
    const int W = width(), H = height();
    const TRect Client{0, 0, W, H};

    // The erase step: the whole client area in the button's colour.
    Canvas.BrushColor = Color();
    Canvas.FillRect(Client);

    const TRect FocusRect{4, 4, W - 4, H - 4};
    TRect R = Client;
    if (((FActive || hasFocus()) && !FDown) || FClicking)
        R = DrawStyledFrame(Canvas, R, 1);
    if (FFlat) {
        if (FMouseInControl)
            DrawButtonBorder(Canvas, R, FDown);
        else
            DrawFrameLines(Canvas, R, Canvas.Sys(TSysColor::clBtnHighlight), Canvas.Sys(TSysColor::clBtnShadow), AllSides);
    } else {
        // Starts at the outer edge, so a button that is not flat never shows the active frame.
        DrawButtonBorder(Canvas, Client, FDown);
    }

    Canvas.Font = font();
    Canvas.BrushColor = Color();
    PaintCaption(Canvas);
    if (hasFocus())
        Canvas.DrawFocusRect(FocusRect);
}

void TFlatButton::KeyDown(quint16 &Key, Qt::KeyboardModifiers Shift)
{
    // Alt+Space is left out because Windows uses it for the window menu. FSpacePressed records
    // that Space went down in this button; a held key that repeats only sets the same state again.
    if (Key == VK_SPACE && !(Shift & Qt::AltModifier)) {
        FSpacePressed = true;
        FDown = true;
        PressStateChanged();
    }
    TFlatCustomButton::KeyDown(Key, Shift);
}

void TFlatButton::KeyUp(quint16 &Key, Qt::KeyboardModifiers Shift)
{
    if (Key == VK_SPACE) {
        FDown = false;
        // A Space released here but pressed in another control does not click. The flag is cleared
        // before the click, so one press gives one click.
        if (FSpacePressed) {
            FSpacePressed = false;
            QPointer<TFlatButton> Self(this);
            PerformClick();
            // The click code may have deleted the button; OnKeyUp is then not called either, since
            // it would run after the click.
            if (!Self)
                return;
        }
        PressStateChanged();
    }
    TFlatCustomButton::KeyUp(Key, Shift);
}

namespace {
// Shift, Ctrl and Alt; the keypad mark of the Enter key on the number pad does not count.
bool NoShiftState(Qt::KeyboardModifiers Shift)
{
    return !(Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}
}  // namespace

bool TFlatButton::CMDialogKey(quint16 Key, Qt::KeyboardModifiers Shift)
{
    if (((Key == VK_RETURN && FActive) || (Key == VK_ESCAPE && FCancel)) && NoShiftState(Shift) && CanFocus(this)) {
        Click();
        return true;
    }
    return false;
}

bool TFlatButton::CMDialogChar(QChar Char, Qt::KeyboardModifiers Shift)
{
    Q_UNUSED(Shift);
    // Compares the typed character with the accelerator marked by "&" in the caption: "&Save"
    // answers to S.
    if (IsAccel(Char, Caption()) && CanFocus(this)) {
        Click();
        return true;
    }
    return false;
}

// While a TFlatButton or TButton has the focus, only that button can be active; with the focus
// elsewhere, or on nothing, the default button is active again. If OK is the default, moving from
// an edit to a Cancel button makes Cancel take Enter, and moving back returns it to OK.
bool TFlatButton::CMFocusChanged(QWidget *Focused)
{
    const bool WasActive = FActive;
    if (qobject_cast<TFlatButton *>(Focused) || qobject_cast<TButton *>(Focused))
        FActive = Focused == this;
    else
        FActive = FDefault;
    if (FActive != WasActive)
        repaint();
    return false;
}
