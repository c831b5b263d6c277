// The data module's two checks.
#include "dataMain.h"

#include "Forms.h"
#include "OracleData.h"
#include "Registry.h"

TdmMain *dmMain = nullptr;

TdmMain::TdmMain(QObject *Parent) : QObject(Parent)
{
    setObjectName(QStringLiteral("dmMain"));
    odsKilk = new TOracleDataSet(this);
    odsKilk->setObjectName(QStringLiteral("odsKilk"));
    // Only the session's own schema: the script drops the table there, so a
    // table of that name elsewhere must not make every run try again.
    odsKilk->SQL = QStringList{
        QStringLiteral("select count(1) as kilk"),
        QStringLiteral("from   all_tables alt"),
        QStringLiteral("where  upper(alt.table_name) = upper('xxx')"),
        QStringLiteral("and    alt.owner = sys_context('userenv', 'current_schema')"),
    };
}

bool TdmMain::IsServerInstalled()
{
    bool result = false;
    TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    bool opened = false;
    try {
        opened = registry.OpenKeyReadOnly(QStringLiteral("SOFTWARE\\Marvik\\InstalledComponents\\SERVER"));
    } catch (const ERegistryException &e) {
        // A registry file that cannot be read or parsed is a registry that
        // cannot be read: the program must not run where it cannot tell.
        // The box says why before the program ends.
        Application->ShowException(e.Message());
    }
    if (opened && registry.ValueExists(QStringLiteral("PATH")))
        result = !registry.ReadString(QStringLiteral("PATH")).isEmpty();
    return result;
}

bool TdmMain::IsPatchApplied(TOracleSession *Session)
{
    odsKilk->SetSession(Session);
    odsKilk->Close();
    odsKilk->Open();
    const TField *kilk = odsKilk->FindField(QStringLiteral("KILK"));
    if (!kilk)
        throw Exception(QStringLiteral("Field 'KILK' not found"));
    return kilk->AsInteger() == 0;
}
