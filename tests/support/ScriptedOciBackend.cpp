// The scripted Oracle server behind the fake client library: the pack's values in, codes and texts out.
#include "ScriptedOciBackend.h"

#include "Oracle.h"
#include "ScriptedOracleServer.h"
#include "Variants.h"

namespace {

const QString NotConnected = QStringLiteral("ORA-03114: not connected to ORACLE");

// The pack's variable type for an external type the client binds with.
qint16 PackType(int SqlType)
{
    switch (SqlType) {
    case 1: return otString;
    case 3: return otInteger;
    case 22: return otFloat;
    case 12: return otDate;
    default: return qint16(SqlType);
    }
}

// Runs Call, turning an Oracle error into Error.
template <class F>
bool Answered(FakeOciError &Error, F &&Call)
{
    try {
        Call();
        return true;
    } catch (const EOracleError &e) {
        Error = {e.ErrorCode(), e.Message()};
    } catch (const Exception &e) {
        Error = {0, e.Message()};
    }
    return false;
}

}

ScriptedOciBackend::ScriptedOciBackend(ScriptedOracleServer &Server) : FServer(Server)
{
}

ScriptedOciBackend::~ScriptedOciBackend() = default;

int ScriptedOciBackend::LogOn(const QString &User, const QString &Password, const QString &Database, int ConnectAs,
                              FakeOciError &Error)
{
    std::shared_ptr<OracleConnection> connection;
    if (!Answered(Error, [&] { connection = FServer.LogOn(User, Password, Database, TConnectAs(ConnectAs)); }))
        return 0;
    const QString warning = FServer.LogOnWarning(User, Database);
    if (!warning.isEmpty())
        Error = {OracleErrorOf(warning).ErrorCode(), warning};
    FSessions.insert(++FLastSession, connection);
    return FLastSession;
}

std::shared_ptr<OracleConnection> ScriptedOciBackend::Connection(int Session, FakeOciError &Error) const
{
    auto connection = FSessions.value(Session);
    if (!connection)
        Error = {3114, NotConnected};
    return connection;
}

bool ScriptedOciBackend::Execute(int Session, const QString &Sql, QList<FakeOciBind> &Binds, FakeOciResult &Result,
                                 FakeOciError &Error)
{
    const auto connection = Connection(Session, Error);
    if (!connection)
        return false;
    QList<TOracleBind> binds;
    for (const FakeOciBind &b : Binds)
        binds.append({b.Name, PackType(b.SqlType), false, b.Value.isValid() ? b.Value : Null()});
    TOracleResult result;
    if (!Answered(Error, [&] { result = connection->Execute(Sql, binds); }))
        return false;
    for (int i = 0; i < Binds.size() && i < binds.size(); ++i)
        Binds[i].Value = VarIsNull(binds[i].Value) ? QVariant() : binds[i].Value;
    Result = {result.Columns, result.Rows, result.RowsProcessed};
    return true;
}

bool ScriptedOciBackend::Commit(int Session, FakeOciError &Error)
{
    const auto connection = Connection(Session, Error);
    return connection && Answered(Error, [&] { connection->Commit(); });
}

bool ScriptedOciBackend::Rollback(int Session, FakeOciError &Error)
{
    const auto connection = Connection(Session, Error);
    return connection && Answered(Error, [&] { connection->Rollback(); });
}

void ScriptedOciBackend::LogOff(int Session)
{
    if (const auto connection = FSessions.take(Session)) {
        FakeOciError ignored;
        Answered(ignored, [&] { connection->LogOff(); });
    }
}
