// The scripted Oracle server as the server behind the fake Oracle client library.
#pragma once

#include "FakeOciBackend.h"

#include <QHash>
#include <memory>

class OracleConnection;
class ScriptedOracleServer;

class ScriptedOciBackend : public FakeOciBackend
{
public:
    explicit ScriptedOciBackend(ScriptedOracleServer &Server);
    ~ScriptedOciBackend() override;

    int LogOn(const QString &User, const QString &Password, const QString &Database, int ConnectAs,
              FakeOciError &Error) override;
    bool Execute(int Session, const QString &Sql, QList<FakeOciBind> &Binds, FakeOciResult &Result,
                 FakeOciError &Error) override;
    bool Commit(int Session, FakeOciError &Error) override;
    bool Rollback(int Session, FakeOciError &Error) override;
    void LogOff(int Session) override;

private:
    // The session's connection; none, with Error set, when it has ended.
    std::shared_ptr<OracleConnection> Connection(int Session, FakeOciError &Error) const;

    ScriptedOracleServer &FServer;
    QHash<int, std::shared_ptr<OracleConnection>> FSessions;
    int FLastSession = 0;
};
