// The memo dialog: a long read-only text in a resizable window with one Ok button.
#include "libMessageMemo.h"

#include <QEvent>
#include <QVBoxLayout>
#include <memory>

namespace {
// Gaps a strip control keeps to the strip's right and bottom edges.
const char *const RightGapProperty = "rightGap";
const char *const BottomGapProperty = "bottomGap";

constexpr int DesignClientWidth = 475;
constexpr int DesignClientHeight = 371;
constexpr int StripHeight = 41;
}

TfrmMessageMemo::TfrmMessageMemo(QWidget *Parent)
    : TForm(Parent)
{
    setObjectName("frmMessageMemo");
    setFont(DesktopFont(11));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, SysColor(pal, TSysColor::clBtnFace));
    setPalette(pal);
    setAutoFillBackground(true);

    memDetail = new TMemo(this);
    memDetail->setObjectName("memDetail");
    memDetail->setReadOnly(true);
    // No tab stop: only a click puts the focus into the memo.
    memDetail->setFocusPolicy(Qt::ClickFocus);
    memDetail->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    memDetail->setLineWidth(1);
    memDetail->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memDetail->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memDetail->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QPalette memoPal = memDetail->palette();
    memoPal.setColor(QPalette::Base, Qt::white);
    memDetail->setPalette(memoPal);
    memDetail->OnKeyDown = [this](QObject *Sender, quint16 &Key, Qt::KeyboardModifiers Shift) {
        memErrorKeyDown(Sender, Key, Shift);
    };

    pnlBottom = new QFrame(this);
    pnlBottom->setObjectName("pnlBottom");
    pnlBottom->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlBottom->setLineWidth(1);
    pnlBottom->setFixedHeight(StripHeight);
    pnlBottom->resize(DesignClientWidth, StripHeight);
    pnlBottom->installEventFilter(this);

    btnOk = new TFlatButton(pnlBottom);
    btnOk->setObjectName("btnOk");
    btnOk->setGeometry(390, 8, 75, 25);
    btnOk->SetCaption("Ok");
    btnOk->SetCancel(true);
    btnOk->SetDefault(true);
    // Virtual, so that a derived dialog's own handler answers the click.
    btnOk->OnClick = [this](QObject *Sender) { btnOkClick(Sender); };
    AnchorInStrip(btnOk, true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(memDetail, 1);
    layout->addWidget(pnlBottom);

    SetScreenCenter(true);
    SetClientSize(DesignClientWidth, DesignClientHeight);
    btnOk->setFocus();
}

void TfrmMessageMemo::btnOkClick(QObject *Sender)
{
    Q_UNUSED(Sender);
    Close();
}

void TfrmMessageMemo::memErrorKeyDown(QObject *Sender, quint16 &Key, Qt::KeyboardModifiers Shift)
{
    if (!Shift.testFlag(Qt::ControlModifier) || Key != 0x41)
        return;
    if (auto *memo = qobject_cast<TMemo *>(Sender))
        memo->selectAll();
    else
        memDetail->selectAll();
}

void TfrmMessageMemo::AnchorInStrip(QWidget *Control, bool Right)
{
    if (Right)
        Control->setProperty(RightGapProperty, pnlBottom->width() - Control->x() - Control->width());
    Control->setProperty(BottomGapProperty, pnlBottom->height() - Control->y() - Control->height());
}

bool TfrmMessageMemo::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == pnlBottom && Event->type() == QEvent::Resize) {
        for (QWidget *control : pnlBottom->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            const QVariant right = control->property(RightGapProperty);
            const QVariant bottom = control->property(BottomGapProperty);
            const int x = right.isValid() ? pnlBottom->width() - right.toInt() - control->width() : control->x();
            const int y = bottom.isValid() ? pnlBottom->height() - bottom.toInt() - control->height() : control->y();
            control->move(x, y);
        }
    }
    return TForm::eventFilter(Watched, Event);
}

void ShowMessageMemo(const QString &Caption, const QString &Text, bool Reserved)
{
    Q_UNUSED(Reserved);
    // No owner: the dialog is freed here whatever happens.
    auto form = std::make_unique<TfrmMessageMemo>();
    SetMemoText(form->memDetail, Text);
    form->setWindowTitle(Caption);
    form->ShowModal();
}
