// A session that switches debugging on for all its queries, the query debug
// hook, and the debug step of the pack's statement execution.
#pragma once

#include "Oracle.h"

#include <QVariantList>

class TOracleSessionEx : public TOracleSession
{
    Q_OBJECT
public:
    explicit TOracleSessionEx(QObject *Owner = nullptr);
    ~TOracleSessionEx() override;

    // Stored with the session; nothing reads it.
    bool Debug = false;
    // Every query of this session reports Debug.
    bool DebugChild = false;

private:
    // The parameter collection the session owns; nothing fills or reads it.
    QVariantList FParams;
};

// Called with a query about to run whose Debug is set; nullptr until the first
// TOracleSessionEx is constructed, never reset.
using TQueryDebugHook = void (*)(TOracleQuery *Query);
extern TQueryDebugHook QueryDebugHook;

// The hook installed by TOracleSessionEx: opens the query debug viewer.
void QueryDebugCallback(TOracleQuery *Query);

// The pack's Debug read: the query's own flag, or its TOracleSessionEx's DebugChild.
bool QueryDebugRead(const TOracleQuery &Query);
// The debug step: the hook when installed, else the statement and its
// variables in the memo dialog.
void QueryDebugStepRun(TOracleQuery &Query);
