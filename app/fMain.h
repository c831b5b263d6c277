// The main form: connection fields, the update button, the log box, and the
// database components of the one update request.
#pragma once

#include "Forms.h"
#include "LogonPassword.h"

#include <optional>

class QLineEdit;
class TButton;
class TLabel;
class TMemo;
class TOracleLogon;
class TOracleQuery;
class TOracleScript;
class TOracleSession;

class TfrmMain : public TForm
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *Parent = nullptr);

    TOracleSession *ossMain = nullptr;
    TLabel *lblComputerName = nullptr;
    TLabel *lblPort = nullptr;
    TLabel *lblService = nullptr;
    QLineEdit *edtComputerName = nullptr;
    QLineEdit *edtPORT = nullptr;
    QLineEdit *edtServiceName = nullptr;
    TButton *btnBrelan = nullptr;
    TOracleScript *osPatchScript = nullptr;
    TMemo *memOutput = nullptr;
    TOracleLogon *olgnMain = nullptr;
    TLabel *lblServerOnly = nullptr;
    TOracleQuery *oqryCheckVersion = nullptr;

    void FormShow(QObject *Sender);
    bool ConnectToDatabase();
    bool ShowLogonDialog();
    void btnBrelanClick(QObject *Sender);
    void osPatchScriptCommand(TOracleScript *Sender, bool &Handled);
    void osPatchScriptOutput(TOracleScript *Sender, const QString &Msg);
    void osPatchScriptError(TOracleScript *Sender);

private:
    // Reads the deployment settings and the logon number from them.
    void LoadSettings();
    void RunUpdate();

    long double FLogonValue = 0;
    std::optional<TLogonSettings> FSettings;
    QString FScriptError;
};

// The local computer's name as Windows reports it.
QString GetLocalComputerName();

// The one-character password the session holds outside a connection attempt.
extern const QString LogonPasswordPlaceholder;

extern TfrmMain *frmMain;
