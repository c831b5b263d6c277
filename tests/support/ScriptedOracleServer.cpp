// The scripted Oracle server: logons, the statements the system sends, the record.
#include "ScriptedOracleServer.h"

#include "Variants.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// Holds exactly one capture group, so each use inside a larger pattern adds one numbered group.
// Drop relies on that when it reads the schema as group 1 and the table as group 2.
const QString Ident = QStringLiteral("(\"[^\"]+\"|[A-Za-z][A-Za-z0-9_$#]*)");

// An identifier as Oracle resolves it: quoted exactly, unquoted in capitals.
QString Resolved(const QString &Identifier)
{
    // Strips the two outer quotes and keeps the case: "Abc" in quotes gives Abc, while a bare abc
    // gives ABC.
    if (Identifier.startsWith(u'"'))
        return Identifier.mid(1, Identifier.size() - 2);
    return Identifier.toUpper();
}

// Expects the text between the outer quotes, which the callers' patterns have already cut off, and
// turns each doubled quote into one: it''s becomes it's.
QString Unquoted(const QString &Literal)
{
    return QString(Literal).replace(QLatin1String("''"), QLatin1String("'"));
}

// The 1-based line of Sql that first holds Needle (any case); 1 when none does.
int LineOf(const QString &Sql, const QString &Needle)
{
    const QStringList lines = Sql.split(u'\n');
    // Each line is searched by itself, so a Needle that runs over a line break is not found and
    // the answer falls back to 1.
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(Needle, Qt::CaseInsensitive))
            return i + 1;
    return 1;
}

// Gives the second line of an Oracle error text, beginning with its own line break so that it can
// be appended to the message. Sql must be the statement as it was sent: simplified text has a
// single line, and the number would come out as 1 every time.
QString AtLine(const QString &Sql, const QString &Needle)
{
    return QStringLiteral("\nORA-06512: at line %1").arg(LineOf(Sql, Needle));
}

// A regular expression for the normalised form of Template, where "{}" stands for a quoted literal's text.
QRegularExpression TemplatePattern(const QString &Template)
{
    // Escaping has already turned "{}" into "\{\}", which is why the next step looks for the
    // escaped form. The group put in its place takes doubled quotes as part of the text and stops
    // at a single one, so a match cannot run past the end of the literal.
    QString pattern = QRegularExpression::escape(ScriptedOracleServer::Normalised(Template));
    pattern.replace(QLatin1String("\\{\\}"), QLatin1String("((?:[^']|'')*)"));
    // Anchored at both ends, with one optional semicolon, so a statement with anything more before
    // or after the template does not match. The text to be matched must itself have gone through
    // Normalised.
    return QRegularExpression(u'^' + pattern + QStringLiteral(";?$"));
}

QString FirstLine(const QString &Text)
{
    return Text.section(u'\n', 0, 0);
}

}

EOracleError OracleErrorOf(const QString &OracleText)
{
    // Only a code at the very start counts: "ORA-00942: ..." gives 942, and the ORA-06512 on a
    // later line is ignored. A text without a leading code gives 0, and the full text is kept in
    // both cases.
    static const QRegularExpression code(QStringLiteral("^ORA-(\\d+)"));
    const QRegularExpressionMatch m = code.match(OracleText);
    return EOracleError(m.hasMatch() ? m.captured(1).toInt() : 0, OracleText);
}

// The logon fields are filled in before SetConnected(true), so they are in place when the session
// is switched to connected. If that call throws, the unique_ptr frees the session.
std::unique_ptr<TOracleSession> ConnectedSession(const QString &User, const QString &Password, const QString &Database)
{
    auto session = std::make_unique<TOracleSession>();
    session->LogonUsername = User;
    session->LogonPassword = Password;
    session->LogonDatabase = Database;
    session->SetConnected(true);
    return session;
}

// The caller must keep the returned pointer for as long as the server is needed, since its
// destructor takes the server out of use again. The account knows a single connect string, so a
// logon to another database ends in ORA-12154 unless more accounts are added.
std::unique_ptr<ScriptedOracleServer> InstalledServer(const QString &User, const QString &Password, const QString &Database)
{
    auto server = std::make_unique<ScriptedOracleServer>();
    server->Install();
    server->AddAccount({User, Password, {Database}});
    return server;
}

TOracleResult OneValueResult(const QString &Column, const QVariant &Value)
{
    TOracleResult result;
    result.IsQuery = true;
    result.Columns = {Column};
    result.Rows = {{Value}};
    result.RowsProcessed = 1;
    return result;
}

