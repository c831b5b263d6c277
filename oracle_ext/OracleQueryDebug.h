// The query debug viewer: the snapshot of a query about to run, the viewer
// form with the previous statement and the clipboard, and the hand-over to
// PL/SQL Developer.
#pragma once

#include "Forms.h"

#include <QByteArray>
#include <QString>

class QCheckBox;
class QToolButton;
class TButton;
class TMemo;
class TOracleQuery;

// A snapshot of one query, independent of the query and its session once loaded.
class TDebugQueryInfo
{
public:
    QString DisplayText;
    QString FormCaption;
    // The hand-over buffer: NUL-terminated items in Windows-1251.
    QByteArray InterfaceData;
    QString Password;
    QString Username;
    QString Database;

    void LoadFromQuery(TOracleQuery *Query);
    void AddInterfaceItem(const QString &S);
    void Reset();
    void Assign(const TDebugQueryInfo *Source);
};

class TfrmQueryDebug : public TForm
{
    Q_OBJECT
public:
    explicit TfrmQueryDebug(QWidget *Parent = nullptr);

    TMemo *memDetail = nullptr;
    QWidget *pnlBottom = nullptr;
    TButton *btnOk = nullptr;
    QToolButton *spbSendToPLSQL = nullptr;
    QCheckBox *cbCopyToClipboard = nullptr;
    QToolButton *spbPreviousQuery = nullptr;

    void memErrorKeyDown(QObject *Sender, quint16 &Key, Qt::KeyboardModifiers Shift);
    void spbPreviousQueryClick(QObject *Sender);
    void SendToPLSQLDeveloper(QObject *Sender);
    void FillFromQueryInfo(const TDebugQueryInfo *Info);

private:
    friend void ShowQueryDebug(TOracleQuery *Query, bool ForgetPrevious);
    TDebugQueryInfo *FCurrentInfo = nullptr;
    TDebugQueryInfo *FPreviousInfo = nullptr;
};

// Shows the viewer for Query modally (nothing for nullptr); ForgetPrevious
// first drops the remembered previous statement.
void ShowQueryDebug(TOracleQuery *Query, bool ForgetPrevious);

// The unit's state from one viewer to the next.
extern TDebugQueryInfo *PreviousQueryInfo;
extern bool CopyToClipboardChecked;
