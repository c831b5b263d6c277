// The memo dialog: a long read-only text in a resizable window with one Ok button.
#include "libMessageMemo.h"

#include <QEvent>
#include <QVBoxLayout>
#include <memory>

namespace {
// Gaps a strip control keeps to the strip's right and bottom edges.
const char *const RightGapProperty = "rightGap";
// A control without one of these properties keeps its own position in that direction.
const char *const BottomGapProperty = "bottomGap";

// The size for which the button coordinates are written; the edge gaps are measured against it.
constexpr int DesignClientWidth = 475;
constexpr int DesignClientHeight = 371;
constexpr int StripHeight = 41;

// Moves the anchored controls of a strip when it is resized.
class TStripAnchors : public QObject
{
public:
    // The strip is the parent, so the filter lives exactly as long as the widget it watches.
    explicit TStripAnchors(QWidget *Strip) : QObject(Strip)
    {
        setObjectName(QLatin1String(Name));
        Strip->installEventFilter(this);
    }

    // The class has no Q_OBJECT macro, so findChild cannot pick it out by type; AnchorInStrip
    // looks for this name.
    static constexpr const char *Name = "stripAnchors";

    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        auto *strip = static_cast<QWidget *>(parent());
        if (Watched == strip && Event->type() == QEvent::Resize) {
            for (QWidget *control : strip->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                const QVariant right = control->property(RightGapProperty);
                const QVariant bottom = control->property(BottomGapProperty);
                // With a right gap of 10, a button 75 wide on a strip grown to 600 moves to 600 -
                // 10 - 75 = 515.
                const int x = right.isValid() ? strip->width() - right.toInt() - control->width() : control->x();
                const int y = bottom.isValid() ? strip->height() - bottom.toInt() - control->height() : control->y();
                control->move(x, y);
            }
        }
        // The event is only observed; returning true would keep it from the strip.
        return false;
    }
};
}

// Works on any TForm. Children without a font of their own inherit the one set here.
void SetUpMemoForm(TForm *Form, const char *Name)
{
    Form->setObjectName(QLatin1String(Name));
    Form->setFont(DesktopFont(11));
    QPalette pal = Form->palette();
    pal.setColor(QPalette::Window, SysColor(pal, TSysColor::clBtnFace));
    Form->setPalette(pal);
    Form->setAutoFillBackground(true);
}

TMemo *CreateDetailMemo(TForm *Form)
{
    auto *memo = new TMemo(Form);
    memo->setObjectName("memDetail");
    memo->setReadOnly(true);
    // No tab stop: only a click puts the focus into the memo.
    memo->setFocusPolicy(Qt::ClickFocus);
    memo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    memo->setLineWidth(1);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Wrapping goes with the missing horizontal bar, or long lines could not be read in full. The
    // error dialog changes both settings together.
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QPalette memoPal = memo->palette();
    memoPal.setColor(QPalette::Base, Qt::white);
    memo->setPalette(memoPal);
    return memo;
}

QFrame *CreateBottomStrip(TForm *Form)
{
    auto *strip = new QFrame(Form);
    strip->setObjectName("pnlBottom");
    strip->setFrameStyle(QFrame::Panel | QFrame::Raised);
    strip->setLineWidth(1);
    strip->setFixedHeight(StripHeight);
    // The layout sets the width only later, but AnchorInStrip measures now. At Qt's initial child
    // width of 100, the Ok button would get a right gap of 100 - 390 - 75 = -365.
    strip->resize(DesignClientWidth, StripHeight);
    return strip;
}

void LayOutMemoForm(TForm *Form, QWidget *Memo, QWidget *Strip)
{
    // The error dialog appends its details memo to this layout and casts it to QVBoxLayout, so the
    // type must stay.
    auto *layout = new QVBoxLayout(Form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch gives the memo all height the strip leaves: 371 - 41 = 330 at first.
    layout->addWidget(Memo, 1);
    layout->addWidget(Strip);
    Form->SetScreenCenter(true);
    Form->SetClientSize(DesignClientWidth, DesignClientHeight);
}

// Control must already be a child of the strip and have its final geometry, because the present
// gaps are what later resizes restore.
void AnchorInStrip(QWidget *Control, bool Right)
{
    QWidget *strip = Control->parentWidget();
    // One filter moves every control of the strip, so a second call must not add another.
    if (!strip->findChild<QObject *>(QLatin1String(TStripAnchors::Name), Qt::FindDirectChildrenOnly))
        new TStripAnchors(strip);
    // For the Ok button this is 475 - 390 - 75 = 10.
    if (Right)
        Control->setProperty(RightGapProperty, strip->width() - Control->x() - Control->width());
    Control->setProperty(BottomGapProperty, strip->height() - Control->y() - Control->height());
}

// Fallback is used when the sender is no text edit, and must not be null then. A memo that sends
// its own key selects its own text, so the details memo of the error dialog does not affect the
// message above it.
void SelectAllOnCtrlA(QObject *Sender, quint16 Key, Qt::KeyboardModifiers Shift, QPlainTextEdit *Fallback)
{
    if (!Shift.testFlag(Qt::ControlModifier) || Key != 0x41)
        return;
    if (auto *memo = qobject_cast<QPlainTextEdit *>(Sender))
        memo->selectAll();
    else
        Fallback->selectAll();
}

TfrmMessageMemo::TfrmMessageMemo(QWidget *Parent) : TForm(Parent)
{
    SetUpMemoForm(this, "frmMessageMemo");
    memDetail = CreateDetailMemo(this);
    memDetail->OnKeyDown = [this](QObject *Sender, quint16 &Key, Qt::KeyboardModifiers Shift) {
        memErrorKeyDown(Sender, Key, Shift);
    };
    pnlBottom = CreateBottomStrip(this);

    btnOk = new TFlatButton(pnlBottom);
    btnOk->setObjectName("btnOk");
    btnOk->setGeometry(390, 8, 75, 25);
    btnOk->SetCaption("Ok");
    btnOk->SetCancel(true);
    btnOk->SetDefault(true);
    // Virtual, so that a derived dialog's own handler answers the click.
    btnOk->OnClick = [this](QObject *Sender) { btnOkClick(Sender); };
    AnchorInStrip(btnOk, true);

    LayOutMemoForm(this, memDetail, pnlBottom);
    btnOk->setFocus();
}

// The error dialog overrides this to end the application when its box is checked.
void TfrmMessageMemo::btnOkClick(QObject *Sender)
{
    Q_UNUSED(Sender);
    Close();
}

void TfrmMessageMemo::memErrorKeyDown(QObject *Sender, quint16 &Key, Qt::KeyboardModifiers Shift)
{
    SelectAllOnCtrlA(Sender, Key, Shift, memDetail);
}

void ShowMessageMemo(const QString &Caption, const QString &Text, bool Reserved)
{
    Q_UNUSED(Reserved);
    // No owner: the dialog is freed here whatever happens.
    auto form = std::make_unique<TfrmMessageMemo>();
    SetMemoText(form->memDetail, Text);
    form->setWindowTitle(Caption);
    // Returns once the dialog has closed, so the form can be freed at the end of the scope.
    form->ShowModal();
}