struct ScriptedOracleServer::TState
{
    QList<TScriptedAccount> Accounts;
    QHash<QString, QString> ConnectErrors;  // by connect string in capitals
    QStringList AliasList;
    QString LoadError;
    QHash<QString, QStringList> Schemas;
    QVariantList VersionRows;
    QList<QPair<QString, QString>> Failures;
    QList<QPair<QString, TOracleResult>> Answers;
    QList<QPair<QString, QVariantMap>> OutBinds;
    QString CommitError;
    QList<TScriptedEvent> Record;
    // Numbers of the connections now logged on. LogOn inserts and LogOff removes, and Execute
    // refuses a number that is not here.
    QSet<int> Open;
    // Raised before use, so the first connection is 1, and a number is not given out again after a
    // log-off.
    int LastConnection = 0;

    const TScriptedAccount *Account(const QString &User) const
    {
        // Returns a pointer into the list, good only until Accounts is next changed; with two
        // accounts of one name the first added is taken.
        for (const TScriptedAccount &a : Accounts)
            if (a.User.compare(User, Qt::CaseInsensitive) == 0)
                return &a;
        return nullptr;
    }

    // The account a logon of User at Database reaches.
    const TScriptedAccount *Account(const QString &User, const QString &Database) const
    {
        for (const TScriptedAccount &a : Accounts)
            if (a.User.compare(User, Qt::CaseInsensitive) == 0 && a.ConnectStrings.contains(Database, Qt::CaseInsensitive))
                return &a;
        return nullptr;
    }

    // Records the event with its error before throwing, so failed steps show up in the record too.
    // As it does not return, callers may go on as if their check had passed; LogOn uses the
    // account pointer after it without a second test.
    [[noreturn]] void Fail(TScriptedEvent &Event, const QString &OracleText)
    {
        Event.Error = OracleText;
        Record.append(Event);
        throw OracleErrorOf(OracleText);
    }

    // Binds receive the out values of every SetOutBinds fragment the statement matches, once it succeeds.
    TOracleResult Execute(int Connection, const QString &User, const QString &Sql, QList<TOracleBind> &Binds)
    {
        TScriptedEvent event;
        event.Kind = TScriptedEvent::Execute;
        event.Connection = Connection;
        event.Sql = Sql;
        event.Binds = Binds;
        if (!Open.contains(Connection))
            Fail(event, QStringLiteral("ORA-03114: not connected to ORACLE"));
        const QString normalised = Normalised(Sql);
        for (const auto &[fragment, error] : Failures)
            if (normalised.contains(Normalised(fragment)))
                Fail(event, error);
        QList<const QVariantMap *> outValues;
        for (const auto &[fragment, values] : OutBinds)
            if (normalised.contains(Normalised(fragment)))
                outValues.append(&values);
        TOracleResult result;
        QString error;
        const auto answer = std::find_if(Answers.cbegin(), Answers.cend(),
                                         [&](const auto &a) { return normalised.contains(Normalised(a.first)); });
        if (answer != Answers.cend()) {
            result = answer->second;
        } else if (!outValues.isEmpty()) {
            // A block that only writes out values.
        } else if (normalised.startsWith(QLatin1String("alter session set isolation_level="))) {
            // Session settings the pack applies after a logon.
        } else if (normalised.contains(QLatin1String("dict_setting"))
                   && normalised.contains(QLatin1String("program_version_brln"))) {
            error = VersionCheck(Sql);
        } else if (!Count(normalised, User, result) && !Drop(Sql, User, error)) {
            error = QStringLiteral("ORA-00900: invalid SQL statement");
        }
        if (!error.isEmpty())
            Fail(event, error);
        for (const QVariantMap *values : std::as_const(outValues))
            for (TOracleBind &bind : Binds)
                for (auto v = values->cbegin(); v != values->cend(); ++v)
                    if (v.key().compare(bind.Name, Qt::CaseInsensitive) == 0)
                        bind.Value = v.value();
        Record.append(event);
        return result;
    }

    QStringList Visible(const QString &User, bool OwnOnly) const
    {
        // The user's own schema comes first and is there even when no account of that name exists.
        QStringList schemas{User.toUpper()};
        if (const TScriptedAccount *account = Account(User); account && !OwnOnly)
            for (const QString &schema : account->VisibleSchemas)
                schemas.append(schema.toUpper());
        return schemas;
    }

