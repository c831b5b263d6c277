// Program entry of the patch runner: application title, main form, data module, message loop.
#include "Forms.h"
#include "Graphics.h"
#include "dataMain.h"
#include "fMain.h"

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    QApplication::setFont(DesktopFont(11));
    QCoreApplication::setApplicationVersion(QStringLiteral(PFIX_VERSION));
    Application->SetTitle(QStringLiteral("patch_48136"));
    // The main form first, so it becomes the application's main form; it is
    // shown only in Run, when the data module is already in place.
    frmMain = new TfrmMain;
    Application->CreateForm(frmMain);
    dmMain = new TdmMain;
    Application->CreateForm(dmMain);
    Application->Run();
    return 0;
}
