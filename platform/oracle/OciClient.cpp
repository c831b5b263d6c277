// The Oracle client over the Oracle Call Interface: logon, statements with binds
// by name, queries defined from the describe, commit, roll back and log off.
#include "OciClient.h"

#include "OciLibrary.h"
#include "Oracle.h"
#include "TnsNames.h"
#include "Variants.h"

#include <QDateTime>
#include <algorithm>
#include <functional>
#include <limits>
#include <mutex>
#include <string.h>
#include <vector>

namespace Oci {

// Splits the bytes into a base-100 exponent and digits, then builds an integer if it can and a
// double otherwise. The bytes 3, 0xC2, 2, 24 give exponent 1 and digits 1 and 23, so 1 * 100 + 23
// = 123.
std::optional<QVariant> DecodeNumber(const unsigned char *Bytes, int Size)
{
    // The length byte does not count itself, hence the + 1. At most 21 bytes follow it: the
    // exponent and 20 digits.
    if (Size < 2 || Bytes[0] < 1 || Bytes[0] > 21 || Bytes[0] + 1 > Size)
        return std::nullopt;
    const int length = Bytes[0];
    const unsigned char exponentByte = Bytes[1];
    // Zero is the exponent byte 0x80 alone, without digits; another lone byte is refused.
    if (length == 1)
        return exponentByte == 0x80 ? std::optional<QVariant>(QVariant(qlonglong(0))) : std::nullopt;
    const bool negative = exponentByte < 0x80;
    // Negative numbers store the exponent complemented: 0xC1 and 0x3E both mean exponent 0.
    const int exponent = negative ? 0x3E - exponentByte : exponentByte - 0xC1;
    std::vector<int> digits;
    for (int i = 2; i <= length; ++i) {
        const int b = Bytes[i];
        if (negative && i == length && b == 102)
            break;  // the terminator of a negative number with fewer than 20 digits
        // Digits are stored as digit + 1, or as 101 - digit in a negative number. The bytes 3,
        // 0x3E, 96, 102 are therefore -5, with 102 as the terminator.
        const int d = negative ? 101 - b : b - 1;
        if (d < 0 || d > 99)
            return std::nullopt;
        digits.push_back(d);
    }
    if (digits.empty() || exponentByte == 0x80)
        return std::nullopt;

    // The value is sum digits[i] * 100^(exponent - i).
    bool integral = true;
    // A digit after the point counts only when it is not zero. 1.5 has exponent 0 and digits 1 and
    // 50; the 50 stands at 100^-1, so the value is not integral.
    for (int i = 0; i < int(digits.size()); ++i)
        if (exponent - i < 0 && digits[i] != 0)
            integral = false;
    if (integral) {
        // The negative range reaches one further, to -2^63. The 128-bit type leaves room for the
        // multiplication by 100 before the result is compared with the limit.
        const __int128 limit = __int128(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
        __int128 value = 0;
        bool fits = true;
        // Runs up to the exponent, not the digit count, because trailing zero digits are not sent:
        // 100 arrives as exponent 1 with the single digit 1, and the second round appends the
        // zeros.
        for (int i = 0; fits && i <= exponent; ++i) {
            value = value * 100 + (i < int(digits.size()) ? digits[i] : 0);
            fits = value <= limit;
        }
        if (fits)
            return QVariant(qlonglong(negative ? -value : value));
    }
    QByteArray number = negative ? "-" : "";
    for (int d : digits)
        number += char('0' + d / 10) + QByteArray(1, char('0' + d % 10));
    number += 'e' + QByteArray::number(2 * (exponent - int(digits.size()) + 1));
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return QVariant(value);
}

}

namespace {

using namespace Oci;

// Oracle's 7-byte DATE; an invalid QDateTime when the bytes hold no date we can represent.
QDateTime DecodeDate(const unsigned char *Bytes)
{
    if (Bytes[0] < 100 || Bytes[1] < 100)
        return {};  // years before Christ have no place in QDate's proleptic calendar as we use it
    // Century and year are stored plus 100, the time parts plus 1: 120, 124, 2, 29, 14, 31, 1 is
    // 2024-02-29 13:30:00.
    const QDate date((Bytes[0] - 100) * 100 + (Bytes[1] - 100), Bytes[2], Bytes[3]);
    const QTime time(Bytes[4] - 1, Bytes[5] - 1, Bytes[6] - 1);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

// False when Value lies outside the years 1 to 9999.
bool EncodeDate(const QDateTime &Value, unsigned char *Bytes)
{
    // Date and time are taken as they stand, without a time zone conversion; milliseconds have no
    // place in the seven bytes and are dropped.
    const QDate date = Value.date();
    const QTime time = Value.time();
    if (!Value.isValid() || date.year() < 1 || date.year() > 9999)
        return false;
    Bytes[0] = static_cast<unsigned char>(date.year() / 100 + 100);
    Bytes[1] = static_cast<unsigned char>(date.year() % 100 + 100);
    Bytes[2] = static_cast<unsigned char>(date.month());
    Bytes[3] = static_cast<unsigned char>(date.day());
    Bytes[4] = static_cast<unsigned char>(time.hour() + 1);
    Bytes[5] = static_cast<unsigned char>(time.minute() + 1);
    Bytes[6] = static_cast<unsigned char>(time.second() + 1);
    return true;
}

// Rows the execute brings along and each later fetch asks for.
constexpr ub4 PrefetchRows = 100;
// The largest value a PL/SQL block can write into a VARCHAR2 bind.
constexpr int PlsqlTextBytes = 32767;
// The lengths OCI reports go into a ub2, which can count no further than this.
constexpr int MaxDefineBytes = 65535;

// The error records of Handle, LF-joined, each without its trailing line break.
[[noreturn]] void RaiseError(const TApi &Api, void *Handle, sword Status, ub4 HandleType = OCI_HTYPE_ERROR)
{
    // An invalid handle cannot be asked for its error records, so this status gets a fixed text.
    if (Status == OCI_INVALID_HANDLE)
        throw Exception(QStringLiteral("Oracle client call failed: invalid handle"));
    QStringList lines;
    int firstCode = 0;
    // Records are numbered from 1; the first answer other than success means there are no more.
    for (ub4 record = 1;; ++record) {
        text buffer[OCI_ERROR_MAXMSG_SIZE2] = {};
        sb4 code = 0;
        if (Api.OCIErrorGet(Handle, record, nullptr, &code, buffer, sizeof buffer, HandleType) != OCI_SUCCESS)
            break;
        const char *chars = reinterpret_cast<const char *>(buffer);
        QString line = QString::fromUtf8(chars, qsizetype(strnlen(chars, sizeof buffer)));
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        // The first record's code becomes the exception's ErrorCode, by which LogOff recognises a
        // lost connection.
        if (record == 1)
            firstCode = code;
        lines << line;
    }
    if (lines.isEmpty())
        throw Exception(QStringLiteral("Oracle client call failed with status %1 and no error text").arg(Status));
    throw EOracleError(firstCode, lines.join(u'\n'));
}

// The one environment of the process, created on the first logon, in AL32UTF8 for both
// character sets so that text does not depend on NLS_LANG.
OCIEnv *Environment(const TApi &Api)
{
    // Held during creation as well, so that two first logons at the same time share one
    // environment instead of making two.
    static std::mutex mutex;
    static OCIEnv *env = nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    if (env)
        return env;
    // Kept in a local until creation has succeeded, so a failed attempt leaves env null.
    OCIEnv *created = nullptr;
    const sword status = Api.OCIEnvNlsCreate(&created, OCI_THREADED, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                                             AL32UTF8, AL32UTF8);
    if (status != OCI_SUCCESS && status != OCI_SUCCESS_WITH_INFO) {
        // Tried afresh on the next logon.
        if (!created)
            throw Exception(QStringLiteral("Oracle client environment could not be created (status %1)").arg(status));
        // The error text hangs on the failed environment itself, so it must be read before the
        // handle is freed. RaiseError does not return, hence the catch and rethrow.
        try {
            RaiseError(Api, created, status, OCI_HTYPE_ENV);
        } catch (...) {
            Api.OCIHandleFree(created, OCI_HTYPE_ENV);
            throw;
        }
    }
    env = created;
    return env;
}

// A statement from Prepare2 or a column's describe, given back on every path.
class TScoped
{
public:
    // Release runs in the destructor, possibly while another exception is on its way, so it must
    // not throw; the callers' functions ignore the status of their OCI call.
    explicit TScoped(std::function<void(void *)> Release) : FRelease(std::move(Release)) {}
    ~TScoped()
    {
        if (FHandle)
            FRelease(FHandle);
    }
    // A copy would release the same handle a second time.
    TScoped(const TScoped &) = delete;
    TScoped &operator=(const TScoped &) = delete;
    // For an OCI call to write the handle into. If that call fails and leaves it null, nothing is
    // released.
    void **Out() { return &FHandle; }
    void *Get() const { return FHandle; }

private:
    std::function<void(void *)> FRelease;
    void *FHandle = nullptr;
};

// The buffer one bind or define reads from or writes into; its address stays put until the statement is done.
struct TBuffer
{
    // Type is the SQLT code OCI converts to or from. The size of Data is the room available, while
    // Length is the part in use. Indicator is -1 for NULL, 0 for a whole value and anything else
    // for one that did not fit. Scale is filled for columns only and stays 0 for binds.
    ub2 Type = 0;
    QByteArray Data;
    sb2 Indicator = 0;
    ub2 Length = 0;
    QString Name;
    sb1 Scale = 0;
};

template <class T>
QByteArray ToBytes(T Value)
{
    return QByteArray(reinterpret_cast<const char *>(&Value), sizeof Value);
}

template <class T>
T FromBytes(const unsigned char *Bytes)
{
    // Copied rather than cast, because the bytes need not be aligned for T.
    T value{};
    memcpy(&value, Bytes, sizeof value);
    return value;
}

// Fills Buffer from Bind; raises before anything is sent when the value cannot go as declared.
void PrepareBind(const TOracleBind &Bind, bool PlsqlBlock, TBuffer &Buffer)
{
    Buffer.Name = Bind.Name;
    if (Bind.IsPLSQLTable)
        throw Exception(
            QStringLiteral("Variable %1: PL/SQL table variables are not supported by this client").arg(Bind.Name));
    // Null and Empty variants both go as NULL.
    const bool isNull = VarIsNull(Bind.Value) || VarIsEmpty(Bind.Value);
    Buffer.Indicator = isNull ? -1 : 0;
    bool ok = true;
    switch (Bind.DataType) {
    case otString: {
        Buffer.Type = SQLT_CHR;
        const QByteArray value = isNull ? QByteArray() : VarToStr(Bind.Value).toUtf8();
        // This limit also keeps the size within the ub2 Length below.
        if (value.size() > PlsqlTextBytes)
            throw Exception(
                QStringLiteral("Variable %1: the value is longer than %2 bytes").arg(Bind.Name).arg(PlsqlTextBytes));
        // Without a block the buffer fits the value, but has at least one byte so that an empty or
        // null text still has storage to bind.
        Buffer.Data = value;
        // A block may write a longer value back than it was given.
        Buffer.Data.resize(PlsqlBlock ? PlsqlTextBytes : std::max<qsizetype>(value.size(), 1));
        // The value's own length, not the buffer's: "abc" in a block sends 3 bytes and leaves room
        // for 32767.
        Buffer.Length = ub2(value.size());
        return;
    }
    case otInteger: {
        Buffer.Type = SQLT_INT;
        // A null still gets its full eight bytes, since a block may write a number back. Text that
        // is no integer clears ok and is refused below.
        Buffer.Data = ToBytes<qint64>(isNull ? 0 : Bind.Value.toLongLong(&ok));
        break;
    }
    case otFloat: {
        Buffer.Type = SQLT_BDOUBLE;
        Buffer.Data = ToBytes<double>(isNull ? 0 : Bind.Value.toDouble(&ok));
        break;
    }
    case otDate: {
        Buffer.Type = SQLT_DAT;
        // Filler for a null, which the indicator keeps from being read; EncodeDate overwrites all
        // seven bytes otherwise.
        Buffer.Data = QByteArray(7, '\1');
        if (!isNull)
            ok = Bind.Value.canConvert<QDateTime>()
                 && EncodeDate(Bind.Value.toDateTime(), reinterpret_cast<unsigned char *>(Buffer.Data.data()));
        break;
    }
    default:
        throw Exception(
            QStringLiteral("Variable %1: type %2 is not supported by this client").arg(Bind.Name).arg(Bind.DataType));
    }
    if (!ok)
        throw Exception(
            QStringLiteral("Variable %1: the value %2 does not fit its type").arg(Bind.Name, VarToStr(Bind.Value)));
    // Reached by the fixed-size types only, whose length is always the whole buffer; text has
    // returned above with its own.
    Buffer.Length = ub2(Buffer.Data.size());
}

// The value a PL/SQL block left in a bind, or a fetched column's; What says which in the messages.
QVariant ValueOf(const TBuffer &Buffer, const QString &What)
{
    // Checked first, because Data and Length mean nothing for a NULL; Data may still hold the
    // previous row's value.
    if (Buffer.Indicator == -1)
        return Null();
    if (Buffer.Indicator != 0 || Buffer.Length > Buffer.Data.size())
        throw Exception(QStringLiteral("%1 %2: the value was cut short").arg(What, Buffer.Name));
    const auto *bytes = reinterpret_cast<const unsigned char *>(Buffer.Data.constData());
    switch (Buffer.Type) {
    case SQLT_CHR: return QString::fromUtf8(Buffer.Data.constData(), Buffer.Length);
    case SQLT_INT: return qlonglong(FromBytes<qint64>(bytes));
    case SQLT_BDOUBLE: return FromBytes<double>(bytes);
    case SQLT_DAT: {
        const QDateTime value = DecodeDate(bytes);
        if (!value.isValid())
            throw Exception(QStringLiteral("%1 %2: the date lies outside the years 1 to 9999").arg(What, Buffer.Name));
        return value;
    }
    default: {
        // Numbers fetched as SQLT_VNU land here. Their first byte holds the length, so
        // DecodeNumber needs only the buffer size as its bound, not Length.
        std::optional<QVariant> value = DecodeNumber(bytes, Buffer.Data.size());
        if (!value)
            throw Exception(QStringLiteral("%1 %2: the server sent a malformed number").arg(What, Buffer.Name));
        // A column with digits after the point stays a number with a fraction even where the value is whole.
        if (Buffer.Scale > 0 && value->typeId() == QMetaType::LongLong)
            return double(value->toLongLong());
        // A 5 from a NUMBER(10,2) column has left above as 5.0; with a scale of zero or less it
        // stays the integer 5.
        return *value;
    }
    }
}

// One logon with its handles. Open comes first and once; Execute, Commit and Rollback need the
// session it begins, and LogOff or the destructor undoes it. All calls report through the single
// FError, so one thread at a time may use a connection.
class TOciConnection : public OracleConnection
{
public:
    TOciConnection(const TApi &Api, OCIEnv *Env) : FApi(Api), FEnv(Env) {}
    ~TOciConnection() override
    {
        // LogOff rethrows its first failure, which must not leave a destructor. After an explicit
        // LogOff this call finds nothing left to do.
        try {
            LogOff();
        } catch (...) {
            // Every handle is freed whatever the server answers on the way out.
        }
    }

    void Open(const QString &Username, const QString &Password, const QString &Database, TConnectAs ConnectAs)
    {
        // The error handle comes first, because Check reads its messages from it.
        Alloc(&FError, OCI_HTYPE_ERROR);
        Alloc(&FServer, OCI_HTYPE_SERVER);
        Alloc(&FSvcCtx, OCI_HTYPE_SVCCTX);
        Alloc(&FSession, OCI_HTYPE_SESSION);

        const QByteArray database = Database.toUtf8();
        Check(FApi.OCIServerAttach(FServer, FError, reinterpret_cast<const text *>(database.constData()),
                                   sb4(database.size()), OCI_DEFAULT));
        // Set directly after the attach, so that a failure further on still makes LogOff detach.
        FAttached = true;
        // Later calls are given only the service context, so it has to carry both the server and,
        // further down, the session. The server must be in place before the session begins.
        Check(FApi.OCIAttrSet(FSvcCtx, OCI_HTYPE_SVCCTX, FServer, 0, OCI_ATTR_SERVER, FError));
        QByteArray user = Username.toUtf8();
        Check(FApi.OCIAttrSet(FSession, OCI_HTYPE_SESSION, user.data(), ub4(user.size()), OCI_ATTR_USERNAME, FError));
        {
            // The password goes to the client library and nowhere else; our copy is wiped at once.
            QByteArray password = Password.toUtf8();
            // The status is kept and checked after the wipe; checking at once could throw past it
            // and leave the copy in memory.
            const sword status = FApi.OCIAttrSet(FSession, OCI_HTYPE_SESSION, password.data(), ub4(password.size()),
                                                 OCI_ATTR_PASSWORD, FError);
            explicit_bzero(password.data(), size_t(password.size()));
            Check(status);
        }
        Check(FApi.OCIAttrSet(FSvcCtx, OCI_HTYPE_SVCCTX, FSession, 0, OCI_ATTR_SESSION, FError));
        ub4 mode = OCI_DEFAULT;
        if (ConnectAs == TConnectAs::caSYSDBA)
            mode = OCI_SYSDBA;
        else if (ConnectAs == TConnectAs::caSYSOPER)
            mode = OCI_SYSOPER;
        // A warning such as "password will expire" still is a logon.
        Check(FApi.OCISessionBegin(FSvcCtx, FError, FSession, OCI_CRED_RDBMS, mode));
        // From here on RequireOpen lets calls through and LogOff ends the session. A refused logon
        // leaves it false.
        FSessionBegun = true;
    }

    TOracleResult Execute(const QString &Sql, QList<TOracleBind> &Binds) override
    {
        RequireOpen();
        // Declared before the first call that can throw, so the statement is released on errors
        // too.
        TScoped statement([this](void *Stmt) { FApi.OCIStmtRelease(Stmt, FError, nullptr, 0, OCI_DEFAULT); });
        const QByteArray sql = Sql.toUtf8();
        Check(FApi.OCIStmtPrepare2(FSvcCtx, statement.Out(), FError, reinterpret_cast<const text *>(sql.constData()),
                                   ub4(sql.size()), nullptr, 0, OCI_NTV_SYNTAX, OCI_DEFAULT));
        // Known once the statement is prepared. It decides the size of text buffers, whether rows
        // are fetched and whether binds are read back.
        ub2 type = 0;
        Check(FApi.OCIAttrGet(statement.Get(), OCI_HTYPE_STMT, &type, nullptr, OCI_ATTR_STMT_TYPE, FError));
        const bool plsqlBlock = type == OCI_STMT_BEGIN || type == OCI_STMT_DECLARE;

        // Sized once and never grown: OCI keeps the addresses of each buffer's data, indicator and
        // length until the execute, and a growing vector would move them. All values are converted
        // before the first bind, so a bad one raises early.
        std::vector<TBuffer> binds(size_t(Binds.size()));
        for (int i = 0; i < Binds.size(); ++i)
            PrepareBind(Binds[i], plsqlBlock, binds[size_t(i)]);
        for (TBuffer &buffer : binds) {
            const QByteArray name = buffer.Name.toUtf8();
            // The bind handle belongs to the statement and goes with it, so it is not freed here.
            OCIBind *bind = nullptr;
            Check(FApi.OCIBindByName(statement.Get(), &bind, FError, reinterpret_cast<const text *>(name.constData()),
                                     sb4(name.size()), buffer.Data.data(), sb4(buffer.Data.size()), buffer.Type,
                                     &buffer.Indicator, &buffer.Length, nullptr, 0, nullptr, OCI_DEFAULT));
        }

        TOracleResult result;
        // The binds of a query are input only, so nothing is copied back to the caller.
        if (type == OCI_STMT_SELECT) {
            Query(statement.Get(), result);
            return result;
        }
        // One iteration runs the statement once. The default mode does not commit: the change
        // stays pending until Commit or Rollback.
        CheckAllowingNoData(FApi.OCIStmtExecute(FSvcCtx, statement.Get(), FError, 1, 0, nullptr, nullptr, OCI_DEFAULT));
        ub4 rows = 0;
        Check(FApi.OCIAttrGet(statement.Get(), OCI_HTYPE_STMT, &rows, nullptr, OCI_ATTR_ROW_COUNT, FError));
        // The server's count is unsigned and may exceed an int; it is then capped at the largest
        // int.
        result.RowsProcessed = int(std::min<ub4>(rows, ub4(std::numeric_limits<int>::max())));
        // A block may assign any of its variables, so each is replaced by what the buffer now
        // holds, in its declared type: an integer given as the text "5" comes back as the number
        // 5.
        if (plsqlBlock)
            for (int i = 0; i < Binds.size(); ++i)
                Binds[i].Value = ValueOf(binds[size_t(i)], QStringLiteral("Variable"));
        return result;
    }

    void Commit() override
    {
        RequireOpen();
        Check(FApi.OCITransCommit(FSvcCtx, FError, OCI_DEFAULT));
    }

    void Rollback() override
    {
        RequireOpen();
        Check(FApi.OCITransRollback(FSvcCtx, FError, OCI_DEFAULT));
    }

    // Undoes Open in reverse: end the session, detach from the server, free the handles. It may be
    // called again, since the flags are cleared and the handles nulled.
    void LogOff() override
    {
        // Every step is taken even when one fails; the first failure is raised at the end.
        // A connection already lost has nothing left to end: that is no failure of the log off.
        std::exception_ptr failure;
        // Runs one server call and remembers its exception instead of letting it skip the steps
        // that follow.
        auto step = [&](auto &&Call) {
            try {
                Call();
            } catch (const EOracleError &e) {
                const int code = e.ErrorCode();
                if (!failure && code != 3113 && code != 3114 && code != 3135)
                    failure = std::current_exception();
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        };
        if (FSessionBegun) {
            // Cleared before the call, so that a failed end is not tried again by the destructor.
            FSessionBegun = false;
            step([&] { Check(FApi.OCISessionEnd(FSvcCtx, FError, FSession, OCI_DEFAULT)); });
        }
        Free(&FSession, OCI_HTYPE_SESSION);
        if (FAttached) {
            FAttached = false;
            step([&] { Check(FApi.OCIServerDetach(FServer, FError, OCI_DEFAULT)); });
        }
        Free(&FServer, OCI_HTYPE_SERVER);
        Free(&FSvcCtx, OCI_HTYPE_SVCCTX);
        // Freed last, because both steps above read their error text from it.
        Free(&FError, OCI_HTYPE_ERROR);
        // Raised only after all handles are gone, so a failure leaks none of them.
        if (failure)
            std::rethrow_exception(failure);
    }

private:
    void Check(sword Status)
    {
        // Success with information passes as success; its warning text is not reported.
        if (Status != OCI_SUCCESS && Status != OCI_SUCCESS_WITH_INFO)
            RaiseError(FApi, FError, Status);
    }

    void CheckAllowingNoData(sword Status)
    {
        if (Status != OCI_NO_DATA)
            Check(Status);
    }

    void Alloc(void **Handle, ub4 Type)
    {
        // The error is read from the environment, as FError may be the very handle that could not
        // be allocated. The null keeps Free from touching it later.
        const sword status = FApi.OCIHandleAlloc(FEnv, Handle, Type, 0, nullptr);
        if (status != OCI_SUCCESS) {
            *Handle = nullptr;
            RaiseError(FApi, FEnv, status, OCI_HTYPE_ENV);
        }
    }

    void Free(void **Handle, ub4 Type)
    {
        // Handles that were never allocated or are already freed are skipped, which lets LogOff
        // run after a partial Open.
        if (*Handle)
            FApi.OCIHandleFree(*Handle, Type);
        *Handle = nullptr;
    }

    void RequireOpen() const
    {
        if (!FSessionBegun)
            throw Exception(QStringLiteral("Not logged on"));
    }

    // Executes a query, defines its columns from the describe and fetches every row; the first
    // rows come with the execute, so a short result costs one round trip.
    void Query(OCIStmt *Stmt, TOracleResult &Result)
    {
        // Must be set before the execute, which brings the first batch. That execute runs with
        // zero iterations, because no column buffers are defined yet.
        ub4 prefetch = PrefetchRows;
        Check(FApi.OCIAttrSet(Stmt, OCI_HTYPE_STMT, &prefetch, sizeof prefetch, OCI_ATTR_PREFETCH_ROWS, FError));
        // An empty result may answer "no data" here; the fetch below says the same again.
        CheckAllowingNoData(FApi.OCIStmtExecute(FSvcCtx, Stmt, FError, 0, 0, nullptr, nullptr, OCI_DEFAULT));
        Result.IsQuery = true;

        ub4 count = 0;
        Check(FApi.OCIAttrGet(Stmt, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_PARAM_COUNT, FError));
        // Sized once for the same reason as the binds: each fetch writes to the addresses given at
        // define time.
        std::vector<TBuffer> columns(count);
        for (ub4 i = 0; i < count; ++i) {
            TBuffer &column = columns[i];
            TScoped param([this](void *Param) { FApi.OCIDescriptorFree(Param, OCI_DTYPE_PARAM); });
            // OCI counts columns from 1.
            Check(FApi.OCIParamGet(Stmt, OCI_HTYPE_STMT, FError, param.Out(), i + 1));
            ub2 dataType = 0, dataSize = 0;
            text *name = nullptr;
            ub4 nameLength = 0;
            Check(FApi.OCIAttrGet(param.Get(), OCI_DTYPE_PARAM, &dataType, nullptr, OCI_ATTR_DATA_TYPE, FError));
            Check(FApi.OCIAttrGet(param.Get(), OCI_DTYPE_PARAM, &dataSize, nullptr, OCI_ATTR_DATA_SIZE, FError));
            Check(FApi.OCIAttrGet(param.Get(), OCI_DTYPE_PARAM, &name, &nameLength, OCI_ATTR_NAME, FError));
            Check(FApi.OCIAttrGet(param.Get(), OCI_DTYPE_PARAM, &column.Scale, nullptr, OCI_ATTR_SCALE, FError));
            // The name points into the column's descriptor, which is released at the end of this
            // round, so it is copied now.
            column.Name = name ? QString::fromUtf8(reinterpret_cast<const char *>(name), qsizetype(nameLength)) : QString();
            switch (dataType) {
            case SQLT_CHR:
            case SQLT_AFC:
                column.Type = SQLT_CHR;
                // The described size is in bytes of the database's character set, and a character
                // can take up to four in AL32UTF8. A VARCHAR2(10) gets 40 bytes, one of 32767 is
                // capped at 65535, and a size of zero still gets one byte.
                column.Data.resize(std::clamp(int(dataSize) * 4, 1, MaxDefineBytes));
                break;
            case SQLT_NUM:
                // This form puts a length byte before the number, as DecodeNumber expects: 1 + 21
                // makes 22 bytes.
                column.Type = SQLT_VNU;
                column.Data.resize(22);
                break;
            case SQLT_IBFLOAT:
            case SQLT_IBDOUBLE:
                // Single precision is widened to double by the client, so both types share one
                // buffer form.
                column.Type = SQLT_BDOUBLE;
                column.Data.resize(8);
                break;
            case SQLT_DAT:
                column.Type = SQLT_DAT;
                column.Data.resize(7);
                break;
            default:
                throw Exception(QStringLiteral("Column %1 has Oracle type %2, which this client cannot read")
                                    .arg(column.Name)
                                    .arg(dataType));
            }
            Result.Columns << column.Name;
        }
        // Starts only after each column proved readable, so an unsupported type raises before the
        // first fetch.
        for (ub4 i = 0; i < count; ++i) {
            TBuffer &column = columns[i];
            OCIDefine *define = nullptr;
            Check(FApi.OCIDefineByPos(Stmt, &define, FError, i + 1, column.Data.data(), sb4(column.Data.size()), column.Type,
                                      &column.Indicator, &column.Length, nullptr, OCI_DEFAULT));
        }
        for (;;) {
            // Each call overwrites the same buffers with one row, so the values are copied out
            // before the next. Most calls are served from the prefetched rows without a round
            // trip.
            const sword fetched = FApi.OCIStmtFetch2(Stmt, FError, 1, OCI_FETCH_NEXT, 0, OCI_DEFAULT);
            // The normal end of the rows; Check would raise on it.
            if (fetched == OCI_NO_DATA)
                break;
            Check(fetched);
            QVariantList row;
            for (const TBuffer &column : columns)
                row << ValueOf(column, QStringLiteral("Column"));
            Result.Rows << row;
        }
        Result.RowsProcessed = int(Result.Rows.size());
    }

    // Refers to the process-wide table, which stays in place once loaded. The environment is
    // shared between connections as well, so LogOff does not free it.
    const TApi &FApi;
    OCIEnv *FEnv = nullptr;
    OCIError *FError = nullptr;
    OCIServer *FServer = nullptr;
    OCISvcCtx *FSvcCtx = nullptr;
    OCISession *FSession = nullptr;
    bool FAttached = false;
    bool FSessionBegun = false;
};

}

void TOciClient::Load()
{
    // Called only for its effect: a missing or unsuitable library raises here, ahead of any logon.
    Oci::Api();
}

std::unique_ptr<OracleConnection> TOciClient::LogOn(const QString &Username, const QString &Password,
                                                    const QString &Database, TConnectAs ConnectAs)
{
    // Loads the library if Load was not called before, so the order of the two does not matter.
    const TApi &api = Oci::Api();
    auto connection = std::make_unique<TOciConnection>(api, Environment(api));
    // A refused logon frees every handle of the attempt as the connection goes.
    connection->Open(Username, Password, Database, ConnectAs);
    return connection;
}

QStringList TOciClient::Aliases()
{
    return TnsNames::Aliases();
}
