// Finds and loads the Oracle client library at run time and resolves the calls we use.
#include "OciLibrary.h"

#include "SysUtils.h"

#include <QDir>
#include <QStringList>
#include <dlfcn.h>
#include <mutex>

namespace Oci {

namespace {

// Pairs an exported name with the pointer it fills. The slots are void ** so that one loop can
// serve function pointers of different types.
struct TSymbol
{
    const char *Name;
    void **Slot;
};

// Guards the two variables below. Api takes it; Load relies on its caller holding it.
std::mutex LoadMutex;
TApi LoadedApi;
bool IsLoaded = false;

// Fills Api from Handle; empty when every call is there, else the name of the first one missing.
QString Resolve(void *Handle, TApi &Api)
{
    // A call added to TApi needs a row here, or nothing fills its pointer.
    const TSymbol symbols[] = {
        {"OCIEnvNlsCreate", reinterpret_cast<void **>(&Api.OCIEnvNlsCreate)},
        {"OCIHandleAlloc", reinterpret_cast<void **>(&Api.OCIHandleAlloc)},
        {"OCIHandleFree", reinterpret_cast<void **>(&Api.OCIHandleFree)},
        {"OCIDescriptorFree", reinterpret_cast<void **>(&Api.OCIDescriptorFree)},
        {"OCIAttrSet", reinterpret_cast<void **>(&Api.OCIAttrSet)},
        {"OCIAttrGet", reinterpret_cast<void **>(&Api.OCIAttrGet)},
        {"OCIParamGet", reinterpret_cast<void **>(&Api.OCIParamGet)},
        {"OCIServerAttach", reinterpret_cast<void **>(&Api.OCIServerAttach)},
        {"OCIServerDetach", reinterpret_cast<void **>(&Api.OCIServerDetach)},
        {"OCISessionBegin", reinterpret_cast<void **>(&Api.OCISessionBegin)},
        {"OCISessionEnd", reinterpret_cast<void **>(&Api.OCISessionEnd)},
        {"OCIStmtPrepare2", reinterpret_cast<void **>(&Api.OCIStmtPrepare2)},
        {"OCIStmtRelease", reinterpret_cast<void **>(&Api.OCIStmtRelease)},
        {"OCIStmtExecute", reinterpret_cast<void **>(&Api.OCIStmtExecute)},
        {"OCIBindByName", reinterpret_cast<void **>(&Api.OCIBindByName)},
        {"OCIDefineByPos", reinterpret_cast<void **>(&Api.OCIDefineByPos)},
        {"OCIStmtFetch2", reinterpret_cast<void **>(&Api.OCIStmtFetch2)},
        {"OCITransCommit", reinterpret_cast<void **>(&Api.OCITransCommit)},
        {"OCITransRollback", reinterpret_cast<void **>(&Api.OCITransRollback)},
        {"OCIErrorGet", reinterpret_cast<void **>(&Api.OCIErrorGet)},
        {"OCIClientVersion", reinterpret_cast<void **>(&Api.OCIClientVersion)},
    };
    // Stops at the first gap, leaving Api partly filled; TryOpen therefore passes a local table.
    for (const TSymbol &symbol : symbols) {
        *symbol.Slot = dlsym(Handle, symbol.Name);
        if (!*symbol.Slot)
            return QString::fromLatin1(symbol.Name);
    }
    return {};
}

// Opens File and checks it; empty on success (Api filled, the library kept), else why not.
// Refused is set for a library that opened but does not do.
QString TryOpen(const QString &File, TApi &Api, bool &Refused)
{
    Refused = false;
    // A name without a slash is looked up by the system's library search, a path is opened as it
    // is. Lazy binding puts off resolving the library's own function references.
    void *handle = dlopen(QFile::encodeName(File).constData(), RTLD_LAZY);
    if (!handle) {
        const char *error = dlerror();
        return error ? QString::fromLocal8Bit(error) : File + QStringLiteral(": cannot be opened");
    }
    Refused = true;
    // Copied to the caller only after both checks, so a refused library leaves nothing behind in
    // LoadedApi.
    TApi api;
    const QString missing = Resolve(handle, api);
    if (!missing.isEmpty()) {
        dlclose(handle);
        return QStringLiteral("%1: lacks the function %2").arg(File, missing);
    }
    sword major = 0, minor = 0, update = 0, patch = 0, portUpdate = 0;
    api.OCIClientVersion(&major, &minor, &update, &patch, &portUpdate);
    // 11.1 is refused, while 11.2 and 12.1 pass: the minor number counts only for release 11.
    if (major < 11 || (major == 11 && minor < 2)) {
        dlclose(handle);
        return QStringLiteral("%1: client release %2.%3.%4.%5.%6 is too old, 11.2 or later is needed")
            .arg(File)
            .arg(major)
            .arg(minor)
            .arg(update)
            .arg(patch)
            .arg(portUpdate);
    }
    // The handle stays open on purpose, as the pointers lead into the library and closing it could
    // unmap their code.
    Api = api;
    return {};
}

void Load()
{
    // The first candidate that passes wins, so a library under ORACLE_HOME goes before whatever
    // the system search would find.
    QStringList candidates;
    const QString home = qEnvironmentVariable("ORACLE_HOME");
    if (!home.isEmpty())
        for (const char *name : LibraryNames)
            candidates << QDir(home).filePath(QStringLiteral("lib/") + QLatin1String(name));
    for (const char *name : LibraryNames)
        candidates << QLatin1String(name);

    QString firstError;
    QStringList refusals;
    for (const QString &candidate : std::as_const(candidates)) {
        bool refused = false;
        const QString error = TryOpen(candidate, LoadedApi, refused);
        if (error.isEmpty()) {
            // Set only with LoadedApi filled. When all candidates fail it stays false, and the
            // next call of Api searches again.
            IsLoaded = true;
            return;
        }
        // Only the first failure is kept for names that did not open; later refusals are gathered
        // separately so that they are not lost behind it.
        if (firstError.isEmpty())
            firstError = error;
        // A library that opened but was refused matters more to the user than a name not found.
        if (refused && !refusals.contains(error))
            refusals << error;
    }

    QStringList names;
    for (const char *name : LibraryNames)
        names << QLatin1String(name);
    QString message = QStringLiteral("Oracle client library could not be loaded.\nTried %1").arg(names.join(u", "));
    if (!home.isEmpty())
        message += QStringLiteral(" in %1, then").arg(QDir(home).filePath(QStringLiteral("lib")));
    else
        message += QStringLiteral(" (ORACLE_HOME is not set),");
    message += QStringLiteral(" through the system's library search (LD_LIBRARY_PATH, the loader cache).");
    message += QStringLiteral("\nFirst failure: ") + firstError;
    // A refusal that was also the first failure is already in the message and is not repeated.
    for (const QString &refusal : std::as_const(refusals))
        if (refusal != firstError)
            message += u'\n' + refusal;
    throw Exception(message);
}

}

// Hands out the table of client calls and loads the library on first use; throws when none fits.
const TApi &Api()
{
    // Held through the whole search, so other threads wait for its outcome instead of loading too.
    // The reference returned is used without the lock, which works because the table is not
    // written again after a successful load.
    std::lock_guard<std::mutex> lock(LoadMutex);
    if (!IsLoaded)
        Load();
    return LoadedApi;
}

}
