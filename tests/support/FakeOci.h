// The fake Oracle client library under test control: where it lives, which server
// answers it, and what it counted (server round trips, live handles).
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class ScriptedOracleServer;

namespace FakeOci {

QString Home();          // an ORACLE_HOME holding lib/libclntsh.so of the full fake
QString OldHome();       // one whose client reports release 11.1
QString NoSymbolHome();  // one whose library lacks OCIStmtFetch2

// While alive: the fake answers with the server, ORACLE_HOME is Home() and the pack
// uses its default client. Afterwards the fake has no server and ORACLE_HOME is as before;
// the default client stays installed.
class TUse
{
public:
    explicit TUse(ScriptedOracleServer &Server);
    ~TUse();
    TUse(const TUse &) = delete;
    TUse &operator=(const TUse &) = delete;

private:
    struct TState;
    std::unique_ptr<TState> FState;
};

std::unique_ptr<TUse> Use(ScriptedOracleServer &Server);

int ServerCalls();              // round trips since the last reset
QStringList ServerCallNames();  // e.g. "OCIServerAttach", "OCISessionBegin", "OCIStmtExecute", ...
void ResetServerCalls();
int LiveHandles();            // handles and descriptors allocated and not freed, the environment included
void SetCallDelayMs(int Ms);  // a pause inside every server round trip
// The describe reports the result column of this name (any case) with this internal type code
// (e.g. 23 RAW, 112 CLOB) instead of the one its values suggest; 0 undoes it.
void SetColumnType(const QString &Column, int TypeCode);

}