    // The count of tables of a name in all_tables, over the schemas the user sees or its own.
    bool Count(const QString &Normalised, const QString &User, TOracleResult &Result) const
    {
        static const QString query = QStringLiteral(
            "select count(1) as kilk from all_tables alt where upper(alt.table_name) = upper('{}')");
        static const QRegularExpression all = TemplatePattern(query);
        static const QRegularExpression own = TemplatePattern(
            query + QStringLiteral(" and alt.owner = sys_context('userenv', 'current_schema')"));
        QRegularExpressionMatch m = own.match(Normalised);
        const bool ownOnly = m.hasMatch();
        if (!ownOnly)
            m = all.match(Normalised);
        if (!m.hasMatch())
            return false;
        const QString name = Unquoted(m.captured(1)).toUpper();
        int count = 0;
        for (const QString &schema : Visible(User, ownOnly))
            for (const QString &table : Schemas.value(schema))
                count += table.toUpper() == name ? 1 : 0;
        Result.IsQuery = true;
        Result.Columns = {QStringLiteral("KILK")};
        Result.Rows = {{count}};
        Result.RowsProcessed = 1;
        return true;
    }

    // drop table [schema.]name [purge], alone or in an execute immediate block.
    bool Drop(const QString &Sql, const QString &User, QString &Error)
    {
        const QString flat = Sql.simplified();
        const QString drop = QStringLiteral("drop\\s+table\\s+(?:%1\\.)?%1(?:\\s+purge)?").arg(Ident);
        static const auto options = QRegularExpression::CaseInsensitiveOption;
        const QRegularExpression block(QStringLiteral("^begin\\s+execute\\s+immediate\\s+'%1'\\s*;\\s*end\\s*;?$").arg(drop),
                                       options);
        const QRegularExpression plain(QStringLiteral("^%1\\s*;?$").arg(drop), options);
        QRegularExpressionMatch m = block.match(flat);
        const bool inBlock = m.hasMatch();
        if (!inBlock)
            m = plain.match(flat);
        if (!m.hasMatch())
            return false;
        const QString schema = m.captured(1).isEmpty() ? User.toUpper() : Resolved(m.captured(1));
        if (!Schemas[schema].removeOne(Resolved(m.captured(2))))
            Error = QStringLiteral("ORA-00942: table or view does not exist")
                    + (inBlock ? AtLine(Sql, QStringLiteral("execute immediate")) : QString());
        return true;
    }

    // The version-check block, answered from the dict_setting rows as Oracle would.
    QString VersionCheck(const QString &Sql) const
    {
        const QString flat = Sql.simplified();
        static const auto options = QRegularExpression::CaseInsensitiveOption;
        static const QString literal = QStringLiteral("'((?:[^']|'')*)'");
        static const QRegularExpression size(QStringLiteral("v_version\\s+varchar2\\s*\\(\\s*(\\d+)\\s*\\)"), options);
        static const QRegularExpression allowed(QStringLiteral("not\\s+in\\s*\\(([^)]*)\\)"), options);
        static const QRegularExpression noRow(
            QStringLiteral("raise_application_error\\s*\\(\\s*-20002\\s*,\\s*%1\\s*\\)").arg(literal), options);
        static const QRegularExpression wrong(
            QStringLiteral(
                "raise_application_error\\s*\\(\\s*-20001\\s*,\\s*%1\\s*\\|\\|\\s*v_version\\s*\\|\\|\\s*%1\\s*\\)")
                .arg(literal),
            options);
        const QRegularExpressionMatch mSize = size.match(flat), mAllowed = allowed.match(flat);
        const QRegularExpressionMatch mNoRow = noRow.match(flat), mWrong = wrong.match(flat);
        if (!mSize.hasMatch() || !mAllowed.hasMatch() || !mNoRow.hasMatch() || !mWrong.hasMatch())
            return QStringLiteral("ORA-00900: invalid SQL statement");
        if (VersionRows.isEmpty())
            return QStringLiteral("ORA-20002: ") + Unquoted(mNoRow.captured(1)) + AtLine(Sql, QStringLiteral("-20002"));
        if (VersionRows.size() > 1)
            return QStringLiteral("ORA-01422: exact fetch returns more than requested number of rows")
                   + AtLine(Sql, QStringLiteral("select"));
        // Oracle holds an empty text as null.
        const QString value = VarIsNull(VersionRows[0]) || VarIsEmpty(VersionRows[0]) ? QString() : VarToStr(VersionRows[0]);
        if (value.size() > mSize.captured(1).toInt())
            return QStringLiteral("ORA-06502: PL/SQL: numeric or value error: character string buffer too small")
                   + AtLine(Sql, QStringLiteral("select"));
        QStringList versions;
        for (QString item : mAllowed.captured(1).split(u',')) {
            item = item.trimmed();
            if (item.size() >= 2)
                versions.append(Unquoted(item.mid(1, item.size() - 2)));
        }
        if (value.isEmpty() || !versions.contains(value))
            return QStringLiteral("ORA-20001: ") + Unquoted(mWrong.captured(1)) + value + Unquoted(mWrong.captured(2))
                   + AtLine(Sql, QStringLiteral("-20001"));
        return QString();
    }
};

