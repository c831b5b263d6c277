// The component pack's session, query and variables.
#include "Oracle.h"

#include "Classes.h"
#include "Variants.h"

namespace {

// Implements the pack's sessions, queries and bind variables on top of the Oracle client. A
// session owns its connection from a successful LogOn to LogOff; a query refers to a session,
// binds its declared variables by position, executes through that connection and keeps the result.
// These two pointers let an extension replace the Debug read and step in before a statement is
// sent.
TQueryDebugGetter QueryDebugGetter = nullptr;
// Both pointers are constant-initialised, so a registration made by another unit's static
// initialiser is not overwritten later, whatever the initialisation order.
TQueryDebugStep QueryDebugStep = nullptr;

// Gives one spelling for storing and searching: "id", ":id" and ":Id" become ":ID".
QString VariableKey(const QString &Name)
{
    const QString bare = Name.startsWith(u':') ? Name.mid(1) : Name;
    return u':' + bare.toUpper();
}

}

void SetQueryDebugGetter(TQueryDebugGetter Getter)
{
    QueryDebugGetter = Getter;
}

void SetQueryDebugStep(TQueryDebugStep Step)
{
    QueryDebugStep = Step;
}

// The order of the checks matters. A PL/SQL table carries its element type in FDataType, so it is
// recognised before the switch. The type is tested before Null, so an unassigned CLOB shows
// "(CLOB)" and not "Null". A list with a single element is not reported as "(Array)".
QString TVariableData::ValueText() const
{
    if (FIsPLSQLTable)
        return QStringLiteral("(PL/SQL Table)");
    if (VarIsArray(FValue) && FValue.toList().size() > 1)
        return QStringLiteral("(Array)");
    switch (FDataType) {
    case otLong: return QStringLiteral("(Long)");
    case otLongRaw: return QStringLiteral("(Long Raw)");
    case otObject: return QStringLiteral("(Object)");
    case otReference: return QStringLiteral("(Reference)");
    case otCLOB: return QStringLiteral("(CLOB)");
    case otBLOB: return QStringLiteral("(BLOB)");
    case otBFile: return QStringLiteral("(BFile)");
    case otCursor: return QStringLiteral("(Cursor)");
    default: break;
    }
    if (VarIsNull(FValue) || VarIsEmpty(FValue))
        return QStringLiteral("Null");
    return VarToStr(FValue);
}

int TVariables::IndexOf(const QString &Name) const
{
    const QString key = VariableKey(Name);
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems[i].Name() == key)
            return i;
    return -1;
}

// The replacement is a new object, so a variable declared again loses its value but keeps its
// index.
void TVariables::Declare(const QString &Name, qint16 DataType, bool IsPLSQLTable)
{
    TVariableData data(VariableKey(Name), DataType, IsPLSQLTable);
    // Declaring a name again replaces its declaration in place.
    const int index = IndexOf(Name);
    if (index >= 0)
        FItems[index] = std::move(data);
    else
        FItems.append(std::move(data));
}

TOracleSession::TOracleSession(QObject *Owner) : QObject(Owner)
{
}

TOracleSession::~TOracleSession()
{
    if (FConnection) {
        // An exception leaving a destructor would end the program, so a failed logoff is swallowed
        // here.
        try {
            FConnection->LogOff();
        } catch (const Exception &) {
            // The connection goes away with the session whatever the server answers.
        }
    }
}

void TOracleSession::SetConnected(bool Value)
{
    if (Value == Connected())
        return;
    if (Value)
        LogOn();
    else
        LogOff();
}

// FConnection is assigned last, so Connected() turns true only after the settings have been
// applied. A failure before that leaves the session logged off.
void TOracleSession::LogOn()
{
    if (FConnection)
        return;
    OracleClient &client = GetOracleClient();
    client.Load();
    std::unique_ptr<OracleConnection> connection = client.LogOn(LogonUsername, LogonPassword, LogonDatabase, ConnectAs);
    try {
        ApplySettings(*connection);
    } catch (...) {
        // A session whose settings could not be applied is not left half set up.
        try {
            connection->LogOff();
        } catch (const Exception &) {
        }
        // Rethrows the error from ApplySettings; an Exception from the clean-up logoff is dropped
        // so that it does not hide the cause.
        throw;
    }
    FConnection = std::move(connection);
}

