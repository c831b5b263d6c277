// Screenshot of the main form after an update run against the scripted server, with its log lines.
#include "Screenshots.h"

#include "LogonPassword.h"
#include "ScriptedOracleServer.h"
#include "VclTest.h"
#include "dataMain.h"
#include "fMain.h"
#include "libDialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

void WriteFile(const QString &Path, const QByteArray &Contents)
{
    QFile file(Path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(Contents);
}

void ShowMainForm()
{
    QTemporaryDir dir;
    const QString registry = dir.filePath(QStringLiteral("registry.reg"));
    WriteFile(registry, "Windows Registry Editor Version 5.00\n\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Marvik\\InstalledComponents\\SERVER]\n"
                        "\"PATH\"=\"C:\\\\Brelan\"\n");
    const QString settings = dir.filePath(QStringLiteral("settings.ini"));
    WriteFile(settings, "[Logon]\nIntegerPart=17\nFractionPart=7310512\nBase=3.3\nSubtrahend=12345.5\nDivisor=7\n");
    const QByteArray oldRegistry = qgetenv("PATCH48136_REGISTRY"), oldSettings = qgetenv("PATCH48136_SETTINGS");
    qputenv("PATCH48136_REGISTRY", registry.toLocal8Bit());
    qputenv("PATCH48136_SETTINGS", settings.toLocal8Bit());

    ScriptedOracleServer server;
    server.Install();
    const TLogonSettings logon = LoadLogonSettings();
    TScriptedAccount account;
    account.User = QStringLiteral("brln");
    account.Password = DerivePassword(LogonNumber(logon), logon);
    account.ConnectStrings = {GetLocalComputerName() + QStringLiteral(":1521/XE")};
    server.AddAccount(account);
    server.AddTable(QStringLiteral("BRLN"), QStringLiteral("XXX"));
    server.SetVersionRows({QStringLiteral("1.1.3.4")});

    frmMain = new TfrmMain;
    dmMain = new TdmMain;
    frmMain->show();
    if (!QTest::qWaitForWindowExposed(frmMain))
        qWarning("main form not exposed");
    WhenModal([](QWidget *message) {
        SaveShot(message, QStringLiteral("fMain_success"));
        QTest::mouseClick(message->findChild<TFlatButton *>(), Qt::LeftButton);
    });
    QTest::mouseClick(frmMain->btnBrelan, Qt::LeftButton);
    QCoreApplication::processEvents();
    SaveShot(frmMain, QStringLiteral("fMain"));

    delete frmMain;
    frmMain = nullptr;
    delete dmMain;
    dmMain = nullptr;
    for (const auto &[name, value] :
         {std::pair{"PATCH48136_REGISTRY", oldRegistry}, std::pair{"PATCH48136_SETTINGS", oldSettings}})
        value.isEmpty() ? qunsetenv(name) : qputenv(name, value);
}

const ShotRegistrar registrar("fMain", ShowMainForm);

}  // namespace
