// A fake Oracle client library (libclntsh.so) for tests: the OCI calls the pack's client makes,
// answered by a backend, with the checks a real client makes where a caller can go wrong.
#include "FakeOciBackend.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <set>

// C linkage keeps the plain OCI names and default visibility keeps them exported, so that they can
// be looked up by name in the shared library.
#define FAKEOCI_EXPORT extern "C" __attribute__((visibility("default")))

// Written independently of the client's declarations on purpose, so that each checks the other.
using sword = int;
using ub1 = unsigned char;
using sb1 = signed char;
using ub2 = unsigned short;
using sb2 = short;
using ub4 = unsigned int;
using sb4 = int;
using text = unsigned char;

namespace {

// Return codes.
const sword OCI_SUCCESS = 0;
const sword OCI_SUCCESS_WITH_INFO = 1;
const sword OCI_NO_DATA = 100;
const sword OCI_ERROR = -1;
const sword OCI_INVALID_HANDLE = -2;

// Handle and descriptor types.
const ub4 HEnv = 1, HError = 2, HSvcCtx = 3, HStmt = 4, HServer = 8, HSession = 9, DParam = 53;

// Attributes.
const ub4 AttrDataSize = 1, AttrDataType = 2, AttrName = 4, AttrScale = 6;
// An attribute number means something only together with a handle type: 6 is the server on a
// service context but the scale on a column descriptor. The attribute calls therefore test the
// handle type first.
const ub4 AttrServer = 6, AttrSession = 7, AttrRowCount = 9, AttrPrefetchRows = 11, AttrParamCount = 18;
const ub4 AttrUsername = 22, AttrPassword = 23, AttrStmtType = 24;

// External types.
const ub2 SqltChr = 1, SqltInt = 3, SqltVnu = 6, SqltDat = 12, SqltBDouble = 22;
// Internal column types.
const ub2 TypeVarchar = 1, TypeNumber = 2, TypeDate = 12, TypeRaw = 23, TypeChar = 96, TypeBFloat = 100, TypeBDouble = 101;

const ub2 Al32Utf8 = 873;
const ub4 ExecCommitOnSuccess = 0x20;
const ub4 SysDba = 0x2, SysOper = 0x4;
const ub2 FetchNext = 0x2;
const int MaxTextBind = 32767;

// Base of everything handed to the client as an opaque pointer. Type lets Find refuse a handle
// passed as another kind, and the virtual destructor lets Remove delete any of them through this
// base.
struct TObject
{
    explicit TObject(ub4 AType) : Type(AType) {}
    virtual ~TObject() = default;
    ub4 Type = 0;
};

struct TRecord
{
    sb4 Code = 0;
    QByteArray Text;
};

struct TEnv : TObject
{
    TEnv() : TObject(HEnv) {}
};

struct TError : TObject
{
    TError() : TObject(HError) {}
    QList<TRecord> Records;
};

// Attached follows the client's attach and detach calls, while Dead says the link behind them is
// lost. A lost connection stays Attached until OCIServerDetach, so a client has to detach before
// it can attach the same handle again.
struct TServer : TObject
{
    TServer() : TObject(HServer) {}
    bool Attached = false;
    bool Dead = false;
    QString ConnectString;
};

struct TSession : TObject
{
    TSession() : TObject(HSession) {}
    ~TSession() override { Forget(); }
    // Runs on destruction, before a new password is stored and after a successful logon. A failed
    // logon keeps the password, so the client can try again without setting it anew.
    void Forget()
    {
        Password.fill('\0');
        Password.clear();
    }
    QByteArray User;
    QByteArray Password;
    bool Begun = false;
    int Id = 0;       // the backend's
    int Backend = 0;  // which backend began it
    // Not owned, and the server handle may be freed first, so it goes through Find before it is
    // read.
    TServer *Server = nullptr;
};

// Both links are borrowed from handles the client frees on its own. Code that uses them looks them
// up in Live again instead of trusting the stored pointer.
struct TSvcCtx : TObject
{
    TSvcCtx() : TObject(HSvcCtx) {}
    TServer *Server = nullptr;
    TSession *Session = nullptr;
};

struct TColumn
{
    QByteArray Name;
    ub2 Type = TypeVarchar;
    ub2 Size = 1;
    sb1 Scale = 0;
};

// A client's buffer for a bound variable or a defined column.
struct TBuffer
{
    void *Value = nullptr;
    sb4 Size = 0;
    ub2 Type = 0;
    // The three pointers from here on are optional; Put and ReadBind test the ones they use for
    // null.
    sb2 *Ind = nullptr;
    ub2 *Length = nullptr;
    ub2 *Rcode = nullptr;
};

struct TBind
{
    QString Name;
    TBuffer Buffer;
};

using TDefine = TBuffer;

// Binds and Defines hold the addresses of the client's buffers, not copies: binds are read at
// execute, defines are written at each fetch. The client must keep those buffers alive until then.
struct TStmt : TObject
{
    TStmt() : TObject(HStmt) {}
    TSvcCtx *SvcCtx = nullptr;
    QString Sql;
    ub2 StmtType = 0;
    bool PlSql = false;
    QSet<QString> Placeholders;  // in capitals, with the colon
    // A list, because OCIBindByName gives the client the address of an element as its bind handle,
    // and that address must not move when further binds are added.
    std::list<TBind> Binds;
    // A map keyed by the 1-based column position. Its elements keep their addresses too, which the
    // define handles rely on.
    std::map<ub4, TDefine> Defines;
    ub4 Prefetch = 1;
    bool Executed = false;
    QList<TColumn> Columns;
    // The backend's whole result arrives at execute; Delivered and Position then play out the
    // batches a network client would see. Position <= Delivered <= Rows.size() holds throughout.
    QList<QVariantList> Rows;
    int Delivered = 0;  // rows the client holds from round trips so far
    int Position = 0;   // rows handed out by fetches
    ub4 RowCount = 0;
};

// Holds its own copy of the column, so a descriptor and the name pointer read from it outlive a
// new execution or the release of the statement.
struct TParam : TObject
{
    TParam() : TObject(DParam) {}
    TColumn Column;
};

std::mutex Mutex;  // held for a whole call, the backend's answer included; nothing calls back in
FakeOciBackend *Backend = nullptr;
int BackendNumber = 0;  // a session another backend began is lost, never mistaken for one of this backend's
// Every handle, statement and descriptor created and not yet freed. Find looks a pointer up here
// before reading through it, so a freed handle is refused rather than dereferenced.
std::set<TObject *> Live;
// Names of the calls that reach the server, in order. Calls answered locally, such as prepare,
// bind or a fetch from delivered rows, are not in it.
QStringList Calls;
int DelayMs = 0;
QHash<QString, int> ColumnTypes;  // by column name in capitals

// A live object of Type; a descriptor only where the call takes one (Descriptor).
template <class T>
T *Find(const void *Handle, ub4 Type, bool Descriptor = false)
{
    // The client's void * came from a pointer to the derived type and is cast straight to TObject
    // * here, so TObject must stay the first base of every handle type.
    auto *object = static_cast<TObject *>(const_cast<void *>(Handle));
    // The order of the tests matters: Type may be read only once Live has shown that the object
    // exists. The last test keeps descriptors out of the handle calls and handles out of the
    // descriptor calls.
    if (!Handle || !Live.count(object) || object->Type != Type || (Type == DParam) != Descriptor)
        return nullptr;
    return static_cast<T *>(object);
}

template <class T>
T *Add(T *Object)
{
    Live.insert(Object);
    return Object;
}

void Remove(TObject *Object)
{
    Live.erase(Object);
    delete Object;
}

QString OraText(int Code, const QString &Message)
{
    // Pads the code to five digits: 911 with "invalid character" gives "ORA-00911: invalid
    // character".
    return QStringLiteral("ORA-%1: %2").arg(Code, 5, 10, QLatin1Char('0')).arg(Message);
}

// The error handle a call reports into, cleared of an earlier call's records; nullptr when it is none.
TError *Reporting(void *Handle)
{
    auto *error = Find<TError>(Handle, HError);
    if (error)
        error->Records.clear();
    return error;
}

// The server's text, ended with a line break as a real client gives it.
sword Fail(TError *Error, int Code, const QString &Text, sword Result = OCI_ERROR)
{
    // Replaces what was there, so an error handle holds at most one record. Result lets
    // OCISessionBegin store a warning here and still return OCI_SUCCESS_WITH_INFO.
    Error->Records = {{Code, (Text + u'\n').toUtf8()}};
    return Result;
}

sword Fail(TError *Error, int Code, const char *Message)
{
    return Fail(Error, Code, OraText(Code, QString::fromLatin1(Message)));
}

sword NotConnected(TError *Error)
{
    return Fail(Error, 3114, "not connected to ORACLE");
}

sword BadMode(TError *Error)
{
    return Fail(Error, 24300, "bad value for mode");
}

// Called once the arguments have passed their checks and before the backend is asked, so a call
// the server refuses is recorded too. The delay is slept with the mutex held, so calls from other
// threads wait as well.
void RoundTrip(const char *Name)
{
    Calls.append(QString::fromLatin1(Name));
    if (DelayMs > 0)
        QThread::msleep(ulong(DelayMs));
}

bool LostConnection(int Code)
{
    return Code == 3113 || Code == 3114 || Code == 3135;
}

// Marks the connection dead when the server's answer says it is lost.
sword ServerFailed(TError *Error, TServer *Server, const FakeOciError &E)
{
    // From here on Connected() finds no session on this server handle, so later statements give
    // ORA-03114 without reaching the backend.
    if (LostConnection(E.Code))
        Server->Dead = true;
    return Fail(Error, E.Code, E.Text);
}

bool Utf8(const char *Data, qsizetype Size, QString &Text)
{
    // Stateless makes a sequence cut off at the end an error instead of input kept for a next
    // call. Text is filled even when the result is false.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    Text = decoder.decode(QByteArrayView(Data, Size));
    return !decoder.hasError();
}

bool IsNull(const QVariant &Value)
{
    // An empty string is not null here: it is a valid QVariant and travels as a text of length 0.
    return !Value.isValid() || Value.metaType().id() == QMetaType::Nullptr;
}

// Where the comment starting at I ends (a line comment at its line break); I when none starts there.
int PastComment(const QString &Sql, int I)
{
    // Near the end of the text the view is shorter than two characters and matches neither marker.
    // A comment that is never closed runs to the end of the statement.
    const QStringView start = QStringView(Sql).mid(I, 2);
    if (start == u"--") {
        const int end = int(Sql.indexOf(u'\n', I));
        return end < 0 ? int(Sql.size()) : end;
    }
    if (start == u"/*") {
        const int end = int(Sql.indexOf(QLatin1String("*/"), I + 2));
        return end < 0 ? int(Sql.size()) : end + 2;
    }
    return I;
}

// The statement's leading words in capitals, comments skipped.
QStringList LeadingWords(const QString &Sql, int Count)
{
    QStringList words;
    int i = 0;
    const int n = int(Sql.size());
    while (i < n && words.size() < Count) {
        if (Sql[i].isSpace()) {
            ++i;
        } else if (const int past = PastComment(Sql, i); past != i) {
            i = past;
        } else if (Sql[i].isLetter()) {
            const int start = i;
            while (i < n && (Sql[i].isLetterOrNumber() || Sql[i] == u'_'))
                ++i;
            words.append(Sql.mid(start, i - start).toUpper());
        } else {
            break;
        }
    }
    return words;
}

ub2 StatementType(const QString &FirstWord)
{
    // The client reads these numbers through AttrStmtType, and this file itself tests for 1 (a
    // query) and 5 (CREATE). WITH shares 1 with SELECT, so that its rows can be fetched. An
    // unlisted word such as GRANT gives 0 and runs as a statement without rows.
    static const QHash<QString, ub2> types{
        {QStringLiteral("SELECT"), 1},  {QStringLiteral("WITH"), 1},   {QStringLiteral("UPDATE"), 2},
        {QStringLiteral("DELETE"), 3},  {QStringLiteral("INSERT"), 4}, {QStringLiteral("CREATE"), 5},
        {QStringLiteral("DROP"), 6},    {QStringLiteral("ALTER"), 7},  {QStringLiteral("BEGIN"), 8},
        {QStringLiteral("DECLARE"), 9}, {QStringLiteral("CALL"), 10},  {QStringLiteral("MERGE"), 16},
    };
    return types.value(FirstWord, 0);
}

// A PL/SQL block or the creation of a stored PL/SQL unit: these keep their final ";".
bool IsPlSql(const QStringList &Words)
{
    if (Words.isEmpty())
        return false;
    if (Words[0] == QLatin1String("BEGIN") || Words[0] == QLatin1String("DECLARE"))
        return true;
    if (Words[0] != QLatin1String("CREATE"))
        return false;
    static const QSet<QString> skipped{QStringLiteral("OR"), QStringLiteral("REPLACE"), QStringLiteral("EDITIONABLE"),
                                       QStringLiteral("NONEDITIONABLE")};
    static const QSet<QString> units{QStringLiteral("PROCEDURE"), QStringLiteral("FUNCTION"), QStringLiteral("PACKAGE"),
                                     QStringLiteral("TRIGGER"), QStringLiteral("TYPE")};
    // The first word after CREATE that is not a modifier decides: CREATE OR REPLACE FUNCTION is
    // PL/SQL, CREATE TABLE is not.
    for (int i = 1; i < Words.size(); ++i)
        if (!skipped.contains(Words[i]))
            return units.contains(Words[i]);
    return false;
}

// The bind placeholders of a statement, outside literals, quoted names and comments.
QSet<QString> PlaceholdersOf(const QString &Sql)
{
    QSet<QString> names;
    const int n = int(Sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = Sql[i];
        if (c == u'\'' || c == u'"') {
            // A doubled quote needs no special case: 'it''s' is skipped as two literals side by
            // side. An unclosed literal runs to the end of the text.
            const int end = int(Sql.indexOf(c, i + 1));
            i = end < 0 ? n : end + 1;
        } else if (const int past = PastComment(Sql, i); past != i) {
            i = past;
        } else if (c == u':' && i + 1 < n && (Sql[i + 1].isLetterOrNumber() || Sql[i + 1] == u'_')) {
            // Names are kept in capitals with their colon, and the set folds repeats, so ":id" and
            // ":ID" are one variable. An assignment ":=" is no placeholder, because "=" cannot
            // start a name.
            int j = i + 1;
            while (j < n && (Sql[j].isLetterOrNumber() || Sql[j] == u'_' || Sql[j] == u'$' || Sql[j] == u'#'))
                ++j;
            names.insert(Sql.mid(i, j - i).toUpper());
            i = j;
        } else {
            ++i;
        }
    }
    return names;
}

// Oracle's NUMBER format of a decimal text ("-12.5", "1e+20"): exponent byte, then base-100 digits.
QByteArray NumberBytes(const QString &Decimal)
{
    // Works on the text, so no digit is lost through a double. "-12.5" becomes the digits 125 with
    // position 2, is padded to 12|50, and gives the bytes 0x3E, 89, 51, 102. An empty result means
    // the text is no number or does not fit.
    QString s = Decimal.trimmed().toLower();
    const bool negative = s.startsWith(u'-');
    if (negative || s.startsWith(u'+'))
        s.remove(0, 1);
    int exponent = 0;
    if (const int e = int(s.indexOf(u'e')); e >= 0) {
        bool ok = false;
        exponent = s.mid(e + 1).toInt(&ok);
        if (!ok)
            return QByteArray();
        s.truncate(e);
    }
    const int point = int(s.indexOf(u'.'));
    QString digits = point < 0 ? s : s.left(point) + s.mid(point + 1);
    int position = (point < 0 ? int(s.size()) : point) + exponent;  // value = 0.digits * 10^position
    for (const QChar c : digits)
        if (!c.isDigit())
            return QByteArray();
    // Each leading zero dropped moves the decimal point by one, which keeps the value: "0.05" goes
    // from 005 at position 1 to 5 at position -1.
    while (digits.startsWith(u'0')) {
        digits.remove(0, 1);
        --position;
    }
    while (digits.endsWith(u'0'))
        digits.chop(1);
    // Zero has no digits to encode and is the single byte 0x80.
    if (digits.isEmpty())
        return QByteArray(1, char(0x80));
    // Base-100 digits pair up around the decimal point, so position must be even. For "1e+20" the
    // digit 1 at position 21 becomes 01 at position 22, and e is 10.
    if (position % 2 != 0) {
        digits.prepend(u'0');
        ++position;
    }
    if (digits.size() % 2 != 0)
        digits.append(u'0');
    const int pairs = int(digits.size() / 2), e = position / 2 - 1;
    // A NUMBER holds at most 20 base-100 digits, with exponents from -65 to 62.
    if (pairs > 20 || e > 62 || e < -65)
        return QByteArray();
    // A negative number has its exponent and digits complemented, so that the stored bytes compare
    // in numeric order.
    QByteArray bytes(1, char(negative ? 0x3E - e : 0xC1 + e));
    for (int i = 0; i < pairs; ++i) {
        const int d = digits.mid(2 * i, 2).toInt();
        bytes.append(char(negative ? 101 - d : d + 1));
    }
    // The closing 102 makes a shorter negative number sort after a longer one with the same
    // leading digits; with all 20 digits present there is no room for it.
    if (negative && pairs < 20)
        bytes.append(char(102));
    return bytes;
}

QString DecimalOf(const QVariant &Value)
{
    switch (Value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // The shortest text that reads back as the same double, so 0.1 is sent as 0.1 and not with
        // trailing noise. Large values come out as "1e+20", which is why NumberBytes reads
        // exponents.
        return std::isfinite(Value.toDouble()) ? QString::number(Value.toDouble(), 'g', QLocale::FloatingPointShortest)
                                               : QString();
    case QMetaType::ULongLong:
    case QMetaType::UInt: return QString::number(Value.toULongLong());
    // toString() would give "true" or "false", which NumberBytes refuses.
    case QMetaType::Bool: return QString::number(Value.toBool() ? 1 : 0);
    default: return Value.toString();
    }
}

QDateTime DateTimeOf(const QVariant &Value)
{
    if (Value.metaType().id() == QMetaType::QDate)
        return Value.toDate().startOfDay();
    return Value.toDateTime();
}

// Oracle's seven DATE bytes: century and year of the century plus 100, month, day, then hour,
// minute and second plus 1. 2024-03-05 14:30:00 is 120, 124, 3, 5, 15, 31, 1. Fractions of a
// second are dropped.
void WriteDate(const QDateTime &When, void *Buffer)
{
    const QDate d = When.date();
    const QTime t = When.time();
    const ub1 bytes[7] = {ub1(d.year() / 100 + 100), ub1(d.year() % 100 + 100), ub1(d.month()),     ub1(d.day()),
                          ub1(t.hour() + 1),         ub1(t.minute() + 1),       ub1(t.second() + 1)};
    std::memcpy(Buffer, bytes, 7);
}

QDateTime ReadDate(const void *Buffer)
{
    const auto *b = static_cast<const ub1 *>(Buffer);
    const QDate d((b[0] - 100) * 100 + (b[1] - 100), b[2], b[3]);
    const QTime t(b[4] - 1, b[5] - 1, b[6] - 1);
    // The reverse of WriteDate. Bytes that form no real date or time give an invalid QDateTime,
    // which ReadBind turns into ORA-01847.
    return d.isValid() && t.isValid() ? QDateTime(d, t) : QDateTime();
}

// Whether a client's buffer of external type Type may hold Size bytes, texts from MinText to MaxText;
// none when no buffer has that type.
std::optional<bool> BufferSize(ub2 Type, sb4 Size, sb4 MinText, sb4 MaxText)
{
    // "No such type" and "wrong size" stay apart because OCIBindByName answers them with different
    // errors. A VARNUM needs 22 bytes: the length byte and up to 21 bytes from NumberBytes.
    switch (Type) {
    case SqltChr: return Size >= MinText && Size <= MaxText;
    case SqltInt: return Size == 1 || Size == 2 || Size == 4 || Size == 8;
    case SqltVnu: return Size >= 22;
    case SqltBDouble: return Size == 8;
    case SqltDat: return Size == 7;
    default: return std::nullopt;
    }
}

// A client's buffers may be unaligned.
template <class T>
void WriteAs(qint64 Value, void *Buffer)
{
    const T v = T(Value);
    std::memcpy(Buffer, &v, sizeof v);
}

template <class T>
qint64 ReadAs(const void *Buffer)
{
    // Reads in the buffer's own width and sign, then widens: a one-byte 0xFF read as qint8 is -1.
    T v;
    std::memcpy(&v, Buffer, sizeof v);
    return v;
}

void WriteInteger(qint64 Value, void *Buffer, sb4 Size)
{
    switch (Size) {
    case 1: return WriteAs<qint8>(Value, Buffer);
    case 2: return WriteAs<qint16>(Value, Buffer);
    case 4: return WriteAs<qint32>(Value, Buffer);
    default: return WriteAs<qint64>(Value, Buffer);
    }
}

qint64 ReadInteger(const void *Buffer, sb4 Size)
{
    switch (Size) {
    case 1: return ReadAs<qint8>(Buffer);
    case 2: return ReadAs<qint16>(Buffer);
    case 4: return ReadAs<qint32>(Buffer);
    default: return ReadAs<qint64>(Buffer);
    }
}

bool FitsInteger(qint64 Value, sb4 Size)
{
    // Returns before the shift below, which for 8 bytes would not fit qint64. For 4 bytes the
    // limit is 2^31, so -2147483648 fits and 2147483648 does not.
    if (Size >= 8)
        return true;
    const qint64 limit = qint64(1) << (8 * Size - 1);
    return Value >= -limit && Value < limit;
}

// The describe of a result column: the scripted type when one is set, else what its values suggest.
TColumn Describe(const QString &Name, const QList<QVariantList> &Rows, int Index)
{
    // The first non-null value picks the type; later rows can only widen the column. A column of
    // nulls, or of no rows at all, is described as a VARCHAR of size 1.
    TColumn column;
    column.Name = Name.toUtf8();
    int metaType = QMetaType::UnknownType;
    int chars = 1;
    for (const QVariantList &row : Rows) {
        if (Index >= row.size() || IsNull(row[Index]))
            continue;
        if (metaType == QMetaType::UnknownType)
            metaType = row[Index].metaType().id();
        // Text is measured in UTF-16 units and raw data in bytes.
        const int size = row[Index].metaType().id() == QMetaType::QByteArray ? int(row[Index].toByteArray().size())
                                                                             : int(row[Index].toString().size());
        chars = std::max(chars, size);
    }
    switch (metaType) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        column.Type = TypeNumber;
        column.Size = 22;
        column.Scale = 0;
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        column.Type = TypeNumber;
        column.Size = 22;
        // The scale Oracle reports for a floating NUMBER, which lets a client tell it from the
        // integer columns described with scale 0.
        column.Scale = -127;
        break;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        column.Type = TypeDate;
        column.Size = 7;
        break;
    case QMetaType::QByteArray:
        column.Type = TypeRaw;
        column.Size = ub2(std::min(chars, 2000));
        break;
    default:
        column.Type = TypeVarchar;
        column.Size = ub2(std::min(chars, 32767));
        break;
    }
    // Comes last so that a scripted type overrides the guess. 0 stands for "not scripted", which
    // is why fakeoci_set_column_type removes the entry for 0. The size is then a fixed 2000 or
    // 4000, whatever the values are.
    if (const int scripted = ColumnTypes.value(Name.toUpper()); scripted != 0) {
        column.Type = ub2(scripted);
        column.Size = scripted == TypeRaw ? 2000 : 4000;
        column.Scale = 0;
    }
    return column;
}

