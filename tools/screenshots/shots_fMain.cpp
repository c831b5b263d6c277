// Screenshot of the main form after an update run against the scripted server, with its log lines.
#include "Screenshots.h"

#include "MainFormSetup.h"
#include "ScriptedOracleServer.h"
#include "VclTest.h"
#include "fMain.h"
#include "libDialogs.h"

#include <QTest>

namespace {

void ShowMainForm()
{
    ScriptedOracleServer server;
    server.Install();
    TMainFormSetup setup(server);
    if (!setup.FilesWritten())
        qWarning("main form's files not written");
    server.AddTable(QStringLiteral("BRLN"), QStringLiteral("XXX"));
    if (!setup.ShowForms())
        qWarning("main form not exposed");
    WhenModal([](QWidget *message) {
        SaveShot(message, QStringLiteral("fMain_success"));
        QTest::mouseClick(message->findChild<TFlatButton *>(), Qt::LeftButton);
    });
    QTest::mouseClick(frmMain->btnBrelan, Qt::LeftButton);
    QCoreApplication::processEvents();
    SaveShot(frmMain, QStringLiteral("fMain"));
}

const ShotRegistrar registrar("fMain", ShowMainForm);

}  // namespace