// Takes the connection as a parameter because FConnection is still empty when LogOn calls it.
// ilUnchanged returns without sending a statement.
void TOracleSession::ApplySettings(OracleConnection &Connection)
{
    QString level;
    switch (IsolationLevel) {
    case TIsolationLevel::ilUnchanged: return;
    case TIsolationLevel::ilReadCommitted: level = QStringLiteral("read committed"); break;
    case TIsolationLevel::ilSerializable: level = QStringLiteral("serializable"); break;
    }
    QList<TOracleBind> none;
    Connection.Execute(QStringLiteral("alter session set isolation_level = ") + level, none);
}

void TOracleSession::LogOff()
{
    // The session counts as logged off even when the server reports an error on the way out.
    std::unique_ptr<OracleConnection> connection = std::move(FConnection);
    if (connection)
        connection->LogOff();
}

void TOracleSession::Commit()
{
    if (FConnection)
        FConnection->Commit();
}

void TOracleSession::Rollback()
{
    if (FConnection)
        FConnection->Rollback();
}

TOracleQuery::TOracleQuery(QObject *Owner) : QObject(Owner)
{
}

TOracleQuery::~TOracleQuery() = default;

bool TOracleQuery::Debug() const
{
    return QueryDebugGetter ? QueryDebugGetter(*this) : FDebug;
}

// The debug step runs after the connection check and before the variables are read, so values
// changed during the step are the ones bound.
void TOracleQuery::Execute()
{
    if (!FSession)
        throw Exception(QStringLiteral("Session undefined"));
    GetOracleClient().Load();
    if (!FSession->Connected())
        throw Exception(QStringLiteral("Not logged on"));
    if (QueryDebugStep && Debug()) {
        // The QPointer turns null if the query is destroyed during the step. It is tested first
        // because FSession is a member and cannot be read once the query is gone.
        QPointer<TOracleQuery> self(this);
        QueryDebugStep(*this);
        // The step runs a modal window; the query or its session may be gone after it.
        if (!self || !FSession || !FSession->Connected())
            throw Exception(QStringLiteral("Not logged on"));
    }
    QList<TOracleBind> binds;
    for (int i = 0; i < FVariables.Count(); ++i) {
        const TVariableData &v = FVariables.Items(i);
        binds.append({v.Name(), v.DataType(), v.IsPLSQLTable(), v.Value()});
    }
    // Cleared first, so a failed execution leaves an empty result and not the rows of the previous
    // one.
    FResult = TOracleResult();
    FResult = FSession->Connection()->Execute(StringsText(SQL), binds);
    // Copies the values back by position, as binds were built in declaration order. The second
    // bound keeps the index valid should there be fewer variables than binds.
    for (int i = 0; i < binds.size() && i < FVariables.Count(); ++i)
        FVariables.Items(i).SetValue(binds[i].Value);
}

void TOracleQuery::DeclareVariable(const QString &Name, qint16 DataType)
{
    FVariables.Declare(Name, DataType, false);
}

void TOracleQuery::DeclarePLSQLTable(const QString &Name, qint16 ElementType)
{
    FVariables.Declare(Name, ElementType, true);
}

// GetVariable and SetVariable go through here, so an undeclared name raises before -1 could be
// used as an index.
int TOracleQuery::VariableIndexOrRaise(const QString &Name) const
{
    const int index = FVariables.IndexOf(Name);
    if (index < 0)
        throw Exception(QStringLiteral("Unknown variable: ") + Name);
    return index;
}

QVariant TOracleQuery::GetVariable(const QString &Name) const
{
    return FVariables.Items(VariableIndexOrRaise(Name)).Value();
}

void TOracleQuery::SetVariable(const QString &Name, const QVariant &Value)
{
    FVariables.Items(VariableIndexOrRaise(Name)).SetValue(Value);
}

// When column names repeat, the first match is returned; later ones are reachable by index.
int TOracleQuery::FieldIndex(const QString &Name) const
{
    for (int i = 0; i < FResult.Columns.size(); ++i)
        if (FResult.Columns[i].compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