// The external types a column can be defined as.
bool Convertible(ub2 ColumnType, ub2 Sqlt)
{
    // RAW is not listed, so a raw column can be described, but fetching it gives ORA-00932
    // whatever it was defined as.
    switch (ColumnType) {
    case TypeVarchar:
    case TypeChar: return Sqlt == SqltChr;
    case TypeNumber: return Sqlt == SqltVnu || Sqlt == SqltInt || Sqlt == SqltBDouble;
    case TypeBFloat:
    case TypeBDouble: return Sqlt == SqltBDouble || Sqlt == SqltVnu;
    case TypeDate: return Sqlt == SqltDat;
    default: return false;
    }
}

// One value into a client's buffer: a fetched column, or (Fetch false) a PL/SQL block's out value.
sword Put(TError *Error, TBuffer &Buffer, const QVariant &Value, bool Fetch)
{
    auto done = [&](ub2 Length, sb2 Indicator, ub2 Code) {
        if (Buffer.Length)
            *Buffer.Length = Length;
        if (Buffer.Ind)
            *Buffer.Ind = Indicator;
        if (Buffer.Rcode)
            *Buffer.Rcode = Code;
        return OCI_SUCCESS;
    };
    // The same bad value is a conversion error when fetched, but a PL/SQL value error when a block
    // assigns it to an out variable.
    auto wrongValue = [&](int Code, const char *Message) {
        return Fetch ? Fail(Error, Code, Message) : Fail(Error, 6502, "PL/SQL: numeric or value error");
    };
    // Null can be told through the indicator alone, so without one it is an error. With one, the
    // indicator becomes -1 and the length 0, and the value buffer keeps its old bytes.
    if (IsNull(Value)) {
        if (!Buffer.Ind)
            return Fail(Error, 1405, "fetched column value is NULL");
        return done(0, -1, Fetch ? 1405 : 0);
    }
    switch (Buffer.Type) {
    case SqltChr: {
        const QByteArray bytes = Value.toString().toUtf8();
        if (bytes.size() > Buffer.Size && !Fetch)
            return Fail(Error, 6502, "PL/SQL: numeric or value error: character string buffer too small");
        // A fetch into a short buffer delivers what fits and still fails. Ten bytes into a buffer
        // of four give length 4, indicator 10 and code 1406; a full length above 32767 does not
        // fit the indicator and is given as -2. An out value, handled above, writes nothing.
        if (bytes.size() > Buffer.Size) {
            std::memcpy(Buffer.Value, bytes.constData(), size_t(Buffer.Size));
            done(ub2(Buffer.Size), bytes.size() > 32767 ? sb2(-2) : sb2(bytes.size()), 1406);
            return Fail(Error, 1406, "fetched column value was truncated");
        }
        // No terminating zero is written, so the client has to take the length from its length
        // variable.
        std::memcpy(Buffer.Value, bytes.constData(), size_t(bytes.size()));
        return done(ub2(bytes.size()), 0, 0);
    }
    case SqltVnu: {
        const QByteArray number = NumberBytes(DecimalOf(Value));
        if (number.isEmpty())
            return wrongValue(1722, "invalid number");
        auto *buffer = static_cast<ub1 *>(Buffer.Value);
        // A VARNUM starts with the count of number bytes, and the reported length includes that
        // first byte: 12.5 takes three number bytes, so the buffer starts with 3 and the length is
        // 4.
        buffer[0] = ub1(number.size());
        std::memcpy(buffer + 1, number.constData(), size_t(number.size()));
        return done(ub2(number.size() + 1), 0, 0);
    }
    case SqltInt: {
        bool ok = false;
        const double d = Value.toDouble(&ok);
        // Doubles are rounded, halves away from zero, so 2.5 becomes 3. Other types go through
        // toLongLong, because a double cannot hold every 64-bit integer exactly.
        const qint64 v = Value.metaType().id() == QMetaType::Double ? qint64(std::llround(d)) : Value.toLongLong();
        if (!ok || !FitsInteger(v, Buffer.Size) || std::fabs(d) > 9.2e18)
            return wrongValue(1455, "converting column overflows integer datatype");
        WriteInteger(v, Buffer.Value, Buffer.Size);
        return done(ub2(Buffer.Size), 0, 0);
    }
    case SqltBDouble: {
        const double d = Value.toDouble();
        std::memcpy(Buffer.Value, &d, 8);
        return done(8, 0, 0);
    }
    // SqltDat is the one type left here, since OCIBindByName and OCIDefineByPos refuse every type
    // BufferSize does not know.
    default: {
        const QDateTime when = DateTimeOf(Value);
        if (!when.isValid())
            return wrongValue(1858, "a non-numeric character was found where a numeric was expected");
        WriteDate(when, Buffer.Value);
        return done(7, 0, 0);
    }
    }
}

