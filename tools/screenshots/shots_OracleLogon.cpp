// Screenshots of the component pack's logon dialog and its failed-logon message.
#include "Screenshots.h"

#include "OracleLogon.h"
#include "ScriptedOracleServer.h"
#include "VclTest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Logs on against a scripted server to which no account is added, so the attempt leads to the
// failure message, the second picture.
void ShowLogon()
{
    ScriptedOracleServer server;
    server.Install();
    server.SetAliases({QStringLiteral("XE"), QStringLiteral("BRELAN"), QStringLiteral("ORCL")});
    TOracleSession session;
    session.LogonUsername = QStringLiteral("brln");
    session.LogonPassword = QStringLiteral("********");
    session.LogonDatabase = QStringLiteral("SERVER01:1521/XE");
    TOracleLogon logon;
    logon.SetSession(&session);
    logon.Options = ldDatabase | ldDatabaseList | ldConnectAs;
    logon.Caption = QStringLiteral("Підключення до бази");
    logon.Retries = 0;
    // Registered before Execute, which blocks while the dialog is up. The inner callback is
    // likewise registered before btnOK is clicked, because that click does not return until the
    // message box is closed.
    WhenModal([](QWidget *dialog) {
        SaveShot(dialog, QStringLiteral("OracleLogon"));
        WhenModal([](QWidget *box) {
            SaveShot(box, QStringLiteral("OracleLogon_failed"));
            // Closes the message box, which lets the click on btnOK below return.
            static_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
        });
        dialog->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    logon.Execute();
}

const ShotRegistrar registrar("OracleLogon", ShowLogon);

}
