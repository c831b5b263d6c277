// The component pack's script: splitting into commands and running them.
#include "OracleScript.h"

#include "Classes.h"
#include "Variants.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Cuts a script into commands, runs them in turn on one shared query and reports through
// callbacks. SplitCommands uses the leading words of each command to decide what ends it; Execute
// then walks the list with FCurrent as the position that callbacks see through CurrentCommand. A
// command that succeeds gives its rows, a feedback line and, if asked for, a commit. One that
// fails with an Oracle error keeps the error, which is also sent to the output before OnError is
// called.
bool IsRemark(const QString &Trimmed)
{
    // The word has to end there: "rem" and "remark text" match, "remove" does not.
    static const QRegularExpression remark(QStringLiteral("^rem(ark)?(\\s|$)"), QRegularExpression::CaseInsensitiveOption);
    return remark.match(Trimmed).hasMatch();
}

bool IsWordChar(QChar C)
{
    return C.isLetterOrNumber() || C == u'_' || C == u'$' || C == u'#';
}

// The first words in lower case of the script's text from a position on,
// comments left out. Every command asks from its first line; each stretch of
// text between line ends and comments is read once for all of them, so a long
// script costs its length, not its length for every command.
class TLeadingWords
{
public:
    TLeadingWords(const QString &Text, int Count) : FText(Text), FCount(Count)
    {
        for (qsizetype i = 0; i + 1 < FText.size(); ++i)
            if (FText[i] == u'*' && FText[i + 1] == u'/')
                FCommentEnds.push_back(i);
    }

    // Pos starts a line or follows a comment, outside any word or comment.
    QStringList From(qsizetype Pos)
    {
        struct TStep
        {
            qsizetype Pos;
            QStringList Words;
        };
        std::vector<TStep> steps;
        while (Pos < FText.size() && !FKnown.contains(Pos)) {
            qsizetype next = FText.size();
            QStringList words = Stretch(Pos, next);
            const bool enough = words.size() >= FCount;
            steps.push_back({Pos, std::move(words)});
            if (enough)
                break;
            Pos = next;
        }
        QStringList tail = FKnown.value(Pos);
        for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
            if (step->Words.size() < FCount)
                step->Words += tail;
            tail = step->Words.mid(0, FCount);
            FKnown.insert(step->Pos, tail);
        }
        return tail;
    }

private:
    // The words from Pos up to the next line end or comment; Next is where
    // the text goes on afterwards (past the line end or the comment).
    QStringList Stretch(qsizetype Pos, qsizetype &Next) const
    {
        QStringList words;
        QString word;
        auto flush = [&]() {
            if (!word.isEmpty())
                words.append(word.toLower());
            word.clear();
        };
        const qsizetype n = FText.size();
        for (qsizetype i = Pos; i < n && words.size() < FCount; ++i) {
            const QChar c = FText[i];
            if (c == u'-' && i + 1 < n && FText[i + 1] == u'-') {
                const qsizetype end = FText.indexOf(u'\n', i);
                Next = end < 0 ? n : end + 1;
                break;
            }
            if (c == u'/' && i + 1 < n && FText[i + 1] == u'*') {
                const auto end = std::lower_bound(FCommentEnds.begin(), FCommentEnds.end(), i + 2);
                Next = end == FCommentEnds.end() ? n : *end + 2;
                break;
            }
            if (c == u'\n') {
                Next = i + 1;
                break;
            }
            if (IsWordChar(c))
                word += c;
            else
                flush();
        }
        flush();
        return words;
    }

    const QString &FText;
    const int FCount;
    std::vector<qsizetype> FCommentEnds;  // where each "*/" starts
    QHash<qsizetype, QStringList> FKnown;
};

