// Standard controls the forms use where Qt's own need VCL behaviour on top.
#pragma once

#include "Controls.h"
#include "Graphics.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

enum class TAlignment { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

// A caption drawn as the VCL label draws it (DrawText, accelerator prefix).
class TLabel : public QWidget
{
    Q_OBJECT
public:
    explicit TLabel(QWidget *Parent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Caption);
    bool AutoSize = true;
    bool WordWrap = false;
    bool ShowAccelChar = true;
    TAlignment Alignment = TAlignment::taLeftJustify;
    // Sizes the label to its text when AutoSize is on.
    void AdjustBounds();

protected:
    void paintEvent(QPaintEvent *Event) override;
    void changeEvent(QEvent *Event) override;

private:
    unsigned TextFlags() const;
    QString FCaption;
};

// The standard push button: Enter clicks it while it is focused, or while it is
// Default and no push button has the focus; Esc clicks it when Cancel; a click
// hands ModalResult to the form before OnClick runs.
class TButton : public QPushButton, public TDialogMessageHandler
{
    Q_OBJECT
public:
    explicit TButton(QWidget *Parent = nullptr);

    bool Default() const { return FDefault; }
    void SetDefault(bool Value);
    bool Cancel = false;
    int ModalResult = 0;
    TNotifyEvent OnClick;
    bool Active() const { return FActive; }

    void Click();

    bool CMDialogKey(quint16 Key, Qt::KeyboardModifiers Shift) override;
    bool CMFocusChanged(QWidget *Focused) override;

private:
    bool FDefault = false;
    bool FActive = false;
};

// A multi-line edit whose key-down event carries virtual-key codes. It keeps
// Enter and Esc for itself, so they do not reach the form as dialog keys.
class TMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TMemo(QWidget *Parent = nullptr);

    TKeyEvent OnKeyDown;

protected:
    void keyPressEvent(QKeyEvent *Event) override;
};

// The memo's line list: every CR LF, lone CR and lone LF starts a new line.
void SetMemoText(QPlainTextEdit *Memo, const QString &Text);
// Adds one entry at the end of the memo's lines (a text with line breaks gives that many lines).
void AppendMemoLine(QPlainTextEdit *Memo, const QString &Text);
// The memo's lines, each followed by CR LF.
QString MemoText(const QPlainTextEdit *Memo);
