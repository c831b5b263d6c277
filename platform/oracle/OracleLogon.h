// The component pack's logon dialog: asks for user, password, database and
// connect-as mode and logs the session on, with a limited number of retries.
#pragma once

#include "Oracle.h"

#include <QFlags>
#include <QObject>
#include <QPointer>

enum TLogonOption { ldDatabase = 0x01, ldDatabaseList = 0x02, ldConnectAs = 0x04 };
Q_DECLARE_FLAGS(TLogonOptions, TLogonOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLogonOptions)

class TOracleLogon : public QObject
{
    Q_OBJECT
public:
    explicit TOracleLogon(QObject *Owner = nullptr);
    ~TOracleLogon() override;

    TOracleSession *Session() const { return FSession; }
    void SetSession(TOracleSession *Session) { FSession = Session; }

    // ldDatabase shows the database, ldDatabaseList offers the aliases the
    // Oracle client knows, ldConnectAs the choice of normal, SYSDBA or SYSOPER.
    TLogonOptions Options = ldDatabase | ldDatabaseList;
    QString Caption = QStringLiteral("Підключення до Oracle");
    // Failed logons after the first that the dialog offers again.
    int Retries = 2;
    int AliasDropDownCount = 8;

    // Shows the dialog modally, filled from the session. OK stores the entries
    // in the session and logs it on; an Oracle error is shown in a message box
    // and the dialog comes back, up to Retries + 1 logons in all. Returns true
    // when OK was pressed at least once. Other exceptions leave Execute.
    bool Execute();

private:
    QPointer<TOracleSession> FSession;
};
