// The message box and its dialog form.
#include "libDialogs.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <memory>

// Builds a modal message box from a text, a kind and a choice of buttons, and returns the modal
// result it closed with. ShowMsgDlg turns a bit set into rows of this table, and ShowMsgDlgButtons
// has CreateEx build the form, runs it and frees it. Keys pressed on a button go to FormKeyDown,
// which clicks the button with that hot key, closes the form or copies the text. The table is
// indexed by TMsgButtonKind, so its rows must stay in the order of that enumeration.
const TMsgButtonInfo MsgButtonTable[13] = {
    {0, QStringLiteral("Т&ак"), 0x46, mrYes},
    {0, QStringLiteral("Н&і"), 0x53, mrNo},
    {0, QStringLiteral("О&К"), 0x52, mrOk},
    {0, QStringLiteral("Від&міна"), 0x56, mrCancel},
    {0, QStringLiteral("П&рипинити"), 0x48, mrAbort},
    {0, QStringLiteral("П&овторити"), 0x4A, mrRetry},
    {0, QStringLiteral("Про&пустити"), 0x47, mrIgnore},
    {0, QStringLiteral("В&сі"), 0x43, mrAll},
    {0, QStringLiteral("Ні &для всіх"), 0x4C, mrNoToAll},
    {0, QStringLiteral("Так для &всіх"), 0x44, mrYesToAll},
    {0, QStringLiteral("Де&тальніше"), 0x4E, mrOk},
    {0, QStringLiteral("За&крити"), 0x52, mrNo},
    {0, QStringLiteral("Допомо&га"), 0x55, mrNone},
};

const QString MsgKindCaptions[5] = {
    QStringLiteral("Увага"),
    QStringLiteral("Помилка"),
    QStringLiteral("Інформація"),
    QStringLiteral("Підтвердження"),
    QString(),
};

namespace {

// The dialog's layout, in pixels of the client area.
// Across: the icon 16 in from the left, the text 8 past the icon, buttons 75
// wide with gaps of 8 and a margin of 12 on each side of the row.
constexpr int ButtonWidth = 75;
constexpr int ButtonGap = 8;
constexpr int ButtonMargin = 12;
constexpr int IconSize = 32;
constexpr int IconLeft = 16;
constexpr int IconToText = 8;
constexpr int TextLeft = IconLeft + IconSize + IconToText;
// Without an icon the text starts at the buttons' margin.
constexpr int CustomTextLeft = ButtonMargin;
// What a text needs across beside its own width and the icon's: 16 before the
// icon, 8 after it and 14 after the text. A text without an icon keeps the same
// sum, so it has 26 on its right.
constexpr int TextRightMargin = 14;
constexpr int TextWidthMargins = IconLeft + IconToText + TextRightMargin;
static_assert(TextLeft == 56 && TextWidthMargins == 38);
// Down: the text (and the icon) 16 from the top, the button row 26 below the
// text's last line, the buttons 25 high (a flat button's own height) and 11
// left under them.
constexpr int TextTop = 16;
constexpr int TextToButtons = 26;
constexpr int ButtonHeight = 25;
constexpr int BottomMargin = 11;
// The client height beyond the label's, and the row's top up from the bottom.
constexpr int HeightBeyondText = TextTop + TextToButtons + ButtonHeight + BottomMargin;
constexpr int ButtonRowFromBottom = ButtonHeight + BottomMargin;
static_assert(HeightBeyondText == 78 && ButtonRowFromBottom == 36);
// The form's design size; CreateEx always sets its own.
constexpr int DesignClientWidth = 265;
constexpr int DesignClientHeight = 80;
const QColor TransparentColor(255, 0, 255);

// Bits above mbkHelp are not counted, so the result matches the rows ShowMsgDlg appends: 0x8003
// gives 2.
int CountButtons(TMsgButtonKinds Buttons)
{
    int count = 0;
    for (int kind = mbkYes; kind <= mbkHelp; ++kind)
        if (Buttons & (1u << kind))
            ++count;
    return count;
}

// A 32 x 32 image on the transparent colour, drawn without antialiasing so that
// no edge pixel mixes with it.
QPixmap NewIcon()
{
    QPixmap pixmap(IconSize, IconSize);
    // A new pixmap has undefined contents, so the background must be filled before anything is
    // drawn.
    pixmap.fill(TransparentColor);
    return pixmap;
}

// Leaves its font and pen set on the painter, so the icons call it after their shapes are drawn.
void DrawIconSign(QPainter &Painter, const QRect &Rect, const QString &Sign, const QColor &Color)
{
    QFont font = DesktopFont(22, true);
    Painter.setFont(font);
    Painter.setPen(Color);
    Painter.drawText(Rect, Qt::AlignCenter, Sign);
}

QPixmap WarningIcon()
{
    QPixmap pixmap = NewIcon();
    QPainter p(&pixmap);
    // Two apex points side by side keep the triangle symmetrical on an even width: 15 and 16
    // centre on 15.5, as do the corners 0 and 31.
    const QPolygon triangle({QPoint(15, 1), QPoint(16, 1), QPoint(31, 29), QPoint(0, 29)});
    p.setPen(Qt::black);
    p.setBrush(QColor(255, 255, 0));
    p.drawPolygon(triangle);
    DrawIconSign(p, QRect(0, 7, 32, 23), QStringLiteral("!"), Qt::black);
    return pixmap;
}

QPixmap ErrorIcon()
{
    QPixmap pixmap = NewIcon();
    QPainter p(&pixmap);
    p.setPen(QColor(128, 0, 0));
    p.setBrush(QColor(255, 0, 0));
    p.drawEllipse(QRect(1, 1, 29, 29));
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::SquareCap));
    p.drawLine(10, 10, 21, 21);
    p.drawLine(21, 10, 10, 21);
    return pixmap;
}

