// The query debug viewer: the snapshot of a query about to run, the viewer
// form with the previous statement and the clipboard, and the hand-over to
// PL/SQL Developer.
#pragma once

#include "Forms.h"

#include <QByteArray>
#include <QString>

class QCheckBox;
class QFrame;
class QToolButton;
class TButton;
class TMemo;
class TOracleQuery;

// A snapshot of one query, independent of the query and its session once loaded.
class TDebugQueryInfo
{
public:
    // The statement, then a lone CR, name, " = " and display text per variable.
    QString DisplayText;
    QString FormCaption;
    // The hand-over buffer: NUL-terminated items in Windows-1251.
    QByteArray InterfaceData;
    // The session's logon values, only for starting PL/SQL Developer; never shown or logged.
    QString Password;
    QString Username;
    QString Database;

    // Replaces every field with a snapshot of Query, which has a session.
    void LoadFromQuery(TOracleQuery *Query);
    void AddInterfaceItem(const QString &S);
    void Reset();
    // Raises Exception for nullptr before any field changes.
    void Assign(const TDebugQueryInfo *Source);
};

class TfrmQueryDebug : public TForm
{
    Q_OBJECT
public:
    explicit TfrmQueryDebug(QWidget *Parent = nullptr);

    TMemo *memDetail = nullptr;
    QFrame *pnlBottom = nullptr;
    TButton *btnOk = nullptr;
    QToolButton *spbSendToPLSQL = nullptr;
    QCheckBox *cbCopyToClipboard = nullptr;
    QToolButton *spbPreviousQuery = nullptr;

    void memErrorKeyDown(QObject *Sender, quint16 &Key, Qt::KeyboardModifiers Shift);
    void spbPreviousQueryClick(QObject *Sender);
    void SendToPLSQLDeveloper(QObject *Sender);
    // nullptr empties the memo and the caption.
    void FillFromQueryInfo(const TDebugQueryInfo *Info);

private:
    friend void ShowQueryDebug(TOracleQuery *Query, bool ForgetPrevious);
    TDebugQueryInfo *FCurrentInfo = nullptr;
    TDebugQueryInfo *FPreviousInfo = nullptr;
};

// The statement, then a lone CR, name, " = " and display text per variable:
// the text of the viewer and of the debug step's memo alike.
QString QueryDisplayText(const TOracleQuery &Query);

// Shows the viewer for Query modally (nothing for nullptr); ForgetPrevious
// first drops the remembered previous statement.
void ShowQueryDebug(TOracleQuery *Query, bool ForgetPrevious);

// The command that starts PL/SQL Developer logged on as Info's session:
// the registered start command, unchanged, then " userid=user/password[@database]".
QString PLSQLDevCommandLine(const QString &StartCommand, const TDebugQueryInfo &Info);

// The unit's state from one viewer to the next.
extern TDebugQueryInfo *PreviousQueryInfo;
extern bool CopyToClipboardChecked;
