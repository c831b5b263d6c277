// A scripted Oracle server behind the pack's client seam, for tests: accounts,
// schemas with tables, the dict_setting version rows, statements made to fail,
// and a record of everything it was sent.
#pragma once

#include "Oracle.h"
#include "OracleClient.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

struct TScriptedAccount
{
    QString User;  // compared without regard to case
    QString Password;
    QStringList ConnectStrings;  // the connect strings it answers to (any case)
    QString Error;               // when set, the Oracle error it gives instead of a logon (once the password matched)
    bool AllowSysdba = false;
    bool AllowSysoper = false;
    QStringList VisibleSchemas;  // schemas besides its own whose tables all_tables lists
    QString Warning;  // when set, the Oracle warning a logon gives, e.g. "ORA-28002: the password will expire within 7 days"
};

struct TScriptedEvent
{
    enum TKind { LogOn, Execute, Commit, Rollback, LogOff };
    TKind Kind = Execute;
    int Connection = 0;  // 0 for a logon that failed
    QString User;        // logons: user and connect string, never the password
    QString Database;
    TConnectAs ConnectAs = TConnectAs::caNormal;
    QString Sql;  // statements: the text as sent
    QList<TOracleBind> Binds;
    QString Error;  // the Oracle error it answered with; empty when none
};

class ScriptedOracleServer : public OracleClient
{
public:
    ScriptedOracleServer();
    ~ScriptedOracleServer() override;  // uninstalls itself

    // Makes the pack use this server.
    void Install();

    void AddAccount(const TScriptedAccount &Account);
    // A connect string that gives this Oracle error, e.g. "ORA-12541: TNS:no listener".
    void SetConnectError(const QString &ConnectString, const QString &OracleText);
    void SetAliases(const QStringList &Aliases);
    // When set, loading the client library fails with this message.
    void SetLoadError(const QString &Message);

    // Schemas are named in capitals; tables case-sensitively ("XXX" and "xxx" differ).
    void AddTable(const QString &Schema, const QString &Table);
    bool HasTable(const QString &Schema, const QString &Table) const;
    QStringList Tables(const QString &Schema) const;

    // The setting_value of each dict_setting row with the key PROGRAM_VERSION_BRLN;
    // Null() for a null value.
    void SetVersionRows(const QVariantList &Values);

    // Statements whose normalised text contains the normalised Fragment fail with OracleText.
    void FailStatement(const QString &Fragment, const QString &OracleText);
    void FailCommit(const QString &OracleText);
    // Statements whose normalised text contains the normalised Fragment succeed with Result.
    void AnswerStatement(const QString &Fragment, const TOracleResult &Result);
    // Statements whose normalised text contains the normalised Fragment write Values (by bind name,
    // ":NAME", any case; Null() for null) into those binds once they succeed, as a PL/SQL block's out values;
    // they succeed when nothing else answers them.
    void SetOutBinds(const QString &Fragment, const QVariantMap &Values);

    const QList<TScriptedEvent> &Record() const;
    // The record in short lines: "logon brln@XE", "logon brln@XE failed: ORA-01017: ...",
    // "execute <normalised statement>", "execute ... failed: ORA-...", "commit", "rollback", "logoff".
    QStringList RecordLines() const;
    QStringList ExecutedStatements() const;  // normalised, in order
    void ClearRecord();
    int OpenConnections() const;

    // A statement's text with case folded, white space runs made one space, and
    // no space around ( ) , = ; ||.
    static QString Normalised(const QString &Sql);

    void Load() override;
    std::unique_ptr<OracleConnection> LogOn(const QString &Username, const QString &Password, const QString &Database,
                                            TConnectAs ConnectAs) override;
    QStringList Aliases() override;

    // The warning of the account a logon of User at Database reaches; empty when none.
    QString LogOnWarning(const QString &User, const QString &Database) const;

    struct TState;

private:
    std::shared_ptr<TState> FState;
};

// A session with these logon values, logged on through the installed client.
std::unique_ptr<TOracleSession> ConnectedSession(const QString &User, const QString &Password, const QString &Database);

// A server, installed, with one account answering Database.
std::unique_ptr<ScriptedOracleServer> InstalledServer(const QString &User, const QString &Password, const QString &Database);

// A query's result of one row with one column.
TOracleResult OneValueResult(const QString &Column, const QVariant &Value);

// The Oracle error of a server text: the code from its leading "ORA-nnnnn".
EOracleError OracleErrorOf(const QString &OracleText);