// A white speech bubble with its tail at the lower left.
QPixmap BubbleIcon(const QString &Sign)
{
    QPixmap pixmap = NewIcon();
    QPainter p(&pixmap);
    QPainterPath bubble;
    bubble.addEllipse(QRectF(2, 1, 28, 23));
    QPainterPath tail;
    tail.moveTo(8, 19);
    tail.lineTo(4, 30);
    tail.lineTo(16, 22);
    tail.closeSubpath();
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    // The upper points of the tail lie inside the ellipse, so the union has a single outline.
    // Drawn one after the other, the two shapes would show a line where they meet.
    p.drawPath(bubble.united(tail));
    DrawIconSign(p, QRect(2, 1, 28, 23), Sign, QColor(0, 0, 192));
    return pixmap;
}

// The order follows TMsgDlgKind from mkWarning to mkConfirmation, since SetMsgKind uses the kind
// as index; mkCustom, 4, is past the end and has no picture.
QList<QPixmap> KindIcons()
{
    return {WarningIcon(), ErrorIcon(), BubbleIcon(QStringLiteral("i")), BubbleIcon(QStringLiteral("?"))};
}

}  // namespace

quint16 ShowMsgDlg(const QString &Msg, TMsgDlgKind Kind, TMsgButtonKinds Buttons, qint32 Reserved, const QString &Caption)
{
    TMsgBtnInfoArray list;
    list.reserve(CountButtons(Buttons));
    for (int kind = mbkYes; kind <= mbkHelp; ++kind)
        if (Buttons & (1u << kind))
            list.append(MsgButtonTable[kind]);
    return ShowMsgDlgButtons(Msg, Kind, list, Reserved, Caption);
}

quint16 ShowMsgDlgButtons(const QString &Msg, TMsgDlgKind Kind, const TMsgBtnInfoArray &Buttons, qint32 Reserved,
                          const QString &Caption)
{
    std::unique_ptr<TfrmMessageDlg> dialog(TfrmMessageDlg::CreateEx(Application, Msg, Kind, Buttons, Reserved, Caption));
    return static_cast<quint16>(dialog->ShowModal());
}

QString FinishSentence(const QString &S)
{
    QString result = S;
    // Remembers a question mark found anywhere in the run, because the loop removes the mark
    // itself. "Save?.. " loses four characters and becomes "Save?", while an empty text becomes
    // ".".
    bool question = false;
    while (!result.isEmpty()) {
        const QChar last = result.back();
        if (last != u'.' && last != u'!' && last != u'?' && last != u' ')
            break;
        if (last == u'?')
            question = true;
        result.chop(1);
    }
    return result + (question ? u'?' : u'.');
}

