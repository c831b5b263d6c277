// Reads the aliases of tnsnames.ora: names at the top level before "=", IFILE includes.
#include "TnsNames.h"

#include "RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace TnsNames {

namespace {

// Far above any real file; a larger one is not a naming file.
constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;

struct TReader
{
    QStringList Names;
    QSet<QString> Keys;   // names in capitals
    QSet<QString> Files;  // files read or being read, so includes do not loop

    void Add(const QString &Name)
    {
        const QString key = Name.toUpper();
        if (!Keys.contains(key)) {
            Keys.insert(key);
            Names << Name;
        }
    }

    // False when the file or one it includes is malformed; a file that cannot be had adds nothing.
    bool Read(const QString &Path)
    {
        const QString canonical = QFileInfo(Path).canonicalFilePath();
        if (canonical.isEmpty() || Files.contains(canonical))
            return true;
        Files.insert(canonical);
        // Only regular files: a FIFO or device would block the logon dialog or never end.
        const TFileBytes file = ReadRegularFile(canonical, MaxFileBytes);
        if (!file.Error.isEmpty() || file.Missing)
            return true;
        return Parse(QString::fromUtf8(file.Bytes), QFileInfo(canonical).absolutePath());
    }

    // Names before "=" at depth 0, several separated by commas; false at the first fault.
    bool Parse(const QString &Text, const QString &Folder)
    {
        int depth = 0;
        QString pending;    // the text at depth 0 since the last entry
        QStringList entry;  // the names of the entry whose value is being read
        for (qsizetype i = 0; i < Text.size(); ++i) {
            const QChar c = Text[i];
            if (c == u'#') {
                while (i < Text.size() && Text[i] != u'\n')
                    ++i;
                continue;
            }
            if (c == u'(') {
                if (depth == 0 && entry.isEmpty())
                    return false;  // a value without a name
                ++depth;
            } else if (c == u')') {
                if (--depth < 0)
                    return false;
                if (depth == 0) {
                    for (const QString &name : std::as_const(entry))
                        Add(name);
                    entry.clear();
                }
            } else if (depth == 0 && c == u'=') {
                if (!entry.isEmpty())
                    return false;  // a second "=" before the value
                const QStringList names = pending.split(u',');
                pending.clear();
                for (const QString &name : names) {
                    const QString trimmed = name.trimmed();
                    if (!IsName(trimmed))
                        return false;
                    entry << trimmed;
                }
                if (entry.size() == 1 && entry[0].compare(u"IFILE", Qt::CaseInsensitive) == 0) {
                    entry.clear();
                    if (!Include(Text, i, Folder))
                        return false;
                }
            } else if (depth == 0) {
                if (!c.isSpace() && !entry.isEmpty())
                    return false;  // the value must be a parenthesised list
                pending += c;
            }
        }
        // An unclosed value, or a name without one, is a fault too.
        return depth == 0 && entry.isEmpty() && pending.trimmed().isEmpty();
    }

    // Reads the path after "IFILE =" at Pos and the file it names; moves Pos to its end.
    bool Include(const QString &Text, qsizetype &Pos, const QString &Folder)
    {
        qsizetype j = Pos + 1;
        while (j < Text.size() && Text[j] != u'\n' && Text[j].isSpace())
            ++j;
        qsizetype end = j;
        while (end < Text.size() && Text[end] != u'\n' && Text[end] != u'#')
            ++end;
        QString path = Text.mid(j, end - j).trimmed();
        if (path.size() >= 2 && (path.startsWith(u'"') || path.startsWith(u'\'')) && path.back() == path.front())
            path = path.mid(1, path.size() - 2);
        if (path.isEmpty())
            return false;
        Pos = end - 1;
        return Read(QDir(Folder).absoluteFilePath(path));
    }

    static bool IsName(const QString &Name)
    {
        if (Name.isEmpty())
            return false;
        for (const QChar c : Name)
            if (!(c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'-' || c == u'$'))
                return false;
        return true;
    }
};

}

QStringList AliasesOf(const QString &File)
{
    TReader reader;
    if (!reader.Read(File))
        return {};
    return reader.Names;
}

QStringList Aliases()
{
    QString folder = qEnvironmentVariable("TNS_ADMIN");
    if (folder.isEmpty()) {
        const QString home = qEnvironmentVariable("ORACLE_HOME");
        if (home.isEmpty())
            return {};
        folder = QDir(home).filePath(QStringLiteral("network/admin"));
    }
    return AliasesOf(QDir(folder).filePath(QStringLiteral("tnsnames.ora")));
}

}