// Tells whether a ";" is part of the command's code, in which case only a "/" line can end it. The
// kind is word 1 in "create package" and word 3 in "create or replace package". A missing word
// reads as an empty string and matches nothing.
bool IsPLSQLBlock(const QStringList &Words)
{
    const QString first = Words.value(0);
    if (first == QLatin1String("begin") || first == QLatin1String("declare"))
        return true;
    if (first != QLatin1String("create"))
        return false;
    int k = 1;
    if (Words.value(1) == QLatin1String("or") && Words.value(2) == QLatin1String("replace"))
        k = 3;
    static const QStringList kinds = {QStringLiteral("procedure"), QStringLiteral("function"), QStringLiteral("package"),
                                      QStringLiteral("trigger"), QStringLiteral("type")};
    return kinds.contains(Words.value(k));
}

QString Capitalised(const QString &Text)
{
    return Text.isEmpty() ? Text : Text.left(1).toUpper() + Text.mid(1);
}

// The object kind a create, alter or drop names: "Table", "Package body", "Materialized view".
QString ObjectKind(const QStringList &Words)
{
    static const QStringList modifiers = {QStringLiteral("or"),     QStringLiteral("replace"), QStringLiteral("unique"),
                                          QStringLiteral("bitmap"), QStringLiteral("global"),  QStringLiteral("temporary"),
                                          QStringLiteral("public"), QStringLiteral("private"), QStringLiteral("force"),
                                          QStringLiteral("noforce")};
    int k = 1;
    while (k < Words.size() && modifiers.contains(Words[k]))
        ++k;
    const QString kind = Words.value(k);
    const QString next = Words.value(k + 1);
    if ((kind == QLatin1String("package") || kind == QLatin1String("type")) && next == QLatin1String("body"))
        return Capitalised(kind) + QStringLiteral(" body");
    if ((kind == QLatin1String("materialized") && next == QLatin1String("view"))
        || (kind == QLatin1String("database") && next == QLatin1String("link")))
        return Capitalised(kind) + u' ' + next;
    return Capitalised(kind);
}

QString Rows(int Count, const char *Done)
{
    return QStringLiteral("%1 %2 %3")
        .arg(Count)
        .arg(Count == 1 ? QStringLiteral("row") : QStringLiteral("rows"), QLatin1String(Done));
}

// The feedback line after a command that succeeded, in SQL*Plus's wording.
QString CompletionLine(const QStringList &Words, bool IsPLSQL, const TOracleQuery &Query)
{
    const QString verb = Words.value(0);
    // Has to come before the IsPLSQL test, which is true for these blocks too and would report a
    // created object.
    if (verb == QLatin1String("begin") || verb == QLatin1String("declare"))
        return QStringLiteral("PL/SQL procedure successfully completed");
    if (IsPLSQL || verb == QLatin1String("create"))
        return ObjectKind(Words) + QStringLiteral(" created");
    if (verb == QLatin1String("alter"))
        return ObjectKind(Words) + QStringLiteral(" altered");
    if (verb == QLatin1String("drop"))
        return ObjectKind(Words) + QStringLiteral(" dropped");
    if (verb == QLatin1String("truncate"))
        return ObjectKind(Words) + QStringLiteral(" truncated");
    if (verb == QLatin1String("analyze"))
        return ObjectKind(Words) + QStringLiteral(" analyzed");
    // Decided by the result and not by the verb, so a query that starts with "with" is reported
    // here as well.
    if (Query.IsQuery())
        return Query.RowCount() == 0 ? QStringLiteral("no rows selected") : Rows(Query.RowCount(), "selected");
    const int n = Query.RowsProcessed();
    if (verb == QLatin1String("insert"))
        return Rows(n, "created");
    if (verb == QLatin1String("update"))
        return Rows(n, "updated");
    if (verb == QLatin1String("delete"))
        return Rows(n, "deleted");
    if (verb == QLatin1String("merge"))
        return Rows(n, "merged");
    if (verb == QLatin1String("grant") || verb == QLatin1String("revoke"))
        return Capitalised(verb) + QStringLiteral(" succeeded");
    if (verb == QLatin1String("commit") || verb == QLatin1String("rollback"))
        return Capitalised(verb) + QStringLiteral(" complete");
    if (verb == QLatin1String("savepoint") || verb == QLatin1String("comment"))
        return Capitalised(verb) + QStringLiteral(" created");
    if (verb == QLatin1String("rename"))
        return QStringLiteral("Table renamed");
    if (verb == QLatin1String("call"))
        return QStringLiteral("Call completed");
    return QStringLiteral("Statement processed");
}

}

