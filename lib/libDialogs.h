// The message box: kind icon, standard buttons with Ukrainian captions and hot keys, copy to clipboard.
#pragma once

#include "FltButtons.h"
#include "Forms.h"
#include "StdCtrls.h"

#include <QList>
#include <QPixmap>
#include <QString>

class QLabel;
class QTimer;

enum TMsgDlgKind : quint8 { mkWarning, mkError, mkInformation, mkConfirmation, mkCustom };

enum TMsgButtonKind {
    mbkYes,
    mbkNo,
    mbkOk,
    mbkCancel,
    mbkAbort,
    mbkRetry,
    mbkIgnore,
    mbkAll,
    mbkNoToAll,
    mbkYesToAll,
    mbkDetails,
    mbkClose,
    mbkHelp,
};

// Bit k stands for the button kind k; bits 13 to 15 are ignored.
using TMsgButtonKinds = quint16;

struct TMsgButtonInfo
{
    quint8 Reserved = 0;
    QString Caption;
    // Virtual-key code of the key that types the accelerator letter on the Ukrainian layout.
    quint16 Key = 0;
    int ModalResult = 0;
};

using TMsgBtnInfoArray = QList<TMsgButtonInfo>;

extern const TMsgButtonInfo MsgButtonTable[13];
extern const QString MsgKindCaptions[5];

// Shows the message modally with the buttons of the set, in table order, and
// returns the modal result it closed with (2 for Esc or the close box).
quint16 ShowMsgDlg(const QString &Msg, TMsgDlgKind Kind, TMsgButtonKinds Buttons, qint32 Reserved, const QString &Caption);
// The same with exactly the given buttons, left to right.
quint16 ShowMsgDlgButtons(const QString &Msg, TMsgDlgKind Kind, const TMsgBtnInfoArray &Buttons, qint32 Reserved,
                          const QString &Caption);

// S with its trailing run of ".", "!", "?" and spaces replaced by one "?" when
// the run held a question mark, else by one ".".
QString FinishSentence(const QString &S);

class TfrmMessageDlg : public TForm
{
    Q_OBJECT
public:
    // The form as designed, without kind, text or buttons. A widget owner
    // becomes the window's parent.
    explicit TfrmMessageDlg(QObject *AOwner = nullptr);

    // The form the message box shows; the caller frees it.
    static TfrmMessageDlg *CreateEx(QObject *AOwner, const QString &Msg, TMsgDlgKind Kind, const TMsgBtnInfoArray &Buttons,
                                    qint32 Reserved, const QString &Caption);

    virtual void SetMessageText(const QString &Msg);
    void SetMsgKind(TMsgDlgKind Kind);
    void SetCaptionText(const QString &Caption);
    void SetDefaultCaption();
    void CreateButtons(const TMsgBtnInfoArray &Buttons);
    // Sets the client width and gives the first button's Left and the row's Top.
    void CalcButtonLayout(int ButtonCount, int &ALeft, int &ATop);
    void ChooseCancelButton();
    int FlatButtonCount() const;

    void FormKeyDown(QObject *Sender, quint16 &Key, Qt::KeyboardModifiers Shift);
    void timTimeOutTimer();

    TMsgDlgKind MsgKind() const { return FMsgKind; }

    TLabel *lblMessage = nullptr;
    QLabel *imgMain = nullptr;
    // Images 0 warning, 1 error, 2 information, 3 question; magenta is the transparent colour.
    QList<QPixmap> ilMain;
    QTimer *timTimeOut = nullptr;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    TMsgDlgKind FMsgKind = mkWarning;
    qint32 FTickCount = 0;
    qint32 FTimeOut = 0;
};