// One value into a define buffer, as a fetch delivers it.
sword Store(TError *Error, const TColumn &Column, TDefine &Define, const QVariant &Value)
{
    if (!Convertible(Column.Type, Define.Type))
        return Fail(
            Error, 932,
            OraText(932, QStringLiteral("inconsistent datatypes: expected %1 got %2").arg(Define.Type).arg(Column.Type)));
    return Put(Error, Define, Value, true);
}

// The next delivered row into the defines.
sword FetchRow(TStmt *Stmt, TError *Error)
{
    // All columns are checked before Position moves, so a fetch with a missing define uses up no
    // row and can be repeated once the define is there.
    for (int i = 0; i < Stmt->Columns.size(); ++i)
        if (!Stmt->Defines.count(ub4(i + 1)))
            return Fail(Error, 24374, "define not done before fetch or execute and fetch");
    // The caller must have made sure that Position is below Delivered. The row counts as fetched
    // from here on, even when storing one of its values fails.
    const QVariantList &row = Stmt->Rows[Stmt->Position++];
    Stmt->RowCount = ub4(Stmt->Position);
    // A scripted row shorter than the column list reads as null in the missing columns.
    for (int i = 0; i < Stmt->Columns.size(); ++i)
        if (const sword r = Store(Error, Stmt->Columns[i], Stmt->Defines[ub4(i + 1)], i < row.size() ? row[i] : QVariant());
            r != OCI_SUCCESS)
            return r;
    return OCI_SUCCESS;
}

