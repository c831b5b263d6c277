// What the fuzz targets share: input as text, a scratch file for readers of files, a GUI application for fonts.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size);

inline QByteArray FuzzBytes(const uint8_t *Data, size_t Size)
{
    return QByteArray(reinterpret_cast<const char *>(Data), qsizetype(Size));
}

// Writes Bytes to a file of its own (a fresh name each time: QSettings caches
// what it read by path) and names it in the environment variable the reader
// takes its path from. The file goes when the returned object does.
class TFuzzFile
{
public:
    TFuzzFile(const char *Variable, const QByteArray &Bytes)
    {
        static QTemporaryDir dir;
        static quint64 serial = 0;
        FFile.setFileName(dir.filePath(QString::number(++serial)));
        if (FFile.open(QIODevice::WriteOnly))
            FFile.write(Bytes);
        FFile.close();
        qputenv(Variable, FFile.fileName().toLocal8Bit());
    }
    ~TFuzzFile() { FFile.remove(); }

private:
    QFile FFile;
};

// Fonts need a GUI application; the offscreen platform unless one is named.
inline void EnsureGuiApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    if (QGuiApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's warnings about odd text (fonts lacking a script) would drown the fuzzer's own output.
    qInstallMessageHandler([](QtMsgType Type, const QMessageLogContext &, const QString &Message) {
        if (Type == QtCriticalMsg || Type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(Message));
    });
    static QGuiApplication app(argc, argv);
}