TOracleScript::TOracleScript(QObject *Owner) : QObject(Owner), FQuery(std::make_unique<TOracleQuery>())
{
}

TOracleScript::~TOracleScript() = default;

TOracleCommand *TOracleScript::CurrentCommand() const
{
    // FCurrent is -1 before the first run and after a run of a script without commands. The
    // pointer leads into FCommands, so it is good only until the next Execute replaces that list.
    return FCurrent >= 0 && FCurrent < int(FCommands.size()) ? const_cast<TOracleCommand *>(&FCommands[FCurrent]) : nullptr;
}

std::vector<TOracleCommand> TOracleScript::SplitCommands(const QStringList &Lines)
{
    std::vector<TOracleCommand> commands;
    const QString text = Lines.join(u'\n');
    TLeadingWords leadingWords(text, 6);
    std::vector<qsizetype> lineStarts(std::size_t(Lines.size()));
    for (qsizetype k = 0, start = 0; k < Lines.size(); start += Lines[k].size() + 1, ++k)
        lineStarts[std::size_t(k)] = start;
    // The first line from each one on that closes a comment; Lines.size() for none.
    std::vector<qsizetype> commentEnd(std::size_t(Lines.size()) + 1, Lines.size());
    for (qsizetype k = Lines.size() - 1; k >= 0; --k)
        commentEnd[std::size_t(k)] = Lines[k].contains(QLatin1String("*/")) ? k : commentEnd[std::size_t(k) + 1];
    qsizetype i = 0;
    while (i < Lines.size()) {
        const QString first = Lines[i].trimmed();
        if (first.isEmpty() || first == QLatin1String("/") || first.startsWith(QLatin1String("--")) || IsRemark(first)) {
            ++i;
            continue;
        }
        if (first.startsWith(QLatin1String("/*"))) {
            // A comment alone is skipped; one that a statement follows on its last line belongs to it.
            const qsizetype end = commentEnd[std::size_t(i)];
            if (end >= Lines.size()) {
                i = end;
                continue;
            }
            const QString rest = Lines[end].mid(Lines[end].indexOf(QLatin1String("*/")) + 2).trimmed();
            if (rest.isEmpty()) {
                i = end + 1;
                continue;
            }
        }
        TOracleCommand command;
        command.FWords = leadingWords.From(lineStarts[std::size_t(i)]);
        command.FIsPLSQL = IsPLSQLBlock(command.FWords);
        bool semicolon = false;
        for (; i < Lines.size(); ++i) {
            if (Lines[i].trimmed() == QLatin1String("/")) {
                ++i;
                break;
            }
            command.FLines.append(Lines[i]);
            if (!command.FIsPLSQL && Lines[i].trimmed().endsWith(u';')) {
                semicolon = true;
                ++i;
                break;
            }
        }
        while (!command.FLines.isEmpty() && command.FLines.last().trimmed().isEmpty())
            command.FLines.removeLast();
        command.FStatement = command.FLines.join(QStringLiteral("\r\n"));
        // The ";" only ends the statement for the script; the server would not take it.
        if (semicolon) {
            command.FStatement = command.FStatement.trimmed();
            command.FStatement.chop(1);
        }
        commands.push_back(std::move(command));
    }
    return commands;
}

void TOracleScript::Output(TOutputOption Option, const QString &Msg)
{
    if ((OutputOptions & Option) && OnOutput)
        OnOutput(this, Msg);
}

