// The error dialog: a message, a details pane on demand, and a choice to end the application.
#include "libErrorDlg.h"

#include <QVBoxLayout>
#include <memory>

TfrmErrorDlg::TfrmErrorDlg(QWidget *Parent) : TfrmMessageMemo(Parent)
{
    setObjectName("frmErrorDlg");
    SetBorderStyle(TBorderStyle::bsSingle);
    // Stays above every window that is not itself topmost.
    SetTopmost(true);

    memDetail->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A horizontal scroll bar leaves long lines unwrapped.
    memDetail->setLineWrapMode(QPlainTextEdit::NoWrap);
    btnOk->SetCancel(false);
    btnOk->SetDefault(false);

    memErrorDetail = new TMemo(this);
    memErrorDetail->setObjectName("memErrorDetail");
    memErrorDetail->setReadOnly(true);
    memErrorDetail->setFocusPolicy(Qt::ClickFocus);
    memErrorDetail->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    memErrorDetail->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memErrorDetail->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memErrorDetail->setLineWrapMode(QPlainTextEdit::NoWrap);
    QPalette pal = memErrorDetail->palette();
    pal.setColor(QPalette::Base, SysColor(pal, TSysColor::clBtnFace));
    memErrorDetail->setPalette(pal);
    memErrorDetail->setFixedHeight(124);
    memErrorDetail->hide();
    memErrorDetail->OnKeyDown = [this](QObject *Sender, quint16 &Key, Qt::KeyboardModifiers Shift) {
        memErrorKeyDown(Sender, Key, Shift);
    };
    // Below the button strip.
    static_cast<QVBoxLayout *>(layout())->addWidget(memErrorDetail);

    btnDetail = new TFlatButton(pnlBottom);
    btnDetail->setObjectName("btnDetail");
    btnDetail->setGeometry(307, 8, 75, 25);
    btnDetail->SetCaption("Детальніше");
    btnDetail->OnClick = [this](QObject *Sender) { btnDetailClick(Sender); };
    AnchorInStrip(btnDetail, true);

    cbTerminate = new QCheckBox("Припинити роботу", pnlBottom);
    cbTerminate->setObjectName("cbTerminate");
    cbTerminate->setGeometry(14, 12, 121, 17);
    AnchorInStrip(cbTerminate, false);

    setTabOrder(btnOk, btnDetail);
    setTabOrder(btnDetail, cbTerminate);
}

void TfrmErrorDlg::FillErrorInfo(const QString &Caption, const QString &Message, const QString &Detail, qint32 Reserved)
{
    Q_UNUSED(Reserved);
    btnDetail->setEnabled(!Detail.isEmpty());
    // The message goes in as it is, without the line list's break conversion.
    memDetail->setPlainText(Message);
    SetMemoText(memErrorDetail, Detail);
    setWindowTitle(Caption);
}

void TfrmErrorDlg::btnDetailClick(QObject *Sender)
{
    Q_UNUSED(Sender);
    memErrorDetail->setVisible(memErrorDetail->isHidden());
}

void TfrmErrorDlg::btnOkClick(QObject *Sender)
{
    Q_UNUSED(Sender);
    // Terminating ends the modal loop as well; the caller still runs to its end.
    if (cbTerminate->isChecked())
        Application->Terminate();
    else
        Close();
}

void ShowErrorDlg(const QString &Caption, const QString &Message, const QString &Detail, qint32 Reserved)
{
    auto form = std::make_unique<TfrmErrorDlg>();
    form->FillErrorInfo(Caption, Message, Detail, Reserved);
    form->ShowModal();
}
