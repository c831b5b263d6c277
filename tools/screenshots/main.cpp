// Writes a PNG of every window of the system under the build folder.
#include "Screenshots.h"

#include "Forms.h"
#include "Graphics.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <cstdio>
#include <map>
#include <string>

namespace {
// The map is created on first use, because registrars in other source files run before main and in
// no fixed order between them.
std::map<std::string, TShotProducer> &Producers()
{
    static std::map<std::string, TShotProducer> producers;
    return producers;
}
QString &OutDir()
{
    static QString dir;
    return dir;
}
}

ShotRegistrar::ShotRegistrar(const char *Area, TShotProducer Producer)
{
    // A second registration under the same area name replaces the first.
    Producers()[Area] = std::move(Producer);
}

void SaveShot(QWidget *Window, const QString &Name)
{
    const QString path = OutDir() + "/" + Name + ".png";
    Window->grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    QApplication::setFont(DesktopFont(11));
    OutDir() = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QCoreApplication::applicationDirPath() + "/../../screenshots";
    QDir().mkpath(OutDir());
    OutDir() = QDir(OutDir()).absolutePath();
    for (auto &[area, produce] : Producers())
        produce();
    return 0;
}
