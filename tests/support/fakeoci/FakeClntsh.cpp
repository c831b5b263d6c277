// A fake Oracle client library (libclntsh.so) for tests: the OCI calls the pack's client makes.
#include "FakeOciBackend.h"

#include <QString>
#include <QStringList>

#define FAKEOCI_EXPORT extern "C" __attribute__((visibility("default")))

using sword = int;
using ub1 = unsigned char;
using ub2 = unsigned short;
using sb2 = short;
using ub4 = unsigned int;
using sb4 = int;
using text = unsigned char;

namespace {
const sword OCI_INVALID_HANDLE = -2;
FakeOciBackend *Backend = nullptr;
QStringList Calls;
int Delay = 0;
}

FAKEOCI_EXPORT sword OCIEnvNlsCreate(void **, ub4, void *, void *, void *, void *, size_t, void **, ub2, ub2) { return OCI_INVALID_HANDLE; }
FAKEOCI_EXPORT sword OCIHandleAlloc(const void *, void **, ub4, size_t, void **) { return OCI_INVALID_HANDLE; }
FAKEOCI_EXPORT sword OCIHandleFree(void *, ub4) { return OCI_INVALID_HANDLE; }
FAKEOCI_EXPORT sword OCIAttrSet(void *, ub4, void *, ub4, ub4, void *) { return OCI_INVALID_HANDLE; }
FAKEOCI_EXPORT sword OCIAttrGet(const void *, ub4, void *, ub4 *, ub4, void *) { return OCI_INVALID_HANDLE; }
FAKEOCI_EXPORT sword OCIServerAttach(void *, void *, const text *, sb4, ub4) { return OCI_INVALID_HANDLE; }
FAKEOCI_EXPORT sword OCIServerDetach(void *, void *, ub4) { return OCI_INVALID_HANDLE; }
FAKEOCI_EXPORT sword OCISessionBegin(void *, void *, void *, ub4, ub4) { return OCI_INVALID_HANDLE; }
FAKEOCI_EXPORT sword OCISessionEnd(void *, void *, void *, ub4) { return OCI_INVALID_HANDLE; }
FAKEOCI_EXPORT sword OCIStmtPrepare2(void *, void **, void *, const text *, ub4, const text *, ub4, ub4, ub4) { return OCI_INVALID_HANDLE; }
FAKEOCI_EXPORT sword OCIStmtRelease(void *, void *, const text *, ub4, ub4) { return OCI_INVALID_HANDLE; }
FAKEOCI_EXPORT sword OCIStmtExecute(void *, void *, void *, ub4, ub4, const void *, void *, ub4) { return OCI_INVALID_HANDLE; }
FAKEOCI_EXPORT sword OCIBindByName(void *, void **, void *, const text *, sb4, void *, sb4, ub2, void *, ub2 *, ub2 *, ub4, ub4 *, ub4) { return OCI_INVALID_HANDLE; }
FAKEOCI_EXPORT sword OCIDefineByPos(void *, void **, void *, ub4, void *, sb4, ub2, void *, ub2 *, ub2 *, ub4) { return OCI_INVALID_HANDLE; }
#ifndef FAKEOCI_NO_FETCH
FAKEOCI_EXPORT sword OCIStmtFetch2(void *, void *, ub4, ub2, sb4, ub4) { return OCI_INVALID_HANDLE; }
#endif
FAKEOCI_EXPORT sword OCIParamGet(const void *, ub4, void *, void **, ub4) { return OCI_INVALID_HANDLE; }
FAKEOCI_EXPORT sword OCIDescriptorFree(void *, ub4) { return OCI_INVALID_HANDLE; }
FAKEOCI_EXPORT sword OCITransCommit(void *, void *, ub4) { return OCI_INVALID_HANDLE; }
FAKEOCI_EXPORT sword OCITransRollback(void *, void *, ub4) { return OCI_INVALID_HANDLE; }
FAKEOCI_EXPORT sword OCIErrorGet(void *, ub4, text *, sb4 *, text *, ub4, ub4) { return OCI_INVALID_HANDLE; }
FAKEOCI_EXPORT void OCIClientVersion(sword *Major, sword *Minor, sword *Update, sword *Patch, sword *PortUpdate)
{
#ifdef FAKEOCI_OLD_RELEASE
    *Major = 11; *Minor = 1;
#else
    *Major = 19; *Minor = 3;
#endif
    *Update = 0; *Patch = 0; *PortUpdate = 0;
}

FAKEOCI_EXPORT void fakeoci_set_backend(FakeOciBackend *B) { Backend = B; }
FAKEOCI_EXPORT int fakeoci_server_calls() { return int(Calls.size()); }
FAKEOCI_EXPORT void fakeoci_server_call_names(QStringList *Names) { *Names = Calls; }
FAKEOCI_EXPORT void fakeoci_reset_server_calls() { Calls.clear(); }
FAKEOCI_EXPORT int fakeoci_live_handles() { return 0; }
FAKEOCI_EXPORT void fakeoci_set_call_delay_ms(int Ms) { Delay = Ms; }
FAKEOCI_EXPORT void fakeoci_set_column_type(const QString *, int) {}
