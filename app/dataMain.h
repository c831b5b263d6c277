// The data module of the patch runner: is the database server installed here,
// and is the fix already in place.
#pragma once

#include <QObject>

class TOracleDataSet;
class TOracleSession;

class TdmMain : public QObject
{
    Q_OBJECT
public:
    explicit TdmMain(QObject *Parent = nullptr);

    TOracleDataSet *odsKilk = nullptr;

    bool IsServerInstalled();
    bool IsPatchApplied(TOracleSession *Session);
};

extern TdmMain *dmMain;
