// Replays a fuzz target's corpus (files, or folders of files) where libFuzzer is not at hand.
#include "FuzzSupport.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv)
{
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const QFileInfo arg(QString::fromLocal8Bit(argv[i]));
        QFileInfoList files;
        if (arg.isDir())
            files = QDir(arg.filePath()).entryInfoList(QDir::Files, QDir::Name);
        else
            files.append(arg);
        for (const QFileInfo &info : std::as_const(files)) {
            QFile file(info.filePath());
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(info.filePath()));
                return 1;
            }
            const QByteArray bytes = file.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
            ++replayed;
        }
    }
    // An empty corpus is a mistake in the build, not a pass.
    if (replayed == 0) {
        std::fprintf(stderr, "no input replayed\n");
        return 1;
    }
    std::printf("%d inputs replayed\n", replayed);
    return 0;
}
