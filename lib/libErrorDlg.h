// The error dialog: a message, a details pane on demand, and a choice to end the application.
#pragma once

#include "libMessageMemo.h"

#include <QCheckBox>

class TfrmErrorDlg : public TfrmMessageMemo
{
    Q_OBJECT
public:
    explicit TfrmErrorDlg(QWidget *Parent = nullptr);

    TMemo *memErrorDetail = nullptr;
    TFlatButton *btnDetail = nullptr;
    QCheckBox *cbTerminate = nullptr;

    void FillErrorInfo(const QString &Caption, const QString &Message, const QString &Detail, qint32 Reserved);
    void btnDetailClick(QObject *Sender);
    void btnOkClick(QObject *Sender) override;
};

void ShowErrorDlg(const QString &Caption, const QString &Message, const QString &Detail, qint32 Reserved);