// Next rows from the server, as many as the prefetch asks (at least one).
void Deliver(TStmt *Stmt, int Count)
{
    // Added in 64 bits, as Delivered plus a large Count may exceed int, and capped at the rows
    // there are: 25 rows with a prefetch of 10 are delivered up to 10, 20 and then 25.
    Stmt->Delivered = int(std::min<qint64>(Stmt->Rows.size(), qint64(Stmt->Delivered) + Count));
}

// A bound variable's value as the client placed it in its buffer.
sword ReadBind(TError *Error, const TBuffer &Bind, QVariant &Value)
{
    // With the indicator at -1 the value buffer is not looked at, so it may hold anything.
    if (Bind.Ind && *Bind.Ind == -1) {
        Value = QVariant();
        return OCI_SUCCESS;
    }
    switch (Bind.Type) {
    case SqltChr: {
        // Without a length variable the whole buffer is the text, any padding included.
        const int length = Bind.Length ? *Bind.Length : Bind.Size;
        if (length > Bind.Size)
            return Fail(Error, 1459, "invalid length for variable character string");
        QString s;
        if (!Utf8(static_cast<const char *>(Bind.Value), length, s))
            return Fail(Error, 29275, "partial multibyte character");
        Value = s;
        return OCI_SUCCESS;
    }
    // Every integer width reaches the backend as qlonglong, so a backend need not tell the sizes
    // apart.
    case SqltInt: Value = qlonglong(ReadInteger(Bind.Value, Bind.Size)); return OCI_SUCCESS;
    case SqltBDouble: {
        double d = 0;
        std::memcpy(&d, Bind.Value, 8);
        Value = d;
        return OCI_SUCCESS;
    }
    default: {
        const QDateTime when = ReadDate(Bind.Value);
        if (!when.isValid())
            return Fail(Error, 1847, "day of month must be between 1 and last day of month");
        Value = when;
        return OCI_SUCCESS;
    }
    }
}