TfrmMessageDlg::TfrmMessageDlg(QObject *AOwner)
{
    // The application (or any other non-widget owner) cannot parent a window;
    // the message box frees the form itself.
    if (auto *owner = qobject_cast<QWidget *>(AOwner))
        setParent(owner, windowFlags());

    setWindowTitle(QStringLiteral("frmMessageDlg"));
    SetBorderStyle(TBorderStyle::bsDialog);
    SetTopmost(true);
    SetScreenCenter(true);
    SetClientSize(DesignClientWidth, DesignClientHeight);
    // The form is clBtnFace, like the buttons on it.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, SysColor(pal, TSysColor::clBtnFace));
    setPalette(pal);
    OnKeyDown = [this](QObject *Sender, quint16 &Key, Qt::KeyboardModifiers Shift) { FormKeyDown(Sender, Key, Shift); };

    imgMain = new QLabel(this);
    imgMain->setObjectName(QStringLiteral("imgMain"));
    imgMain->setGeometry(IconLeft, TextTop, IconSize, IconSize);

    lblMessage = new TLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->move(TextLeft, TextTop);
    lblMessage->setFont(DesktopFont(13));
    lblMessage->AutoSize = true;
    lblMessage->WordWrap = false;
    lblMessage->ShowAccelChar = true;
    lblMessage->SetCaption(QStringLiteral("Тестове повідомлення"));

    ilMain = KindIcons();

    timTimeOut = new QTimer(this);
    timTimeOut->setObjectName(QStringLiteral("timTimeOut"));
    timTimeOut->setInterval(1000);
    connect(timTimeOut, &QTimer::timeout, this, [this]() { CallHandler([this] { timTimeOutTimer(); }); });
}

TfrmMessageDlg *TfrmMessageDlg::CreateEx(QObject *AOwner, const QString &Msg, TMsgDlgKind Kind,
                                         const TMsgBtnInfoArray &Buttons, qint32 Reserved, const QString &Caption)
{
    Q_UNUSED(Reserved);
    std::unique_ptr<TfrmMessageDlg> form(new TfrmMessageDlg(AOwner));
    form->SetMsgKind(Kind);
    form->SetCaptionText(Caption);
    form->SetMessageText(Msg);
    form->CreateButtons(Buttons);
    form->ChooseCancelButton();
    return form.release();
}

void TfrmMessageDlg::SetMsgKind(TMsgDlgKind Kind)
{
    FMsgKind = Kind;
    QPixmap picture;
    // For mkCustom the picture stays null, which clears the image.
    if (Kind < ilMain.size()) {
        picture = ilMain.at(Kind);
        // Works on a copy, so the list keeps its images with the magenta background.
        picture.setMask(picture.createMaskFromColor(TransparentColor, Qt::MaskInColor));
    }
    imgMain->setPixmap(picture);
}

void TfrmMessageDlg::SetCaptionText(const QString &Caption)
{
    if (Caption.isEmpty())
        SetDefaultCaption();
    else
        setWindowTitle(Caption);
}

void TfrmMessageDlg::SetDefaultCaption()
{
    if (FMsgKind == mkCustom)
        setWindowTitle(Application ? Application->Title() : QString());
    else
        setWindowTitle(MsgKindCaptions[FMsgKind]);
}

void TfrmMessageDlg::SetMessageText(const QString &Msg)
{
    lblMessage->SetCaption(FinishSentence(Msg));
    lblMessage->AdjustBounds();
    SetClientSize(width(), lblMessage->height() + HeightBeyondText);
}

void TfrmMessageDlg::CalcButtonLayout(int ButtonCount, int &ALeft, int &ATop)
{
    int iconWidth = 0;
    if (FMsgKind == mkCustom)
        lblMessage->move(CustomTextLeft, lblMessage->y());
    else
        iconWidth = ilMain.isEmpty() ? IconSize : ilMain.first().width();
    const int textWidth = iconWidth + TextWidthMargins + lblMessage->width();
    const int rowWidth = ButtonWidth * ButtonCount + ButtonGap * (ButtonCount - 1) + 2 * ButtonMargin;
    if (rowWidth < textWidth) {
        SetClientSize(textWidth, height());
        // The buttons and their gaps, without the row's margins, centred.
        ALeft = (width() - rowWidth + 2 * ButtonMargin) / 2;
    } else {
        SetClientSize(rowWidth, height());
        ALeft = ButtonMargin;
    }
    ATop = height() - ButtonRowFromBottom;
}

