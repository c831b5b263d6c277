// Timing of the two parsers that read outside text: the registry file and the script splitter.
#include "Bench.h"

#include "OracleScript.h"
#include "Registry.h"
#include "VclTest.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr qsizetype RegistryBytes = 1024 * 1024;
constexpr int ScriptCommands = 32000;

// Keys nested hundreds deep, each followed by values and, every few keys, the
// deletion of an earlier branch: what made the reader slow.
QByteArray DeepRegistryFile()
{
    QByteArray text = "Windows Registry Editor Version 5.00\r\n\r\n";
    QByteArray path = "HKEY_LOCAL_MACHINE\\SOFTWARE";
    for (int n = 0; text.size() < RegistryBytes; ++n) {
        path += "\\k" + QByteArray::number(n % 1000);
        text += '[' + path + "]\r\n\"Name" + QByteArray::number(n) + "\"=\"value " + QByteArray::number(n) + "\"\r\n";
        if (n % 8 == 7)
            text += "[-" + path + "\\gone]\r\n";
        if (n % 2000 == 1999)
            path = "HKEY_LOCAL_MACHINE\\SOFTWARE\\b" + QByteArray::number(n);
    }
    text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Marvik\\InstalledComponents\\SERVER]\r\n\"PATH\"=\"C:\\\\Brelan\"\r\n";
    return text;
}

QStringList LongScript()
{
    QStringList lines;
    for (int n = 0; n < ScriptCommands; ++n) {
        switch (n % 3) {
        case 0: lines << QStringLiteral("insert into t values (%1);").arg(n); break;
        case 1:
            lines << QStringLiteral("-- block %1").arg(n) << QStringLiteral("begin") << QStringLiteral("  null;")
                  << QStringLiteral("end;") << QStringLiteral("/");
            break;
        default: lines << QStringLiteral("update t") << QStringLiteral("   set c = %1;").arg(n);
        }
    }
    return lines;
}

}  // namespace

int BenchParsing(const TBenchOptions &)
{
    QTextStream out(stdout);
    int failures = 0;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.reg"));
    QFile file(path);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(DeepRegistryFile()) < RegistryBytes)
        return 1;
    file.close();
    QElapsedTimer timer;
    {
        const TScopedEnv registryPath("PATCH48136_REGISTRY", path);
        timer.start();
        TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        const bool found = registry.OpenKeyReadOnly(QStringLiteral("SOFTWARE\\Marvik\\InstalledComponents\\SERVER"))
                           && !registry.ReadString(QStringLiteral("PATH")).isEmpty();
        out << "registry file of " << file.size() << " bytes: " << timer.elapsed() << " ms\n";
        failures += found ? 0 : 1;
    }

    const QStringList script = LongScript();
    timer.start();
    const std::vector<TOracleCommand> commands = TOracleScript::SplitCommands(script);
    out << "script of " << ScriptCommands << " commands: " << timer.elapsed() << " ms\n";
    failures += int(commands.size()) == ScriptCommands ? 0 : 1;
    out.flush();
    return failures == 0 ? 0 : 1;
}
