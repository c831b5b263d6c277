// The seam between the component pack and an Oracle server: logon, statements
// with bind variables, commit, roll back, log off and the aliases the client knows.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

enum class TConnectAs { caNormal, caSYSDBA, caSYSOPER };

// One bind variable of a statement; the server may write an out value back.
struct TOracleBind
{
    QString Name;  // with its leading colon, in capitals
    qint16 DataType = 0;
    bool IsPLSQLTable = false;
    QVariant Value;
};

// What a statement gave: the rows of a query, the rows a statement processed.
struct TOracleResult
{
    bool IsQuery = false;
    QStringList Columns;
    QList<QVariantList> Rows;
    int RowsProcessed = 0;
};

// A logged-on connection. Every operation raises EOracleError (code and the
// server's text, no trailing line break) for an Oracle error.
class OracleConnection
{
public:
    virtual ~OracleConnection() = default;
    virtual TOracleResult Execute(const QString &Sql, QList<TOracleBind> &Binds) = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual void LogOff() = 0;
};

// The Oracle client of the machine.
class OracleClient
{
public:
    virtual ~OracleClient() = default;
    // Loads the client library when not loaded yet; raises Exception when it cannot.
    virtual void Load() = 0;
    // Raises EOracleError when the server refuses the logon.
    virtual std::unique_ptr<OracleConnection> LogOn(const QString &Username, const QString &Password,
                                                    const QString &Database, TConnectAs ConnectAs) = 0;
    // The connect aliases the client knows (tnsnames.ora); empty when it knows none.
    virtual QStringList Aliases() = 0;
};

// The client the pack uses: the one installed with SetOracleClient, else the default.
OracleClient &GetOracleClient();
// Installs Client (not owned) in place of the default; nullptr restores the default.
void SetOracleClient(OracleClient *Client);
