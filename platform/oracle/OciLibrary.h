// The Oracle Call Interface as this program calls it: our own declarations of the
// calls and numbers used, and the loader that finds the client library at run time.
#pragma once

#include <cstddef>

namespace Oci {

using sb1 = signed char;
using ub2 = unsigned short;
using sb2 = short;
using ub4 = unsigned int;
using sb4 = int;
using sword = int;
using text = unsigned char;

// Handles and descriptors are opaque; only their addresses are passed.
using OCIEnv = void;
using OCIError = void;
using OCISvcCtx = void;
using OCIServer = void;
using OCISession = void;
using OCIStmt = void;
using OCIBind = void;
using OCIDefine = void;

constexpr sword OCI_SUCCESS = 0;
constexpr sword OCI_ERROR = -1;
constexpr sword OCI_SUCCESS_WITH_INFO = 1;
constexpr sword OCI_NO_DATA = 100;
constexpr sword OCI_INVALID_HANDLE = -2;

constexpr ub4 OCI_DEFAULT = 0;
constexpr ub4 OCI_THREADED = 0x1;

constexpr ub4 OCI_HTYPE_ENV = 1;
constexpr ub4 OCI_HTYPE_ERROR = 2;
constexpr ub4 OCI_HTYPE_SVCCTX = 3;
constexpr ub4 OCI_HTYPE_STMT = 4;
constexpr ub4 OCI_HTYPE_SERVER = 8;
constexpr ub4 OCI_HTYPE_SESSION = 9;
constexpr ub4 OCI_DTYPE_PARAM = 53;

constexpr ub4 OCI_ATTR_DATA_SIZE = 1;
constexpr ub4 OCI_ATTR_DATA_TYPE = 2;
constexpr ub4 OCI_ATTR_NAME = 4;
constexpr ub4 OCI_ATTR_SCALE = 6;
constexpr ub4 OCI_ATTR_SERVER = 6;
constexpr ub4 OCI_ATTR_SESSION = 7;
constexpr ub4 OCI_ATTR_ROW_COUNT = 9;
constexpr ub4 OCI_ATTR_PREFETCH_ROWS = 11;
constexpr ub4 OCI_ATTR_PARAM_COUNT = 18;
constexpr ub4 OCI_ATTR_USERNAME = 22;
constexpr ub4 OCI_ATTR_PASSWORD = 23;
constexpr ub4 OCI_ATTR_STMT_TYPE = 24;

constexpr ub4 OCI_CRED_RDBMS = 1;
constexpr ub4 OCI_SYSDBA = 0x2;
constexpr ub4 OCI_SYSOPER = 0x4;
constexpr ub4 OCI_NTV_SYNTAX = 1;
constexpr ub2 OCI_FETCH_NEXT = 0x2;

constexpr ub2 OCI_STMT_SELECT = 1;
constexpr ub2 OCI_STMT_BEGIN = 8;
constexpr ub2 OCI_STMT_DECLARE = 9;

// External types of binds and defines, and the column types the describe reports.
constexpr ub2 SQLT_CHR = 1;
constexpr ub2 SQLT_NUM = 2;
constexpr ub2 SQLT_INT = 3;
constexpr ub2 SQLT_VNU = 6;
constexpr ub2 SQLT_DAT = 12;
constexpr ub2 SQLT_BDOUBLE = 22;
constexpr ub2 SQLT_AFC = 96;
constexpr ub2 SQLT_IBFLOAT = 100;
constexpr ub2 SQLT_IBDOUBLE = 101;

constexpr ub2 AL32UTF8 = 873;
constexpr ub4 OCI_ERROR_MAXMSG_SIZE2 = 3072;

// The calls used, resolved from the library as it is loaded.
struct TApi
{
    sword (*OCIEnvNlsCreate)(OCIEnv **, ub4, void *, void *(*)(void *, size_t), void *(*)(void *, void *, size_t),
                             void (*)(void *, void *), size_t, void **, ub2, ub2) = nullptr;
    sword (*OCIHandleAlloc)(const void *, void **, ub4, size_t, void **) = nullptr;
    sword (*OCIHandleFree)(void *, ub4) = nullptr;
    sword (*OCIDescriptorFree)(void *, ub4) = nullptr;
    sword (*OCIAttrSet)(void *, ub4, void *, ub4, ub4, OCIError *) = nullptr;
    sword (*OCIAttrGet)(const void *, ub4, void *, ub4 *, ub4, OCIError *) = nullptr;
    sword (*OCIParamGet)(const void *, ub4, OCIError *, void **, ub4) = nullptr;
    sword (*OCIServerAttach)(OCIServer *, OCIError *, const text *, sb4, ub4) = nullptr;
    sword (*OCIServerDetach)(OCIServer *, OCIError *, ub4) = nullptr;
    sword (*OCISessionBegin)(OCISvcCtx *, OCIError *, OCISession *, ub4, ub4) = nullptr;
    sword (*OCISessionEnd)(OCISvcCtx *, OCIError *, OCISession *, ub4) = nullptr;
    sword (*OCIStmtPrepare2)(OCISvcCtx *, OCIStmt **, OCIError *, const text *, ub4, const text *, ub4, ub4, ub4) = nullptr;
    sword (*OCIStmtRelease)(OCIStmt *, OCIError *, const text *, ub4, ub4) = nullptr;
    sword (*OCIStmtExecute)(OCISvcCtx *, OCIStmt *, OCIError *, ub4, ub4, const void *, void *, ub4) = nullptr;
    sword (*OCIBindByName)(OCIStmt *, OCIBind **, OCIError *, const text *, sb4, void *, sb4, ub2, void *, ub2 *, ub2 *, ub4,
                           ub4 *, ub4) = nullptr;
    sword (*OCIDefineByPos)(OCIStmt *, OCIDefine **, OCIError *, ub4, void *, sb4, ub2, void *, ub2 *, ub2 *, ub4) = nullptr;
    sword (*OCIStmtFetch2)(OCIStmt *, OCIError *, ub4, ub2, sb4, ub4) = nullptr;
    sword (*OCITransCommit)(OCISvcCtx *, OCIError *, ub4) = nullptr;
    sword (*OCITransRollback)(OCISvcCtx *, OCIError *, ub4) = nullptr;
    sword (*OCIErrorGet)(void *, ub4, text *, sb4 *, text *, ub4, ub4) = nullptr;
    void (*OCIClientVersion)(sword *, sword *, sword *, sword *, sword *) = nullptr;
};

// The names the client library is looked for under, in order. The unversioned
// name first; old Instant Client folders hold only the versioned files.
inline constexpr const char *LibraryNames[] = {
    "libclntsh.so",      "libclntsh.so.23.1", "libclntsh.so.21.1", "libclntsh.so.19.1",
    "libclntsh.so.18.1", "libclntsh.so.12.1", "libclntsh.so.11.1",
};

// The loaded library's calls. Loads it on the first call; a failed load raises
// Exception ("Oracle client library could not be loaded" and what was tried) and
// is tried afresh on the next call. A good load stays for the process.
const TApi &Api();

}