bool TOracleScript::Execute()
{
    // The old commands are destroyed here, along with the errors they held.
    FCommands = SplitCommands(Lines);
    bool ok = true;
    // The member itself is the loop counter, so that CurrentCommand is right inside every
    // callback.
    for (FCurrent = 0; FCurrent < int(FCommands.size()); ++FCurrent) {
        TOracleCommand &command = FCommands[FCurrent];
        bool handled = false;
        if (OnCommand)
            OnCommand(this, handled);
        // A command the handler took over is neither echoed, run nor committed here.
        if (handled)
            continue;
        command.ErrorMessage.clear();
        command.ErrorCode = 0;
        for (const QString &line : command.FLines)
            Output(ooSQL, line);
        Output(ooSQL, QString());
        try {
            RunCommand(command);
        } catch (const EOracleError &e) {
            // Stored before OnError is called, so the handler can read both through
            // CurrentCommand.
            command.ErrorMessage = e.Message();
            command.ErrorCode = e.ErrorCode();
            // A message may have several lines; each goes out as a call of its own.
            for (const QString &line : TextLines(e.Message()))
                Output(ooError, line);
            Output(ooError, QString());
            ok = false;
            if (OnError)
                OnError(this);
            // FCurrent stays on the failed command.
            if (ExitOnError)
                break;
            continue;
        }
        if (FQuery->IsQuery())
            OutputData();
        Output(ooFeedback, CompletionLine(command.FWords, command.FIsPLSQL, *FQuery));
        Output(ooFeedback, QString());
        // The session is tested after the callbacks have run, as one of them may have destroyed
        // it.
        if (AutoCommit && FSession)
            FSession->Commit();
    }
    // A loop that ran to its end leaves FCurrent one past the last command. With no commands this
    // gives -1, so CurrentCommand returns nullptr.
    if (FCurrent >= int(FCommands.size()))
        FCurrent = int(FCommands.size()) - 1;
    return ok;
}

// The settings are copied into the query for each command, so a change made by a callback between
// two commands takes effect. Errors are left to Execute.
void TOracleScript::RunCommand(TOracleCommand &Command)
{
    FQuery->SetSession(FSession);
    FQuery->SetDebug(Debug);
    FQuery->SetName(objectName());
    FQuery->SQL = TextLines(Command.FStatement);
    FQuery->Execute();
}

// Prints the header, a rule of dashes and the rows as fixed-width text. All values are read once
// beforehand to find the column widths.
void TOracleScript::OutputData()
{
    const TOracleQuery &q = *FQuery;
    QList<int> widths;
    for (int c = 0; c < q.FieldCount(); ++c) {
        int width = int(q.FieldName(c).size());
        for (int r = 0; r < q.RowCount(); ++r)
            width = qMax(width, int(VarToStr(q.Field(r, c)).size()));
        // With ColWidth = 40, a column whose longest text has 55 characters gets 40 and its texts
        // are cut; one named DUMMY that holds "X" gets 5. A ColWidth below 1 counts as 1.
        widths.append(qMin(width, qMax(ColWidth, 1)));
    }
    // Header, rule and rows share this layout and differ only in the function that gives a cell's
    // text. With widths 5 and 3, the cells "X" and "" end up as just "X", since trailing spaces
    // are removed.
    auto line = [&](auto cell) {
        QStringList cells;
        for (int c = 0; c < q.FieldCount(); ++c)
            cells.append(cell(c).left(widths[c]).leftJustified(widths[c]));
        QString text = cells.join(u' ');
        while (text.endsWith(u' '))
            text.chop(1);
        return text;
    };
    Output(ooData, line([&](int c) { return q.FieldName(c); }));
    Output(ooData, line([&](int c) { return QString(widths[c], u'-'); }));
    for (int r = 0; r < q.RowCount(); ++r)
        Output(ooData, line([&](int c) { return VarToStr(q.Field(r, c)); }));
    Output(ooData, QString());
}
