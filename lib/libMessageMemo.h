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
};

void ShowMessageMemo(const QString &Caption, const QString &Text, bool Reserved);

// The frame the memo-style dialogs share: a read-only white memo without a
// tab stop filling the form above a 41-pixel strip, at the design's client
// size of 475 x 371.
void SetUpMemoForm(TForm *Form, const char *Name);
TMemo *CreateDetailMemo(TForm *Form);
QFrame *CreateBottomStrip(TForm *Form);
void LayOutMemoForm(TForm *Form, QWidget *Memo, QWidget *Strip);
// Keeps Control at its current distance to the right (when Right) and bottom
// edge of its strip whenever the strip is resized.
void AnchorInStrip(QWidget *Control, bool Right);
// Ctrl+A, whatever else is held, selects all of Sender when it is a memo, else of Fallback.
void SelectAllOnCtrlA(QObject *Sender, quint16 Key, Qt::KeyboardModifiers Shift, QPlainTextEdit *Fallback);
