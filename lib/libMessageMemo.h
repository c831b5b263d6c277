// The memo dialog: a long read-only text in a resizable window with one Ok button.
#pragma once

#include "FltButtons.h"
#include "Forms.h"
#include "StdCtrls.h"

#include <QFrame>

class TfrmMessageMemo : public TForm
{
    Q_OBJECT
public:
    explicit TfrmMessageMemo(QWidget *Parent = nullptr);

    TMemo *memDetail = nullptr;
    QFrame *pnlBottom = nullptr;
    TFlatButton *btnOk = nullptr;

    virtual void btnOkClick(QObject *Sender);
    void memErrorKeyDown(QObject *Sender, quint16 &Key, Qt::KeyboardModifiers Shift);

protected:
    // Keeps Control at its current distance to the right (and bottom) edge of
    // pnlBottom whenever the strip is resized.
    void AnchorInStrip(QWidget *Control, bool Right);

    bool eventFilter(QObject *Watched, QEvent *Event) override;
};

void ShowMessageMemo(const QString &Caption, const QString &Text, bool Reserved);