// A PL/SQL block without its final ";", as the PL/SQL compiler reports it.
QString EndOfFile(const QString &Sql)
{
    const QStringList lines = Sql.trimmed().split(u'\n');
    return OraText(6550, QStringLiteral("line %1, column %2:").arg(lines.size()).arg(lines.last().size() + 1))
           + QStringLiteral("\nPLS-00103: Encountered the symbol \"end-of-file\" when expecting one of the following: ;");
}

// The session of a service context when it is logged on over a live attach.
TSession *LoggedOn(TSvcCtx *SvcCtx)
{
    TServer *server = Find<TServer>(SvcCtx->Server, HServer);
    TSession *session = Find<TSession>(SvcCtx->Session, HSession);
    // The session must have begun on this very server handle; a service context moved to another
    // server since then does not count as logged on.
    if (!server || !server->Attached || !session || !session->Begun || session->Server != server)
        return nullptr;
    // Another backend has been set since the logon, which to the client looks like a lost
    // connection. The session is still returned here; Connected() is what turns it away.
    if (session->Backend != BackendNumber)
        server->Dead = true;
    return session;
}

// The session of a service context that can reach the server. Sessions begin only with a backend set
// and any change of backend loses them, so the backend is set while one is connected.
TSession *Connected(TSvcCtx *SvcCtx)
{
    TSession *session = LoggedOn(SvcCtx);
    return session && !session->Server->Dead ? session : nullptr;
}

// A service context's link to a server or session handle, which must be alive and of that type.
template <class T>
sword Link(T *&Slot, void *Handle, ub4 Type)
{
    T *object = Find<T>(Handle, Type);
    // On a bad handle the slot keeps its earlier link.
    if (!object)
        return OCI_INVALID_HANDLE;
    Slot = object;
    return OCI_SUCCESS;
}

}

