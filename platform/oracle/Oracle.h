// The component pack's session, query and variables, and the Oracle error.
#pragma once

#include "OracleClient.h"
#include "SysUtils.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <memory>

// An error the Oracle server raised; the message is the server's own text.
class EOracleError : public Exception
{
public:
    EOracleError(int Code, const QString &Message) : Exception(Message), FErrorCode(Code) {}
    int ErrorCode() const { return FErrorCode; }

private:
    int FErrorCode = 0;
};

// Variable type codes: Oracle's external data type numbers.
enum : qint16 {
    otString = 5,
    otInteger = 3,
    otFloat = 4,
    otLong = 8,
    otDate = 12,
    otLongRaw = 24,
    otObject = 108,
    otReference = 110,
    otCLOB = 112,
    otBLOB = 113,
    otBFile = 114,
    otCursor = 116,
};

enum class TIsolationLevel { ilUnchanged, ilReadCommitted, ilSerializable };

class TOracleQuery;

// A declared variable of a query.
class TVariableData
{
public:
    TVariableData(QString Name, qint16 DataType, bool IsPLSQLTable)
        : FName(std::move(Name)), FDataType(DataType), FIsPLSQLTable(IsPLSQLTable)
    {
    }

    // With its leading colon, in capitals.
    const QString &Name() const { return FName; }
    qint16 DataType() const { return FDataType; }
    bool IsPLSQLTable() const { return FIsPLSQLTable; }
    const QVariant &Value() const { return FValue; }
    void SetValue(const QVariant &Value) { FValue = Value; }

    // The one-line display text: a bracketed kind for PL/SQL tables, arrays,
    // LONG, LONG RAW, object, reference, LOB and cursor variables, "Null" for
    // a Null or unassigned value, else the value as VarToStr writes it.
    QString ValueText() const;

private:
    QString FName;
    qint16 FDataType = 0;
    bool FIsPLSQLTable = false;
    QVariant FValue;
};

// A query's declared variables, in declaration order.
class TVariables
{
public:
    int Count() const { return int(FItems.size()); }
    const TVariableData &Items(int Index) const { return FItems.at(Index); }
    TVariableData &Items(int Index) { return FItems[Index]; }
    // -1 when Name (with or without its colon, any case) is not declared.
    int IndexOf(const QString &Name) const;

    void Declare(const QString &Name, qint16 DataType, bool IsPLSQLTable);
    void Clear() { FItems.clear(); }

private:
    QList<TVariableData> FItems;
};

class TOracleSession : public QObject
{
    Q_OBJECT
public:
    explicit TOracleSession(QObject *Owner = nullptr);
    ~TOracleSession() override;

    // Stored for the next logon; an open connection is not touched.
    QString LogonUsername;
    QString LogonPassword;
    QString LogonDatabase;
    TConnectAs ConnectAs = TConnectAs::caNormal;
    TIsolationLevel IsolationLevel = TIsolationLevel::ilUnchanged;

    bool Connected() const { return FConnection != nullptr; }
    // True logs on and then applies the session's settings; false logs off.
    // Either does nothing when the session is already in that state.
    void SetConnected(bool Value);
    void LogOn();
    void LogOff();
    // Both do nothing when not connected.
    void Commit();
    void Rollback();

    // The open connection, nullptr when not connected.
    OracleConnection *Connection() const { return FConnection.get(); }

private:
    void ApplySettings(OracleConnection &Connection);

    std::unique_ptr<OracleConnection> FConnection;
};

class TOracleQuery : public QObject
{
    Q_OBJECT
public:
    // The query's owner is its QObject parent; its Name is its objectName.
    explicit TOracleQuery(QObject *Owner = nullptr);
    ~TOracleQuery() override;

    QString Name() const { return objectName(); }
    void SetName(const QString &Name) { setObjectName(Name); }
    QObject *Owner() const { return parent(); }

    QStringList SQL;

    TOracleSession *Session() const { return FSession; }
    void SetSession(TOracleSession *Session) { FSession = Session; }

    // The read of Debug: the own flag, unless the debugging extension supplies the getter.
    bool Debug() const;
    bool OwnDebug() const { return FDebug; }
    // Stores the query's own flag.
    void SetDebug(bool Value) { FDebug = Value; }

    // Runs the statement: "Session undefined" without a session, the client
    // library loaded, "Not logged on" without a connection, the debug step,
    // then the statement parsed, bound and executed. An Oracle error raises
    // EOracleError.
    void Execute();

    // Declared variables. Names are held with a leading colon, in capitals;
    // lookups accept a name with or without the colon, in any case.
    void DeclareVariable(const QString &Name, qint16 DataType);
    void DeclarePLSQLTable(const QString &Name, qint16 ElementType);
    void DeleteVariables() { FVariables.Clear(); }
    int VariableCount() const { return FVariables.Count(); }
    QString VariableName(int Index) const { return FVariables.Items(Index).Name(); }
    qint16 VariableType(int Index) const { return FVariables.Items(Index).DataType(); }
    // Raise Exception "Unknown variable: <Name>" for a name that is not declared.
    QVariant GetVariable(const QString &Name) const;
    void SetVariable(const QString &Name, const QVariant &Value);
    const TVariables &Variables() const { return FVariables; }

    // The result of the last execution.
    bool IsQuery() const { return FResult.IsQuery; }
    int RowsProcessed() const { return FResult.RowsProcessed; }
    int RowCount() const { return int(FResult.Rows.size()); }
    int FieldCount() const { return int(FResult.Columns.size()); }
    QString FieldName(int Index) const { return FResult.Columns.at(Index); }
    // -1 when the result has no such column (names compare without regard to case).
    int FieldIndex(const QString &Name) const;
    // The value of a column in a row of the result.
    QVariant Field(int Row, int Column) const { return FResult.Rows.at(Row).value(Column); }

private:
    int VariableIndexOrRaise(const QString &Name) const;

    QPointer<TOracleSession> FSession;
    bool FDebug = false;
    TVariables FVariables;
    TOracleResult FResult;
};

// What the query debugging extension plugs into the query execution: the
// getter behind TOracleQuery::Debug (nullptr: the query's own flag), and the
// debug step, called with the query when its Debug reads true, after the
// connection check and before the statement is parsed (nullptr: nothing). An
// exception raised by the step ends the execution before anything is sent.
using TQueryDebugGetter = bool (*)(const TOracleQuery &Query);
using TQueryDebugStep = void (*)(TOracleQuery &Query);
void SetQueryDebugGetter(TQueryDebugGetter Getter);
void SetQueryDebugStep(TQueryDebugStep Step);
