// The machine registry over its export file: parsing and read access.
#include "Registry.h"

#include "RegularFile.h"

#include <QHash>
#include <QStringDecoder>
#include <QtEndian>

#include <vector>

namespace {

const char *const DefaultRegistryPath = "/etc/patch_48136/registry.reg";
// Far above what this system's registry holds; a larger file is no registry of it.
constexpr qint64 MaxRegistryFileSize = 16 * 1024 * 1024;

struct TRootName
{
    HKEY Key;
    const char *Name;
};

const TRootName RootNames[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},     {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},   {HKEY_USERS, "HKEY_USERS"},
    {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG"},
};

bool IsRootName(const QString &Name)
{
    for (const TRootName &root : RootNames)
        if (Name.compare(QLatin1String(root.Name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Gives an empty text for a handle outside the table, which OpenKeyReadOnly reports as a key that
// does not exist.
QString RootName(HKEY Key)
{
    for (const TRootName &root : RootNames)
        if (root.Key == Key)
            return QString::fromLatin1(root.Name);
    return QString();
}

// Skipping empty parts makes leading, trailing and doubled backslashes irrelevant:
// "\Software\\App\" gives "Software" and "App".
QStringList KeyParts(const QString &Path)
{
    return Path.split(u'\\', Qt::SkipEmptyParts);
}

// The keys of the file as a tree, so that adding and deleting a key costs
// only its own path. A deleted key is cut from its parent and never found again.
struct TRegistryContents
{
    struct TKey
    {
        QHash<QString, qsizetype> Keys;         // by upper-cased name
        QHash<QString, TRegistryValue> Values;  // by case-folded name
    };
    std::vector<TKey> Nodes = std::vector<TKey>(1);  // Nodes[0] holds the root keys

    // The key Parts (root name first), made with its parents as needed.
    qsizetype AddKey(const QStringList &Parts)
    {
        qsizetype node = 0;
        for (const QString &part : Parts) {
            const QString name = part.toUpper();
            const auto found = Nodes[node].Keys.constFind(name);
            if (found != Nodes[node].Keys.cend()) {
                node = *found;
                continue;
            }
            Nodes.emplace_back();
            Nodes[node].Keys.insert(name, qsizetype(Nodes.size() - 1));
            node = qsizetype(Nodes.size() - 1);
        }
        return node;
    }
    // The key Parts, or -1 when there is none.
    qsizetype FindKey(const QStringList &Parts) const
    {
        qsizetype node = 0;
        for (const QString &part : Parts) {
            node = Nodes[node].Keys.value(part.toUpper(), -1);
            if (node < 0)
                return -1;
        }
        return node;
    }
    void RemoveKey(const QStringList &Parts)
    {
        const qsizetype parent = FindKey(Parts.mid(0, Parts.size() - 1));
        if (parent >= 0 && !Parts.isEmpty())
            Nodes[parent].Keys.remove(Parts.last().toUpper());
    }
    void SetValue(qsizetype Key, TRegistryValue Value)
    {
        Nodes[Key].Values.insert(Value.Name.toCaseFolded(), std::move(Value));
    }
    void RemoveValue(qsizetype Key, const QString &Name) { Nodes[Key].Values.remove(Name.toCaseFolded()); }
};

class TRegistryFileParser
{
public:
    TRegistryFileParser(QString Path, TRegistryContents &Contents) : FPath(std::move(Path)), FContents(Contents) {}

    void Parse(const QByteArray &Bytes)
    {
        const QStringList lines = DecodeLines(Bytes);
        bool header = false;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            FLine = int(i) + 1;
            QString line = Trimmed(lines[i]);
            if (line.isEmpty())
                continue;
            if (!header) {
                if (line != QLatin1String("Windows Registry Editor Version 5.00"))
                    Fail(QStringLiteral("the file does not start with \"Windows Registry Editor Version 5.00\""));
                header = true;
                continue;
            }
            if (line.startsWith(u';'))
                continue;
            // Hex data goes on over the next lines while a line ends with "\".
            while (line.endsWith(u'\\') && line.contains(QLatin1String("=hex")) && i + 1 < lines.size()) {
                line.chop(1);
                line += Trimmed(lines[++i]);
            }
            if (line.startsWith(u'['))
                ParseKey(line);
            else
                ParseValue(line);
        }
    }

private:
    [[noreturn]] void Fail(const QString &Reason) const
    {
        throw ERegistryException(QStringLiteral("Registry file %1, line %2: %3").arg(FPath).arg(FLine).arg(Reason));
    }

    static QString Trimmed(QString Line)
    {
        if (Line.endsWith(u'\r'))
            Line.chop(1);
        return Line.trimmed();
    }

    QStringList DecodeLines(const QByteArray &Bytes)
    {
        // regedit writes UTF-16LE with a byte-order mark; hand-written files are UTF-8.
        if (Bytes.startsWith("\xFF\xFE")) {
            const QStringList lines = FromUtf16LE(QByteArrayView(Bytes).sliced(2)).split(u'\n');
            if (Bytes.size() % 2 != 0) {
                FLine = int(lines.size());
                Fail(QStringLiteral("the UTF-16 text ends in half a character"));
            }
            return lines;
        }
        // UTF-8 never has a line-feed byte inside a character, so each line decodes alone.
        QStringList lines;
        for (const QByteArray &bytes : Bytes.split('\n')) {
            QStringDecoder decoder(QStringDecoder::Utf8,
                                   QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
            lines.append(decoder(bytes));
            if (decoder.hasError()) {
                FLine = int(lines.size());
                Fail(QStringLiteral("the line is neither UTF-8 nor UTF-16 text"));
            }
        }
        if (!lines.isEmpty() && lines[0].startsWith(QChar(0xFEFF)))
            lines[0].remove(0, 1);
        return lines;
    }

    void ParseKey(const QString &Line)
    {
        if (!Line.endsWith(u']'))
            Fail(QStringLiteral("a key line must end with \"]\""));
        QString path = Line.mid(1, Line.size() - 2);
        const bool remove = path.startsWith(u'-');
        if (remove)
            path.remove(0, 1);
        const QStringList parts = KeyParts(path);
        if (parts.isEmpty() || !IsRootName(parts[0]))
            Fail(QStringLiteral("unknown root key in \"%1\"").arg(path));
        if (remove) {
            FContents.RemoveKey(parts);
            FKey = -1;
        } else {
            FKey = FContents.AddKey(parts);
        }
    }

    // A quoted text with \\ and \" escapes, starting at Pos; Pos ends after the closing quote.
    QString QuotedText(const QString &Line, qsizetype &Pos) const
    {
        QString text;
        // Pos enters on the opening quote, so the loop first steps past it. For "C:\\Temp" in
        // quotes, starting at 0, the result is C:\Temp and Pos ends at 10.
        for (++Pos; Pos < Line.size(); ++Pos) {
            const QChar c = Line.at(Pos);
            if (c == u'"') {
                ++Pos;
                return text;
            }
            if (c == u'\\') {
                // A backslash as the last character leaves the loop and is reported as a missing
                // closing quote.
                if (++Pos >= Line.size())
                    break;
                if (Line.at(Pos) != u'\\' && Line.at(Pos) != u'"')
                    Fail(QStringLiteral("unknown escape \"\\%1\"").arg(Line.at(Pos)));
            }
            text += Line.at(Pos);
        }
        Fail(QStringLiteral("a quoted text has no closing quote"));
    }

    void ParseValue(const QString &Line)
    {
        if (FKey < 0)
            Fail(QStringLiteral("a value outside a key"));
        TRegistryValue value;
        qsizetype pos = 0;
        if (Line.startsWith(u'@'))
            pos = 1;
        else if (Line.startsWith(u'"'))
            value.Name = QuotedText(Line, pos);
        else
            Fail(QStringLiteral("a value line must start with \"@\" or a quoted name"));
        if (pos >= Line.size() || Line.at(pos) != u'=')
            Fail(QStringLiteral("\"=\" expected after the value name"));
        const QString data = Line.mid(pos + 1).trimmed();
        if (data == QLatin1String("-")) {
            FContents.RemoveValue(FKey, value.Name);
            return;
        }
        if (data.startsWith(u'"')) {
            qsizetype p = 0;
            const QString text = QuotedText(data, p);
            if (p != data.size())
                Fail(QStringLiteral("text after the closing quote"));
            value.DataType = REG_SZ;
            value.Data = Utf16Bytes(text);
        } else if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
            const QString digits = data.mid(6);
            bool ok = false;
            const uint number = digits.toUInt(&ok, 16);
            if (!ok || digits.size() > 8)
                Fail(QStringLiteral("\"%1\" is not a dword").arg(data));
            value.DataType = REG_DWORD;
            for (int shift = 0; shift < 32; shift += 8)
                value.Data.append(char((number >> shift) & 0xFF));
        } else if (data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
            ParseHex(data, value);
        } else {
            Fail(QStringLiteral("unknown value data \"%1\"").arg(data));
        }
        FContents.SetValue(FKey, std::move(value));
    }

    // hex:01,02 (binary) or hex(N):01,02 (data of type N, in hex).
    void ParseHex(const QString &Data, TRegistryValue &Value) const
    {
        qsizetype colon = Data.indexOf(u':');
        if (colon < 0)
            Fail(QStringLiteral("\":\" expected in \"%1\"").arg(Data));
        const QString kind = Data.left(colon).toLower();
        Value.DataType = REG_BINARY;
        if (kind != QLatin1String("hex")) {
            bool ok = false;
            // The type number is hexadecimal: "hex(b)" has six characters, so one is taken from
            // position 4, giving 11, REG_QWORD. Any other form leaves ok false.
            if (kind.startsWith(QLatin1String("hex(")) && kind.endsWith(u')'))
                Value.DataType = kind.mid(4, kind.size() - 5).toInt(&ok, 16);
            if (!ok)
                Fail(QStringLiteral("unknown data type \"%1\"").arg(Data.left(colon)));
        }
        const QString bytes = Data.mid(colon + 1).trimmed();
        // The value is still stored, with its type and no bytes. Without this return, splitting
        // the empty text would give one empty item and fail.
        if (bytes.isEmpty())
            return;
        for (const QString &item : bytes.split(u',')) {
            bool ok = false;
            const QString digits = item.trimmed();
            const uint byte = digits.toUInt(&ok, 16);
            if (!ok || digits.size() > 2)
                Fail(QStringLiteral("\"%1\" is not a hex byte").arg(digits));
            Value.Data.append(char(byte));
        }
    }

    // Low byte first and a two-byte NUL at the end, the layout ReadString expects: "A" becomes 41
    // 00 00 00.
    static QByteArray Utf16Bytes(const QString &Text)
    {
        QByteArray bytes;
        for (QChar c : Text) {
            bytes.append(char(c.unicode() & 0xFF));
            bytes.append(char(c.unicode() >> 8));
        }
        bytes.append(2, '\0');
        return bytes;
    }

    QString FPath;
    TRegistryContents &FContents;
    qsizetype FKey = -1;
    int FLine = 0;
};

// The values of the key Parts (root name first) in Bytes; none when there is no such key.
std::optional<QHash<QString, TRegistryValue>> KeyValues(const QByteArray &Bytes, const QString &FileName,
                                                        const QStringList &Parts)
{
    TRegistryContents contents;
    TRegistryFileParser(FileName, contents).Parse(Bytes);
    const qsizetype key = contents.FindKey(Parts);
    if (key >= 0)
        return contents.Nodes[key].Values;
    // A root key always exists, as on Windows.
    if (Parts.size() == 1)
        return QHash<QString, TRegistryValue>();
    return std::nullopt;
}

}

QString FromUtf16LE(QByteArrayView Bytes)
{
    QString text(Bytes.size() / 2, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(Bytes.data(), text.size(), text.data());
    return text;
}

// A variable that is set but empty counts as unset. It is looked up at each call, so a change
// takes effect at the next OpenKeyReadOnly.
QString MachineRegistryPath()
{
    const QString path = qEnvironmentVariable("PATCH48136_REGISTRY");
    return path.isEmpty() ? QString::fromLatin1(DefaultRegistryPath) : path;
}

// The open path and values belong to the old root, so they cannot stay valid under the new one.
void TRegistry::SetRootKey(HKEY Value)
{
    CloseKey();
    FRootKey = Value;
}

bool TRegistry::OpenKeyReadOnly(const QString &Key)
{
    QStringList parts = Key.startsWith(u'\\') || !FOpen ? QStringList() : KeyParts(FCurrentPath);
    parts += KeyParts(Key);
    const QString root = RootName(FRootKey);
    if (root.isEmpty())
        return false;
    const QString path = MachineRegistryPath();
    const TFileBytes file = ReadRegularFile(path, MaxRegistryFileSize);
    // No registry file: a machine with nothing registered.
    if (!file.Error.isEmpty())
        throw ERegistryException(QStringLiteral("Registry file %1 %2").arg(path, file.Error));
    std::optional<QHash<QString, TRegistryValue>> values = KeyValues(file.Bytes, path, QStringList{root} + parts);
    if (!values)
        return false;
    CloseKey();
    FOpen = true;
    FCurrentPath = parts.join(u'\\');
    FValues = std::move(*values);
    return true;
}

void TRegistry::CloseKey()
{
    FOpen = false;
    FCurrentPath.clear();
    FValues.clear();
}

const TRegistryValue *TRegistry::FindValue(const QString &Name) const
{
    const auto found = FValues.constFind(Name.toCaseFolded());
    return found == FValues.cend() ? nullptr : &*found;
}

bool TRegistry::ValueExists(const QString &Name) const
{
    return FindValue(Name) != nullptr;
}

std::optional<TRegistryValue> TRegistry::ReadValue(const QString &Name) const
{
    const TRegistryValue *value = FindValue(Name);
    return value ? std::optional<TRegistryValue>(*value) : std::nullopt;
}

QString TRegistry::ReadString(const QString &Name) const
{
    const TRegistryValue *value = FindValue(Name);
    if (!value || value->Data.isEmpty())
        return QString();
    if (value->DataType != REG_SZ && value->DataType != REG_EXPAND_SZ)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(Name));
    // String data is UTF-16; an odd number of bytes cannot be read as text.
    if (value->Data.size() % 2 != 0)
        throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(Name));
    const QString text = FromUtf16LE(value->Data);
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}
