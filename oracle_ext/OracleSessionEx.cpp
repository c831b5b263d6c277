// The session debug switch and the query debug step.
#include "OracleSessionEx.h"

#include "OracleQueryDebug.h"
#include "libMessageMemo.h"

// Connects query debugging to the Oracle pack: a static initialiser registers QueryDebugRead and
// QueryDebugStepRun, which TOracleQuery then calls while executing. The step passes the query to
// this hook, or to the memo dialog while no TOracleSessionEx has been constructed.
TQueryDebugHook QueryDebugHook = nullptr;

namespace {
// The pack's query execution reads Debug and runs the step through these from
// program start; the extension is always linked whole, so this runs in every
// program that links it.
[[maybe_unused]] const bool StepInstalled = (SetQueryDebugGetter(&QueryDebugRead), SetQueryDebugStep(&QueryDebugStepRun),
                                             true);
}

TOracleSessionEx::TOracleSessionEx(QObject *Owner) : TOracleSession(Owner)
{
    QueryDebugHook = &QueryDebugCallback;
}

TOracleSessionEx::~TOracleSessionEx() = default;

void QueryDebugCallback(TOracleQuery *Query)
{
    ShowQueryDebug(Query, false);
}

bool QueryDebugRead(const TOracleQuery &Query)
{
    // The cast gives nullptr for a missing or plain session, which leaves the decision to the
    // query's own flag.
    if (const auto *session = qobject_cast<const TOracleSessionEx *>(Query.Session()); session && session->DebugChild)
        return true;
    // It has to be OwnDebug: Debug() calls this function through the getter and would recurse
    // without end.
    return Query.OwnDebug();
}

void QueryDebugStepRun(TOracleQuery &Query)
{
    if (QueryDebugHook) {
        QueryDebugHook(&Query);
        return;
    }
    // The viewer's text, but captioned with the query's own name, where the viewer takes its owner's.
    ShowMessageMemo(Query.Name(), QueryDisplayText(Query), true);
}
