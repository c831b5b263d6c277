// The main form's set-up shared by the programs that drive the whole form.
#include "MainFormSetup.h"

#include "LogonPassword.h"
#include "ScriptedOracleServer.h"
#include "dataMain.h"
#include "fMain.h"

#include <QFile>
#include <QTest>

namespace {

const char *const RegistryVariable = "PATCH48136_REGISTRY";
const char *const SettingsVariable = "PATCH48136_SETTINGS";

bool WriteFile(const QString &Path, const QByteArray &Bytes)
{
    QFile file(Path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(Bytes) == Bytes.size();
}

}

TMainFormSetup::TMainFormSetup(ScriptedOracleServer &Server)
{
    const QString registry = FDir.filePath(QStringLiteral("registry.reg"));
    const QString settings = FDir.filePath(QStringLiteral("settings.ini"));
    FWritten = FDir.isValid()
               && WriteFile(registry, "Windows Registry Editor Version 5.00\n\n"
                                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Marvik\\InstalledComponents\\SERVER]\n"
                                      "\"PATH\"=\"C:\\\\Brelan\"\n")
               && WriteFile(settings,
                            "[Logon]\nIntegerPart=17\nFractionPart=7310512\nBase=3.3\nSubtrahend=12345.5\nDivisor=7\n");
    // Without the settings the password cannot be derived.
    if (!FWritten)
        return;
    FRegistryVariable.emplace(RegistryVariable, registry);
    FSettingsVariable.emplace(SettingsVariable, settings);
    const TLogonSettings logon = LoadLogonSettings();
    Server.AddAccount({QStringLiteral("brln"),
                       DerivePassword(LogonNumber(logon), logon),
                       {GetLocalComputerName() + QStringLiteral(":1521/XE")}});
    Server.SetVersionRows({QStringLiteral("1.1.3.4")});
}

TMainFormSetup::~TMainFormSetup()
{
    CloseForms();
}

bool TMainFormSetup::FilesWritten() const
{
    return FWritten;
}

bool TMainFormSetup::ShowForms()
{
    frmMain = new TfrmMain;
    dmMain = new TdmMain;
    FShown = true;
    frmMain->show();
    return QTest::qWaitForWindowExposed(frmMain);
}

void TMainFormSetup::CloseForms()
{
    if (!FShown)
        return;
    FShown = false;
    delete frmMain;
    frmMain = nullptr;
    delete dmMain;
    dmMain = nullptr;
}