namespace {

class TScriptedConnection : public OracleConnection
{
public:
    TScriptedConnection(std::shared_ptr<ScriptedOracleServer::TState> State, int Id, QString User)
        : FState(std::move(State)), FId(Id), FUser(std::move(User))
    {
    }

    TOracleResult Execute(const QString &Sql, QList<TOracleBind> &Binds) override
    {
        return FState->Execute(FId, FUser, Sql, Binds);
    }

    // CommitError is not used up by a failure: commits go on failing until FailCommit is called
    // with an empty text.
    void Commit() override
    {
        TScriptedEvent event;
        event.Kind = TScriptedEvent::Commit;
        event.Connection = FId;
        if (!FState->CommitError.isEmpty())
            FState->Fail(event, FState->CommitError);
        FState->Record.append(event);
    }

    // Only recorded. Tables dropped earlier stay dropped, as in Oracle, where a drop cannot be
    // rolled back.
    void Rollback() override
    {
        TScriptedEvent event;
        event.Kind = TScriptedEvent::Rollback;
        event.Connection = FId;
        FState->Record.append(event);
    }

    void LogOff() override
    {
        // The number is removed on the first call, so a second log-off does nothing and leaves no
        // second event.
        if (!FState->Open.remove(FId))
            return;
        TScriptedEvent event;
        event.Kind = TScriptedEvent::LogOff;
        event.Connection = FId;
        FState->Record.append(event);
    }

private:
    std::shared_ptr<ScriptedOracleServer::TState> FState;
    int FId = 0;
    QString FUser;
};

}

ScriptedOracleServer::ScriptedOracleServer() : FState(std::make_shared<TState>())
{
}

ScriptedOracleServer::~ScriptedOracleServer()
{
    // Clears the client only while this server is still the installed one; a server installed
    // later stays in place when an older one is destroyed.
    if (&GetOracleClient() == this)
        SetOracleClient(nullptr);
}

void ScriptedOracleServer::Install()
{
    SetOracleClient(this);
}

void ScriptedOracleServer::AddAccount(const TScriptedAccount &Account)
{
    FState->Accounts.append(Account);
}

void ScriptedOracleServer::SetConnectError(const QString &ConnectString, const QString &OracleText)
{
    // LogOn looks the string up in capitals as well, and before it looks at accounts, so the error
    // applies even to a database that no account lists. A second call for the same string replaces
    // the text.
    FState->ConnectErrors.insert(ConnectString.toUpper(), OracleText);
}

void ScriptedOracleServer::SetAliases(const QStringList &Aliases)
{
    FState->AliasList = Aliases;
}

void ScriptedOracleServer::SetLoadError(const QString &Message)
{
    FState->LoadError = Message;
}

void ScriptedOracleServer::AddTable(const QString &Schema, const QString &Table)
{
    // Only the schema is put in capitals. A table added as abc is found by a drop of "abc" in
    // quotes, not by a bare abc, which resolves to ABC.
    FState->Schemas[Schema.toUpper()].append(Table);
}

bool ScriptedOracleServer::HasTable(const QString &Schema, const QString &Table) const
{
    return FState->Schemas.value(Schema.toUpper()).contains(Table);
}

QStringList ScriptedOracleServer::Tables(const QString &Schema) const
{
    return FState->Schemas.value(Schema.toUpper());
}

// The number of values picks the outcome of the version check: none gives ORA-20002, two or more
// ORA-01422, and a single one is compared with the versions in the block.
void ScriptedOracleServer::SetVersionRows(const QVariantList &Values)
{
    FState->VersionRows = Values;
}

void ScriptedOracleServer::FailStatement(const QString &Fragment, const QString &OracleText)
{
    FState->Failures.append({Fragment, OracleText});
}

void ScriptedOracleServer::FailCommit(const QString &OracleText)
{
    FState->CommitError = OracleText;
}

// The same result is returned each time the fragment is found; of several matching answers the
// first added is used.
void ScriptedOracleServer::AnswerStatement(const QString &Fragment, const TOracleResult &Result)
{
    FState->Answers.append({Fragment, Result});
}

void ScriptedOracleServer::SetOutBinds(const QString &Fragment, const QVariantMap &Values)
{
    FState->OutBinds.append({Fragment, Values});
}

