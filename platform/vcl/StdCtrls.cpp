// Label, standard push button and memo helpers.
#include "StdCtrls.h"

#include "Classes.h"
#include "Forms.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>

// A caption label, a push button and a memo with helpers that keep its lines as a string list
// would. The label resizes itself whenever its caption or font changes. Buttons act on the form's
// broadcasts: focus notices decide which button is active, and Enter or Esc then clicks the active
// or the cancel button. A click sets the form's modal result before it runs OnClick. The memo
// helpers keep a line count on the widget, set by SetMemoText and raised by AppendMemoLine.
TLabel::TLabel(QWidget *Parent) : QWidget(Parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void TLabel::SetCaption(const QString &Caption)
{
    FCaption = Caption;
    AdjustBounds();
    update();
}

unsigned TLabel::TextFlags() const
{
    unsigned flags = DT_EXPANDTABS;
    if (WordWrap)
        flags |= DT_WORDBREAK;
    if (!ShowAccelChar)
        flags |= DT_NOPREFIX;
    if (Alignment == TAlignment::taCenter)
        flags |= DT_CENTER;
    else if (Alignment == TAlignment::taRightJustify)
        flags |= DT_RIGHT;
    return flags;
}

void TLabel::AdjustBounds()
{
    if (!AutoSize)
        return;
    // An empty caption still measures one line.
    const QString text = FCaption.isEmpty() || (ShowAccelChar && FCaption == QLatin1String("&")) ? FCaption + u' '
                                                                                                 : FCaption;
    const TRect bounds = CalcTextRect(font(), text, {0, 0, width(), height()}, TextFlags() | DT_CALCRECT);
    resize(bounds.Width(), bounds.Height());
}

void TLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    TCanvas canvas(painter, palette());
    canvas.Font = font();
    canvas.FontColor = isEnabled() ? palette().color(QPalette::WindowText) : canvas.Sys(TSysColor::clGrayText);
    TRect r{0, 0, width(), height()};
    canvas.DrawText(FCaption, r, TextFlags());
}

void TLabel::changeEvent(QEvent *Event)
{
    QWidget::changeEvent(Event);
    // The text size depends on the font, so an automatic size is measured again.
    if (Event->type() == QEvent::FontChange)
        AdjustBounds();
}

TButton::TButton(QWidget *Parent) : QPushButton(Parent)
{
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this]() { CallHandler([this] { Click(); }); });
}

void TButton::SetDefault(bool Value)
{
    FDefault = Value;
    TCustomForm *form = GetParentForm(this);
    // On a visible form the focused control has a say in which button is active, so the last focus
    // notice is repeated for all controls. Before that the button simply follows its own setting.
    if (form && form->isVisible()) {
        BroadcastFocusChanged(form, form->ActiveControl());
    } else {
        FActive = Value;
        QPushButton::setDefault(Value);
    }
}

void TButton::Click()
{
    // Comes before OnClick so that the handler has the last word: setting the result back to 0
    // there keeps a modal form open.
    if (TCustomForm *form = GetParentForm(this))
        form->SetModalResult(ModalResult);
    if (OnClick)
        OnClick(this);
}

bool TButton::CMDialogKey(quint16 Key, Qt::KeyboardModifiers Shift)
{
    // FActive, not FDefault, decides on Enter, so a focused button is clicked in place of the
    // default one.
    if (((Key == VK_RETURN && FActive) || (Key == VK_ESCAPE && Cancel)) && Shift == Qt::NoModifier && CanFocus(this)) {
        Click();
        return true;
    }
    return false;
}

bool TButton::CMFocusChanged(QWidget *Focused)
{
    // With OK as default, focus on Cancel makes Cancel active and OK inactive; focus on an edit
    // gives OK its role back.
    const bool active = qobject_cast<TButton *>(Focused) ? Focused == this : FDefault;
    if (active != FActive) {
        FActive = active;
        QPushButton::setDefault(active);
    }
    // Answering true would stop the broadcast before the remaining buttons had updated themselves.
    return false;
}

TMemo::TMemo(QWidget *Parent) : QPlainTextEdit(Parent)
{
}

void TMemo::keyPressEvent(QKeyEvent *Event)
{
    if (OnKeyDown) {
        QPointer<TMemo> self(this);
        quint16 key = VirtualKeyOf(Event);
        const bool done = CallHandler(
            [&] { OnKeyDown(this, key, Event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)); });
        if (!self || !done)
            return;
    }
    QPlainTextEdit::keyPressEvent(Event);
}

namespace {

const char *const LineCountProperty = "vclLineCount";

}  // namespace

void SetMemoText(QPlainTextEdit *Memo, const QString &Text)
{
    const QStringList lines = TextLines(Text);
    Memo->setPlainText(lines.join(u'\n'));
    Memo->setProperty(LineCountProperty, int(lines.size()));
}

void AppendMemoLine(QPlainTextEdit *Memo, const QString &Text)
{
    QStringList lines = TextLines(Text);
    if (lines.isEmpty())
        lines.append(QString());
    const int count = Memo->property(LineCountProperty).toInt();
    if (count == 0 && Memo->document()->isEmpty())
        Memo->setPlainText(lines.join(u'\n'));
    else
        Memo->appendPlainText(lines.join(u'\n'));
    Memo->setProperty(LineCountProperty, count + int(lines.size()));
}

QString MemoText(const QPlainTextEdit *Memo)
{
    QString text;
    const int count = Memo->property(LineCountProperty).toInt();
    // An empty document can mean no lines or one empty line. The count tells them apart: 0 gives
    // "", 1 gives a single CR LF.
    if (count == 0 && Memo->document()->isEmpty())
        return text;
    for (QTextBlock block = Memo->document()->begin(); block.isValid(); block = block.next())
        text += block.text() + QLatin1String("\r\n");
    return text;
}