// Takes no error handle, so the client learns of a refusal from the return code alone.
FAKEOCI_EXPORT sword OCIEnvNlsCreate(void **envhpp, ub4 mode, void *, void *, void *, void *, size_t, void **, ub2 charset,
                                     ub2 ncharset)
{
    std::lock_guard lock(Mutex);
    if (!envhpp)
        return OCI_INVALID_HANDLE;
    *envhpp = nullptr;
    // Anything but AL32UTF8 would put text through a conversion the pack does not expect.
    if ((mode & ~ub4(0x3)) != 0 || charset != Al32Utf8 || ncharset != Al32Utf8)
        return OCI_ERROR;
    *envhpp = Add(new TEnv);
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCIHandleAlloc(const void *parenth, void **hndlpp, ub4 type, size_t xtramem_sz, void **)
{
    std::lock_guard lock(Mutex);
    // The environment must be live but is not remembered as the parent. Freeing it frees none of
    // the handles allocated under it, so each one counts as live until it is freed itself.
    if (!Find<TEnv>(parenth, HEnv) || !hndlpp || xtramem_sz != 0)
        return OCI_INVALID_HANDLE;
    switch (type) {
    case HError: *hndlpp = Add(new TError); return OCI_SUCCESS;
    case HSvcCtx: *hndlpp = Add(new TSvcCtx); return OCI_SUCCESS;
    case HServer: *hndlpp = Add(new TServer); return OCI_SUCCESS;
    case HSession: *hndlpp = Add(new TSession); return OCI_SUCCESS;
    default: return OCI_INVALID_HANDLE;  // statements come from OCIStmtPrepare2
    }
}

// Logs nothing off and detaches nothing. A service context that still points to the freed server
// or session finds it gone at its next use.
FAKEOCI_EXPORT sword OCIHandleFree(void *hndlp, ub4 type)
{
    std::lock_guard lock(Mutex);
    auto *object = Find<TObject>(hndlp, type);
    if (!object || type == HStmt)  // a prepared statement goes back through OCIStmtRelease
        return OCI_INVALID_HANDLE;
    Remove(object);
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCIAttrSet(void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 size, ub4 attrtype, void *errhp)
{
    std::lock_guard lock(Mutex);
    auto *error = Reporting(errhp);
    auto *target = Find<TObject>(trgthndlp, trghndltyp);
    if (!error || !target)
        return OCI_INVALID_HANDLE;
    if (trghndltyp == HSvcCtx && attrtype == AttrServer)
        return Link(static_cast<TSvcCtx *>(target)->Server, attributep, HServer);
    if (trghndltyp == HSvcCtx && attrtype == AttrSession)
        return Link(static_cast<TSvcCtx *>(target)->Session, attributep, HSession);
    if (trghndltyp == HSession && (attrtype == AttrUsername || attrtype == AttrPassword)) {
        // A null pointer with size 0 is accepted and sets an empty name or password.
        if (!attributep && size > 0)
            return OCI_INVALID_HANDLE;
        auto *session = static_cast<TSession *>(target);
        // Copied, so the client may overwrite or free its buffer as soon as the call returns.
        const QByteArray value(static_cast<const char *>(attributep), qsizetype(size));
        if (attrtype == AttrUsername) {
            session->User = value;
        } else {
            session->Forget();
            session->Password = value;
        }
        return OCI_SUCCESS;
    }
    if (trghndltyp == HStmt && attrtype == AttrPrefetchRows) {
        if (!attributep)
            return OCI_INVALID_HANDLE;
        // Takes effect at the next delivery of rows, be it an execute or a fetch that needs a
        // round trip.
        std::memcpy(&static_cast<TStmt *>(target)->Prefetch, attributep, sizeof(ub4));
        return OCI_SUCCESS;
    }
    return Fail(error, 24315, "illegal attribute type");
}

FAKEOCI_EXPORT sword OCIAttrGet(const void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 *sizep, ub4 attrtype,
                                void *errhp)
{
    std::lock_guard lock(Mutex);
    auto *error = Reporting(errhp);
    auto *target = Find<TObject>(trgthndlp, trghndltyp, trghndltyp == DParam);
    if (!error || !target || !attributep)
        return OCI_INVALID_HANDLE;
    // Copies exactly the width of the type passed in, so the cast at each call below is part of
    // the interface: a client with a narrower variable would be written past its end.
    auto put = [&](auto Value) {
        std::memcpy(attributep, &Value, sizeof(Value));
        if (sizep)
            *sizep = ub4(sizeof(Value));
        return OCI_SUCCESS;
    };
    if (trghndltyp == HStmt) {
        auto *stmt = static_cast<TStmt *>(target);
        switch (attrtype) {
        case AttrStmtType: return put(ub2(stmt->StmtType));
        case AttrRowCount: return put(ub4(stmt->RowCount));
        case AttrParamCount:
            // Before an execute there is no result to describe. After one, a statement that is no
            // query reports 0 columns.
            if (!stmt->Executed)
                return Fail(error, 24338, "statement handle not executed");
            return put(ub4(stmt->Columns.size()));
        default: break;
        }
    } else if (trghndltyp == DParam) {
        const TColumn &column = static_cast<TParam *>(target)->Column;
        switch (attrtype) {
        case AttrDataSize: return put(ub2(column.Size));
        case AttrDataType: return put(ub2(column.Type));
        case AttrScale: return put(sb1(column.Scale));
        // Hands out a pointer into the descriptor instead of a copy. It is valid until
        // OCIDescriptorFree, and the length comes through sizep.
        case AttrName:
            *static_cast<const text **>(attributep) = reinterpret_cast<const text *>(column.Name.constData());
            if (sizep)
                *sizep = ub4(column.Name.size());
            return OCI_SUCCESS;
        default: break;
        }
    }
    return Fail(error, 24315, "illegal attribute type");
}

FAKEOCI_EXPORT sword OCIServerAttach(void *srvhp, void *errhp, const text *dblink, sb4 dblink_len, ub4 mode)
{
    std::lock_guard lock(Mutex);
    auto *server = Find<TServer>(srvhp, HServer);
    auto *error = Reporting(errhp);
    if (!server || !error || dblink_len < 0 || (dblink_len > 0 && !dblink))
        return OCI_INVALID_HANDLE;
    if (mode != 0)
        return BadMode(error);
    if (server->Attached)
        return Fail(error, 24309, "already connected to a server");
    QString connectString;
    if (!Utf8(reinterpret_cast<const char *>(dblink), dblink_len, connectString))
        return Fail(error, 12154, "TNS:could not resolve the connect identifier specified");
    // Recorded before the backend is looked for, so an attach that fails with "no listener" still
    // shows as a round trip.
    RoundTrip("OCIServerAttach");
    if (!Backend)
        return Fail(error, 12541, "TNS:no listener");
    server->Attached = true;
    server->Dead = false;
    // Kept, not judged: the backend first sees the connect string at the logon, so one it does not
    // accept fails in OCISessionBegin.
    server->ConnectString = connectString;
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCIServerDetach(void *srvhp, void *errhp, ub4 mode)
{
    std::lock_guard lock(Mutex);
    auto *server = Find<TServer>(srvhp, HServer);
    auto *error = Reporting(errhp);
    if (!server || !error)
        return OCI_INVALID_HANDLE;
    if (mode != 0)
        return BadMode(error);
    if (!server->Attached)
        return Fail(error, 24324, "service handle not initialized");
    // A dead link is detached locally, with no round trip, and the call succeeds. This is how a
    // client gets the handle ready for a new attach.
    if (!server->Dead)
        RoundTrip("OCIServerDetach");
    server->Attached = false;
    server->Dead = false;
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCISessionBegin(void *svchp, void *errhp, void *usrhp, ub4 credt, ub4 mode)
{
    std::lock_guard lock(Mutex);
    auto *svc = Find<TSvcCtx>(svchp, HSvcCtx);
    auto *error = Reporting(errhp);
    auto *session = Find<TSession>(usrhp, HSession);
    if (!svc || !error || !session)
        return OCI_INVALID_HANDLE;
    TServer *server = Find<TServer>(svc->Server, HServer);
    if (!server || !server->Attached)
        return Fail(error, 24327, "need explicit attach before authenticating a user");
    if (session->Begun)
        return Fail(error, 24313, "user already authenticated");
    // SYSDBA and SYSOPER exclude each other, and no other mode bit is taken.
    if ((mode & ~(SysDba | SysOper)) != 0 || mode == (SysDba | SysOper) || credt != 1)
        return BadMode(error);
    if (server->Dead)
        return NotConnected(error);
    RoundTrip("OCISessionBegin");
    if (!Backend)
        return Fail(error, 3113, "end-of-file on communication channel");
    QString user, password;
    Utf8(session->User.constData(), session->User.size(), user);
    Utf8(session->Password.constData(), session->Password.size(), password);
    FakeOciError e;
    // Id 0 means the logon was refused, with the reason in e. A non-zero id with an error code set
    // is a logon that worked but carries a warning, reported further down.
    const int id = Backend->LogOn(user, password, server->ConnectString, mode == SysDba ? 1 : mode == SysOper ? 2 : 0, e);
    password.fill(u'\0');
    if (id == 0)
        return ServerFailed(error, server, e);
    session->Forget();
    session->Begun = true;
    session->Id = id;
    // Marks which backend the id belongs to. Ids of different backends may coincide, so the id
    // alone does not identify the session.
    session->Backend = BackendNumber;
    session->Server = server;
    // Links the session to the service context here, so the client can run statements without
    // setting the session attribute itself.
    svc->Session = session;
    if (e.Code != 0)
        return Fail(error, e.Code, e.Text, OCI_SUCCESS_WITH_INFO);
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCISessionEnd(void *svchp, void *errhp, void *usrhp, ub4 mode)
{
    std::lock_guard lock(Mutex);
    auto *svc = Find<TSvcCtx>(svchp, HSvcCtx);
    auto *error = Reporting(errhp);
    // Without a session handle, the session linked to the service context is ended.
    auto *session = usrhp ? Find<TSession>(usrhp, HSession) : (svc ? Find<TSession>(svc->Session, HSession) : nullptr);
    if (!svc || !error || !session)
        return OCI_INVALID_HANDLE;
    if (mode != 0)
        return BadMode(error);
    TServer *server = Find<TServer>(session->Server, HServer);
    if (!session->Begun || !server || !server->Attached)
        return NotConnected(error);
    const bool dead = server->Dead || session->Backend != BackendNumber;
    if (!dead)
        RoundTrip("OCISessionEnd");
    // The session ends on the client's side even when the connection is lost; the call then
    // returns ORA-03114, but a second one is not needed.
    session->Begun = false;
    // Goes by the backend number and not by Dead, so a backend that reported a lost connection
    // still gets to drop its session. An equal number also means the backend is not null, since
    // the logon needed one.
    if (session->Backend == BackendNumber)
        Backend->LogOff(session->Id);
    session->Id = 0;
    return dead ? NotConnected(error) : OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCIStmtPrepare2(void *svchp, void **stmthp, void *errhp, const text *stmttext, ub4 stmt_len,
                                     const text *key, ub4 keylen, ub4 language, ub4 mode)
{
    std::lock_guard lock(Mutex);
    auto *svc = Find<TSvcCtx>(svchp, HSvcCtx);
    auto *error = Reporting(errhp);
    if (!svc || !error || !stmthp)
        return OCI_INVALID_HANDLE;
    *stmthp = nullptr;
    if (language != 1 || mode != 0 || key || keylen != 0)
        return BadMode(error);
    QString sql;
    if (!stmttext || stmt_len == 0)
        return Fail(error, 24373, "invalid length specified for statement");
    if (!Utf8(reinterpret_cast<const char *>(stmttext), qsizetype(stmt_len), sql))
        return Fail(error, 29275, "partial multibyte character");
    // Preparing is local: nothing is sent, and a misplaced or missing final ";" shows up at
    // execute.
    auto *stmt = Add(new TStmt);
    stmt->SvcCtx = svc;
    stmt->Sql = sql;
    // Six words are enough to reach the kind of unit in the longest header IsPlSql knows, CREATE
    // OR REPLACE EDITIONABLE PROCEDURE, which takes five.
    const QStringList words = LeadingWords(sql, 6);
    stmt->StmtType = words.isEmpty() ? 0 : StatementType(words[0]);
    stmt->PlSql = IsPlSql(words);
    // Data definition takes no bind variables.
    if (stmt->StmtType != 5 || stmt->PlSql)
        stmt->Placeholders = PlaceholdersOf(sql);
    *stmthp = stmt;
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCIStmtRelease(void *stmthp, void *errhp, const text *, ub4, ub4 mode)
{
    std::lock_guard lock(Mutex);
    auto *stmt = Find<TStmt>(stmthp, HStmt);
    auto *error = Reporting(errhp);
    if (!stmt || !error)
        return OCI_INVALID_HANDLE;
    if (mode != 0 && mode != 0x10)
        return BadMode(error);
    // The binds and defines go with the statement, so the bind and define handles the client got
    // from it end here too.
    Remove(stmt);
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCIBindByName(void *stmtp, void **bindpp, void *errhp, const text *placeholder, sb4 placeh_len,
                                   void *valuep, sb4 value_sz, ub2 dty, void *indp, ub2 *alenp, ub2 *rcodep, ub4 maxarr_len,
                                   ub4 *curelep, ub4 mode)
{
    std::lock_guard lock(Mutex);
    auto *stmt = Find<TStmt>(stmtp, HStmt);
    auto *error = Reporting(errhp);
    if (!stmt || !error || !bindpp || !placeholder || placeh_len <= 0)
        return OCI_INVALID_HANDLE;
    if (mode != 0 || maxarr_len != 0 || curelep)
        return BadMode(error);
    QString name;
    Utf8(reinterpret_cast<const char *>(placeholder), placeh_len, name);
    // The client may write the name in any case but must include the colon, as PlaceholdersOf
    // stores it.
    name = name.toUpper();
    if (!stmt->Placeholders.contains(name))
        return Fail(error, 1036, "illegal variable name/number");
    // The client binds numbers as integers or doubles, so the fake reads no NUMBER bytes.
    const std::optional<bool> sizeOk = dty == SqltVnu ? std::nullopt : BufferSize(dty, value_sz, 0, MaxTextBind);
    if (!sizeOk)
        return Fail(error, 3115, "unsupported network datatype or representation");
    if (!*sizeOk || (!valuep && value_sz > 0))
        return Fail(error, 1459, "invalid length for variable character string");
    auto bind = std::find_if(stmt->Binds.begin(), stmt->Binds.end(), [&](const TBind &b) { return b.Name == name; });
    // Binding a name again replaces its buffer in place, so the bind handle already given out
    // stays valid and the order of the binds does not change.
    if (bind == stmt->Binds.end())
        bind = stmt->Binds.insert(stmt->Binds.end(), TBind());
    *bind = {name, {valuep, value_sz, dty, static_cast<sb2 *>(indp), alenp, rcodep}};
    *bindpp = &*bind;
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCIDefineByPos(void *stmtp, void **defnpp, void *errhp, ub4 position, void *valuep, sb4 value_sz,
                                    ub2 dty, void *indp, ub2 *rlenp, ub2 *rcodep, ub4 mode)
{
    std::lock_guard lock(Mutex);
    auto *stmt = Find<TStmt>(stmtp, HStmt);
    auto *error = Reporting(errhp);
    if (!stmt || !error || !defnpp || !valuep)
        return OCI_INVALID_HANDLE;
    if (mode != 0)
        return BadMode(error);
    // Before the execute the number of columns is unknown, so any position from 1 up is taken;
    // afterwards it is checked against the result.
    if (position == 0 || (stmt->Executed && position > ub4(stmt->Columns.size())))
        return Fail(error, 1007, "variable not in select list");
    if (!BufferSize(dty, value_sz, 1, 65535).value_or(false))
        return Fail(error, 3115, "unsupported network datatype or representation");
    // Defines are not cleared by an execute, so they serve again when the statement is run anew.
    // Defining a position twice keeps the last buffer.
    TDefine &define = stmt->Defines[position];
    define = {valuep, value_sz, dty, static_cast<sb2 *>(indp), rlenp, rcodep};
    *defnpp = &define;
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCIStmtExecute(void *svchp, void *stmtp, void *errhp, ub4 iters, ub4 rowoff, const void *snap_in,
                                    void *snap_out, ub4 mode)
{
    std::lock_guard lock(Mutex);
    auto *svc = Find<TSvcCtx>(svchp, HSvcCtx);
    auto *stmt = Find<TStmt>(stmtp, HStmt);
    auto *error = Reporting(errhp);
    if (!svc || !stmt || !error)
        return OCI_INVALID_HANDLE;
    if ((mode & ~ExecCommitOnSuccess) != 0 || rowoff != 0 || snap_in || snap_out)
        return BadMode(error);
    // A statement belongs to the service context it was prepared on and cannot run on another,
    // even one logged on to the same server.
    if (stmt->SvcCtx != svc)
        return Fail(error, 1003, "no statement parsed");
    TSession *session = Connected(svc);
    if (!session)
        return NotConnected(error);
    const bool query = stmt->StmtType == 1;
    // Zero iterations make sense for a query alone, which is then executed and described without
    // fetching a row.
    if (!query && iters == 0)
        return Fail(error, 24333, "zero iteration count");
    if (iters > 1)
        return BadMode(error);
    RoundTrip("OCIStmtExecute");
    // The old result is dropped before anything below can fail, so after a failed execute a fetch
    // gives ORA-01002 and not rows of the earlier run.
    stmt->Executed = false;
    stmt->Columns.clear();
    stmt->Rows.clear();
    stmt->Delivered = stmt->Position = 0;
    stmt->RowCount = 0;
    const QString trimmed = stmt->Sql.trimmed();
    // Plain SQL must not carry the final ";" and PL/SQL must, so a client that strips or adds it
    // wrongly fails here as it would on a server.
    if (!stmt->PlSql && trimmed.endsWith(u';'))
        return Fail(error, 911, "invalid character");
    if (stmt->PlSql && !trimmed.endsWith(u';'))
        return Fail(error, 6550, EndOfFile(stmt->Sql));
    for (const QString &name : std::as_const(stmt->Placeholders))
        if (std::none_of(stmt->Binds.begin(), stmt->Binds.end(), [&](const TBind &b) { return b.Name == name; }))
            return Fail(error, 1008, "not all variables bound");
    QList<FakeOciBind> binds;
    // binds gets the values in the order of stmt->Binds; the loop that writes out values back
    // walks both lists side by side and depends on that.
    for (const TBind &b : stmt->Binds) {
        FakeOciBind bind{b.Name, b.Buffer.Type, QVariant()};
        if (const sword r = ReadBind(error, b.Buffer, bind.Value); r != OCI_SUCCESS)
            return r;
        binds.append(bind);
    }
    FakeOciResult result;
    FakeOciError e;
    if (!Backend->Execute(session->Id, stmt->Sql, binds, result, e))
        return ServerFailed(error, session->Server, e);
    stmt->Executed = true;
    if (query) {
        stmt->Rows = result.Rows;
        for (int i = 0; i < result.Columns.size(); ++i)
            stmt->Columns.append(Describe(result.Columns[i], result.Rows, i));
        // Rows up to the prefetch count come along with the execute itself. With a prefetch of 0
        // and no iteration none do, and the first fetch makes a round trip of its own.
        Deliver(stmt, int(std::max(stmt->Prefetch, iters)));
    } else {
        stmt->RowCount = ub4(result.RowsProcessed);
        // Writes every bind back, not just out variables: one the backend left alone gets its own
        // value again. Other statements leave the client's bind buffers untouched.
        if (stmt->PlSql) {
            auto bind = stmt->Binds.begin();
            for (int i = 0; i < binds.size(); ++i, ++bind)
                if (const sword r = Put(error, bind->Buffer, binds[i].Value, false); r != OCI_SUCCESS)
                    return r;
        }
    }
    // The commit travels with the execute, so it reaches the backend but adds no OCITransCommit to
    // the recorded calls.
    if ((mode & ExecCommitOnSuccess) && !Backend->Commit(session->Id, e))
        return ServerFailed(error, session->Server, e);
    // One iteration on a query also fetches the first row, so the defines must be in place before
    // the execute. An empty result gives OCI_NO_DATA.
    if (query && iters == 1) {
        if (stmt->Delivered == 0)
            return OCI_NO_DATA;
        return FetchRow(stmt, error);
    }
    return OCI_SUCCESS;
}

#ifndef FAKEOCI_NO_FETCH
FAKEOCI_EXPORT sword OCIStmtFetch2(void *stmtp, void *errhp, ub4 nrows, ub2 orientation, sb4, ub4 mode)
{
    std::lock_guard lock(Mutex);
    auto *stmt = Find<TStmt>(stmtp, HStmt);
    auto *error = Reporting(errhp);
    if (!stmt || !error)
        return OCI_INVALID_HANDLE;
    if (nrows != 1 || (orientation != FetchNext && orientation != 0) || mode != 0)
        return BadMode(error);
    if (!stmt->Executed || stmt->StmtType != 1)
        return Fail(error, 1002, "fetch out of sequence");
    // With 25 rows and a prefetch of 10, fetches 1 to 10 are local, the 11th and the 21st make a
    // round trip, and the 26th reports the end without one.
    if (stmt->Position == stmt->Delivered) {
        // What was delivered is used up: the end, if it came along, else one more round trip.
        if (stmt->Delivered == stmt->Rows.size())
            return OCI_NO_DATA;
        // The statement outlives a service context freed under it.
        if (!Find<TSvcCtx>(stmt->SvcCtx, HSvcCtx))
            return OCI_INVALID_HANDLE;
        if (!Connected(stmt->SvcCtx))
            return NotConnected(error);
        RoundTrip("OCIStmtFetch2");
        // At least one row must arrive even with a prefetch of 0, because FetchRow reads the row
        // at Position without checking.
        Deliver(stmt, int(std::max<ub4>(stmt->Prefetch, 1)));
    }
    return FetchRow(stmt, error);
}
#endif

FAKEOCI_EXPORT sword OCIParamGet(const void *hndlp, ub4 htype, void *errhp, void **parmdpp, ub4 pos)
{
    std::lock_guard lock(Mutex);
    auto *stmt = htype == HStmt ? Find<TStmt>(hndlp, HStmt) : nullptr;
    auto *error = Reporting(errhp);
    if (!stmt || !error || !parmdpp)
        return OCI_INVALID_HANDLE;
    if (!stmt->Executed)
        return Fail(error, 24338, "statement handle not executed");
    if (pos < 1 || pos > ub4(stmt->Columns.size()))
        return Fail(error, 24334, "no descriptor for this position");
    // Each call makes a new descriptor, even for the same position. The client frees each with
    // OCIDescriptorFree, and until then it counts as live.
    auto *param = Add(new TParam);
    param->Column = stmt->Columns[int(pos - 1)];
    *parmdpp = param;
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCIDescriptorFree(void *descp, ub4 type)
{
    std::lock_guard lock(Mutex);
    // The third argument makes Find accept descriptors and nothing else, so a statement or error
    // handle passed here is refused.
    auto *param = Find<TParam>(descp, type, true);
    if (!param || type != DParam)
        return OCI_INVALID_HANDLE;
    Remove(param);
    return OCI_SUCCESS;
}

// Commit and rollback differ only in the recorded name and the backend call. An error from the
// backend that means a lost connection marks the server dead here as well.
static sword Transaction(void *svchp, void *errhp, ub4 flags, bool Commit)
{
    std::lock_guard lock(Mutex);
    auto *svc = Find<TSvcCtx>(svchp, HSvcCtx);
    auto *error = Reporting(errhp);
    if (!svc || !error)
        return OCI_INVALID_HANDLE;
    if (flags != 0)
        return BadMode(error);
    TSession *session = Connected(svc);
    if (!session)
        return NotConnected(error);
    RoundTrip(Commit ? "OCITransCommit" : "OCITransRollback");
    FakeOciError e;
    if (!(Commit ? Backend->Commit(session->Id, e) : Backend->Rollback(session->Id, e)))
        return ServerFailed(error, session->Server, e);
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCITransCommit(void *svchp, void *errhp, ub4 flags)
{
    return Transaction(svchp, errhp, flags, true);
}

FAKEOCI_EXPORT sword OCITransRollback(void *svchp, void *errhp, ub4 flags)
{
    return Transaction(svchp, errhp, flags, false);
}

FAKEOCI_EXPORT sword OCIErrorGet(void *hndlp, ub4 recordno, text *, sb4 *errcodep, text *bufp, ub4 bufsiz, ub4 type)
{
    std::lock_guard lock(Mutex);
    const QList<TRecord> none;
    const QList<TRecord> *records = nullptr;
    if (type == HError) {
        if (auto *error = Find<TError>(hndlp, HError))
            records = &error->Records;
    } else if (type == HEnv && Find<TEnv>(hndlp, HEnv)) {
        // An environment is a valid handle to ask but has no records of its own, so the answer is
        // OCI_NO_DATA and not an invalid handle.
        records = &none;
    }
    if (!records)
        return OCI_INVALID_HANDLE;
    // Records count from 1, and reading one does not remove it, so a client can raise recordno
    // until it gets OCI_NO_DATA.
    if (recordno < 1 || recordno > ub4(records->size()))
        return OCI_NO_DATA;
    if (!bufp || bufsiz == 0)
        return OCI_ERROR;
    const TRecord &record = (*records)[int(recordno - 1)];
    // Leaves one byte for the terminating zero. With the bytes "a", C3, A9, line break and a
    // buffer of 3, length starts at 2; the byte there, A9, continues a character, so length drops
    // to 1 and "a" is returned.
    qsizetype length = std::min<qsizetype>(record.Text.size(), qsizetype(bufsiz) - 1);
    // Never cut a character in two.
    while (length > 0 && length < record.Text.size() && (ub1(record.Text[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(bufp, record.Text.constData(), size_t(length));
    bufp[length] = 0;
    if (errcodep)
        *errcodep = record.Code;
    return OCI_SUCCESS;
}

// Needs no lock, as it reads no shared state. FAKEOCI_OLD_RELEASE builds a library that reports
// 11.1 instead of 19.3, so a client's version check can be tested.
FAKEOCI_EXPORT void OCIClientVersion(sword *major, sword *minor, sword *update, sword *patch, sword *port_update)
{
#ifdef FAKEOCI_OLD_RELEASE
    *major = 11;
    *minor = 1;
#else
    *major = 19;
    *minor = 3;
#endif
    *update = 0;
    *patch = 0;
    *port_update = 0;
}

// The tests' own calls.

FAKEOCI_EXPORT void fakeoci_set_backend(FakeOciBackend *backend)
{
    std::lock_guard lock(Mutex);
    Backend = backend;
    // Counts up even when the same backend is set again, so sessions begun before this call are
    // lost in any case. A null backend makes attaches fail with ORA-12541. The backend is not
    // owned and must outlive its use here.
    ++BackendNumber;
}

FAKEOCI_EXPORT void fakeoci_server_call_names(QStringList *names)
{
    std::lock_guard lock(Mutex);
    *names = Calls;
}

FAKEOCI_EXPORT void fakeoci_reset_server_calls()
{
    std::lock_guard lock(Mutex);
    Calls.clear();
}

FAKEOCI_EXPORT int fakeoci_live_handles()
{
    std::lock_guard lock(Mutex);
    // Counts statements and column descriptors along with handles, so 0 means the client gave back
    // everything it was given.
    return int(Live.size());
}

FAKEOCI_EXPORT void fakeoci_set_call_delay_ms(int ms)
{
    std::lock_guard lock(Mutex);
    // Delays the calls that go to the server; local ones stay immediate.
    DelayMs = ms;
}

FAKEOCI_EXPORT void fakeoci_set_column_type(const QString *column, int type)
{
    std::lock_guard lock(Mutex);
    // Read when a query is executed, so a result already described keeps its types. The name is
    // matched in any case, and type 0 goes back to guessing from the values.
    if (type == 0)
        ColumnTypes.remove(column->toUpper());
    else
        ColumnTypes.insert(column->toUpper(), type);
}
