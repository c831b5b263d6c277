// The bench program: runs the named benchmark (all when none is named) and prints its numbers.
#include "Bench.h"

#include "Forms.h"

#include <QByteArray>
#include <cstdio>
#include <cstring>

namespace {

struct TBench
{
    const char *Name;
    int (*Run)(const TBenchOptions &);
};

const TBench Benches[] = {
    {"update", BenchUpdate},
    {"parsing", BenchParsing},
};

int Usage()
{
    std::fprintf(stderr, "usage: bench [update|parsing] [--runs N] [--delay-ms D]\n");
    return 2;
}

bool ReadCount(const char *Text, int Minimum, int &Value)
{
    bool ok = false;
    const int value = QByteArray(Text).toInt(&ok);
    if (!ok || value < Minimum)
        return false;
    Value = value;
    return true;
}

}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    TBenchOptions options;
    const char *only = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            if (!ReadCount(argv[++i], 1, options.Runs))
                return Usage();
        } else if (std::strcmp(argv[i], "--delay-ms") == 0 && i + 1 < argc) {
            if (!ReadCount(argv[++i], 0, options.DelayMs))
                return Usage();
        } else if (i == 1 && argv[i][0] != '-') {
            only = argv[i];
        } else {
            return Usage();
        }
    }
    bool found = false;
    int result = 0;
    for (const TBench &bench : Benches) {
        if (only && std::strcmp(only, bench.Name) != 0)
            continue;
        found = true;
        result = std::max(result, bench.Run(options));
    }
    return found ? result : Usage();
}
