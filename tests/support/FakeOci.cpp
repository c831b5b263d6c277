// Control of the fake Oracle client library: loaded through the loader like the real one,
// reached through its own fakeoci_* calls.
#include "FakeOci.h"

#include "OracleClient.h"
#include "ScriptedOciBackend.h"
#include "ScriptedOracleServer.h"
#include "VclTest.h"

#include <QByteArray>
#include <QtGlobal>

#include <dlfcn.h>
#include <optional>

namespace {

// The fake the tests and the pack's client share: the same file gives the same loaded library.
void *Library()
{
    static void *library = nullptr;
    if (!library) {
        library = dlopen(QString(FakeOci::Home() + QStringLiteral("/lib/libclntsh.so")).toLocal8Bit().constData(),
                         RTLD_NOW | RTLD_LOCAL);
        if (!library)
            qFatal("fake Oracle client library not loaded: %s", dlerror());
    }
    return library;
}

template <class F>
F *Call(const char *Name)
{
    void *symbol = dlsym(Library(), Name);
    if (!symbol)
        qFatal("fake Oracle client library lacks %s", Name);
    return reinterpret_cast<F *>(symbol);
}

}

namespace FakeOci {

QString Home()
{
    return QStringLiteral(FAKEOCI_BUILD_DIR "/fakeoci");
}

QString OldHome()
{
    return QStringLiteral(FAKEOCI_BUILD_DIR "/fakeoci-old");
}

QString NoSymbolHome()
{
    return QStringLiteral(FAKEOCI_BUILD_DIR "/fakeoci-nosym");
}

struct TUse::TState
{
    std::unique_ptr<ScriptedOciBackend> Backend;
    std::optional<TScopedEnv> OracleHome;
};

TUse::TUse(ScriptedOracleServer &Server) : FState(std::make_unique<TState>())
{
    FState->Backend = std::make_unique<ScriptedOciBackend>(Server);
    Call<void(FakeOciBackend *)>("fakeoci_set_backend")(FState->Backend.get());
    FState->OracleHome.emplace("ORACLE_HOME", Home());
    SetOracleClient(nullptr);
}

TUse::~TUse()
{
    Call<void(FakeOciBackend *)>("fakeoci_set_backend")(nullptr);
}

std::unique_ptr<TUse> Use(ScriptedOracleServer &Server)
{
    return std::make_unique<TUse>(Server);
}

int ServerCalls()
{
    return int(ServerCallNames().size());
}

QStringList ServerCallNames()
{
    QStringList names;
    Call<void(QStringList *)>("fakeoci_server_call_names")(&names);
    return names;
}

void ResetServerCalls()
{
    Call<void()>("fakeoci_reset_server_calls")();
}

int LiveHandles()
{
    return Call<int()>("fakeoci_live_handles")();
}

void SetCallDelayMs(int Ms)
{
    Call<void(int)>("fakeoci_set_call_delay_ms")(Ms);
}

void SetColumnType(const QString &Column, int TypeCode)
{
    Call<void(const QString *, int)>("fakeoci_set_column_type")(&Column, TypeCode);
}

}