const QList<TScriptedEvent> &ScriptedOracleServer::Record() const
{
    // A reference to the live list: later events appear in it and ClearRecord empties it, so copy
    // it to keep a state for comparison.
    return FState->Record;
}

QStringList ScriptedOracleServer::RecordLines() const
{
    // Indexed by the numeric value of TConnectAs, so the order of these texts must follow that
    // enumeration, and a value added there needs an entry here.
    static const char *const modes[] = {"", " as SYSDBA", " as SYSOPER"};
    QStringList lines;
    for (const TScriptedEvent &e : FState->Record) {
        QString line;
        switch (e.Kind) {
        case TScriptedEvent::LogOn:
            line = QStringLiteral("logon %1@%2%3").arg(e.User, e.Database, QLatin1String(modes[int(e.ConnectAs)]));
            break;
        case TScriptedEvent::Execute: line = QStringLiteral("execute ") + Normalised(e.Sql); break;
        case TScriptedEvent::Commit: line = QStringLiteral("commit"); break;
        case TScriptedEvent::Rollback: line = QStringLiteral("rollback"); break;
        case TScriptedEvent::LogOff: line = QStringLiteral("logoff"); break;
        }
        // Only the first line of the error is kept, which gives lines such as "commit failed:
        // ORA-..." without the ORA-06512 part.
        if (!e.Error.isEmpty())
            line += QStringLiteral(" failed: ") + FirstLine(e.Error);
        lines.append(line);
    }
    return lines;
}

// Statements that failed are included, since Fail records them as well.
QStringList ScriptedOracleServer::ExecutedStatements() const
{
    QStringList statements;
    for (const TScriptedEvent &e : FState->Record)
        if (e.Kind == TScriptedEvent::Execute)
            statements.append(Normalised(e.Sql));
    return statements;
}

void ScriptedOracleServer::ClearRecord()
{
    // Open connections and the numbering are left alone, so events after this carry on with the
    // same connection numbers.
    FState->Record.clear();
}

int ScriptedOracleServer::OpenConnections() const
{
    return int(FState->Open.size());
}

QString ScriptedOracleServer::Normalised(const QString &Sql)
{
    // Takes out the blank on either side of these signs, so spacing around them does not matter:
    // "SELECT COUNT( 1 ) FROM T" becomes "select count(1)from t". Literals and quoted names are
    // changed too, so the result is for comparing only.
    static const QRegularExpression around(QStringLiteral(" ?(\\(|\\)|,|=|;|\\|\\|) ?"));
    return Sql.simplified().toLower().replace(around, QStringLiteral("\\1"));
}

void ScriptedOracleServer::Load()
{
    if (!FState->LoadError.isEmpty())
        throw Exception(FState->LoadError);
}

std::unique_ptr<OracleConnection> ScriptedOracleServer::LogOn(const QString &Username, const QString &Password,
                                                              const QString &Database, TConnectAs ConnectAs)
{
    TScriptedEvent event;
    event.Kind = TScriptedEvent::LogOn;
    event.User = Username;
    event.Database = Database;
    event.ConnectAs = ConnectAs;
    TState &state = *FState;
    if (state.ConnectErrors.contains(Database.toUpper()))
        state.Fail(event, state.ConnectErrors.value(Database.toUpper()));
    bool known = false;
    for (const TScriptedAccount &a : state.Accounts)
        known = known || a.ConnectStrings.contains(Database, Qt::CaseInsensitive);
    if (!known)
        state.Fail(event, QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier specified"));
    const TScriptedAccount *account = state.Account(Username, Database);
    if (!account || account->Password != Password)
        state.Fail(event, QStringLiteral("ORA-01017: invalid username/password; logon denied"));
    if (!account->Error.isEmpty())
        state.Fail(event, account->Error);
    if ((ConnectAs == TConnectAs::caSYSDBA && !account->AllowSysdba)
        || (ConnectAs == TConnectAs::caSYSOPER && !account->AllowSysoper))
        state.Fail(event, QStringLiteral("ORA-01031: insufficient privileges"));
    event.Connection = ++state.LastConnection;
    state.Open.insert(event.Connection);
    state.Record.append(event);
    return std::make_unique<TScriptedConnection>(FState, event.Connection, Username);
}

QStringList ScriptedOracleServer::Aliases()
{
    return FState->AliasList;
}

QString ScriptedOracleServer::LogOnWarning(const QString &User, const QString &Database) const
{
    const TScriptedAccount *account = FState->Account(User, Database);
    return account ? account->Warning : QString();
}