void TfrmMessageDlg::CreateButtons(const TMsgBtnInfoArray &Buttons)
{
    int left = 0;
    int top = 0;
    // Sizes the form as well as placing the row, so the label must have its final text by now.
    CalcButtonLayout(Buttons.size(), left, top);
    for (const TMsgButtonInfo &info : Buttons) {
        auto *button = new TFlatButton(this);
        button->SetCaption(info.Caption);
        button->setGeometry(left, top, ButtonWidth, button->height());
        button->SetModalResult(info.ModalResult);
        button->setFont(DesktopFont(8));
        button->Tag = info.Key;
        button->OnKeyDown = OnKeyDown;
        button->show();
        left += ButtonWidth + ButtonGap;
    }
}

// Esc presses at most one button, the one that answers "cancel" best.
void TfrmMessageDlg::ChooseCancelButton()
{
    TFlatButton *candidate = nullptr;
    int count = 0;
    // The buttons in the order they were made, left to right.
    for (QObject *child : children()) {
        auto *button = qobject_cast<TFlatButton *>(child);
        if (!button)
            continue;
        ++count;
        // A Cancel button: the first one takes Esc, and nothing else is looked at.
        if (button->ModalResult() == mrCancel) {
            button->SetCancel(true);
            return;
        }
        // A No button: the last one wins, as each replaces the one before.
        // An OK button: only as the first button, so that it never displaces a No.
        if (button->ModalResult() == mrNo || (button->ModalResult() == mrOk && count == 1))
            candidate = button;
    }
    if (!candidate)
        return;
    // No takes Esc whatever else the dialog shows; OK only when it is the
    // dialog's one button (count is now the number of buttons).
    if (candidate->ModalResult() == mrNo || (candidate->ModalResult() == mrOk && count == 1))
        candidate->SetCancel(true);
}

int TfrmMessageDlg::FlatButtonCount() const
{
    return findChildren<TFlatButton *>(Qt::FindDirectChildrenOnly).size();
}

void TfrmMessageDlg::FormKeyDown(QObject *Sender, quint16 &Key, Qt::KeyboardModifiers Shift)
{
    Q_UNUSED(Sender);
    // Closing or clicking may destroy the form, so its members may be used after the clicks only
    // while this pointer is still set.
    QPointer<TfrmMessageDlg> self(this);
    if (Key == VK_ESCAPE && (FMsgKind == mkCustom || FlatButtonCount() == 1))
        Close();

    // Hot keys are skipped while Ctrl is held. Ctrl+C copies the text, and 0x43 is also the key of
    // the All button, which would otherwise be clicked.
    if (!(Shift & Qt::ControlModifier)) {
        // A copy of the list, since a click may change the children during the walk.
        const QObjectList owned = children();
        for (auto it = owned.crbegin(); it != owned.crend() && self; ++it) {
            auto *button = qobject_cast<TFlatButton *>(*it);
            if (button && button->Tag == Key)
                button->Click();
        }
        if (!self)
            return;
    }

    // Drops modifiers such as the keypad flag, so Insert on the numeric keypad copies too, while
    // Ctrl+Shift+C does not.
    const Qt::KeyboardModifiers held = Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (held == Qt::ControlModifier && (Key == 0x43 || Key == VK_INSERT))
        QGuiApplication::clipboard()->setText(lblMessage->Caption());
}

void TfrmMessageDlg::timTimeOutTimer()
{
    TFlatButton *last = nullptr;
    const QObjectList owned = children();
    for (auto it = owned.crbegin(); it != owned.crend(); ++it)
        if ((*it)->isWidgetType()) {
            last = qobject_cast<TFlatButton *>(*it);
            break;
        }
    if (FTickCount < FTimeOut) {
        ++FTickCount;
        if (last)
            last->SetCaption(QStringLiteral("O&K(%1)").arg(FTimeOut - FTickCount));
    } else {
        timTimeOut->stop();
        if (last)
            last->Click();
    }
}

void TfrmMessageDlg::showEvent(QShowEvent *Event)
{
    TForm::showEvent(Event);
    // A window the window system shows again keeps its focused control.
    if (Event->spontaneous())
        return;
    // The first tab stop, the first button, takes the focus; without buttons the form keeps it.
    const auto buttons = findChildren<TFlatButton *>(Qt::FindDirectChildrenOnly);
    // Children are found in the order CreateButtons made them, so this is the leftmost button.
    if (!buttons.isEmpty())
        buttons.first()->setFocus(Qt::ActiveWindowFocusReason);
    else
        setFocus(Qt::ActiveWindowFocusReason);
}
