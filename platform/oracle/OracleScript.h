// The component pack's script: SQL and PL/SQL commands split as SQL*Plus does,
// run one after another with their echo, feedback and errors handed to events.
#pragma once

#include "Oracle.h"

#include <QFlags>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

enum TOutputOption { ooSQL = 0x01, ooNonSQL = 0x02, ooData = 0x04, ooFeedback = 0x08, ooError = 0x10 };
Q_DECLARE_FLAGS(TOutputOptions, TOutputOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TOutputOptions)

// One command of a script.
class TOracleCommand
{
public:
    // The command as written, its lines joined by CR LF (without the "/" line that ends it).
    QString Text() const { return FLines.join(QStringLiteral("\r\n")); }
    const QStringList &Lines() const { return FLines; }
    // What the last run of the command stored; empty and 0 when it succeeded.
    QString ErrorMessage;
    int ErrorCode = 0;

private:
    friend class TOracleScript;
    QStringList FLines;
    QString FStatement;  // what goes to the server
    QStringList FWords;  // its first words, in lower case, comments left out
    bool FIsPLSQL = false;
};

using TOracleScriptEvent = std::function<void(QObject *Sender)>;
using TOracleScriptCommandEvent = std::function<void(QObject *Sender, bool &Handled)>;
using TOracleScriptOutputEvent = std::function<void(QObject *Sender, const QString &Msg)>;

class TOracleScript : public QObject
{
    Q_OBJECT
public:
    explicit TOracleScript(QObject *Owner = nullptr);
    ~TOracleScript() override;

    QStringList Lines;
    TOracleSession *Session() const { return FSession; }
    void SetSession(TOracleSession *Session) { FSession = Session; }

    TOutputOptions OutputOptions = ooSQL | ooNonSQL | ooData | ooFeedback | ooError;
    bool ExitOnError = false;
    bool AutoCommit = false;  // commit after every command that succeeds
    bool ScanVariables = true;
    int ColWidth = 40;   // widest column of query output
    bool Debug = false;  // copied into the own Debug flag of the query that runs each command

    TOracleScriptCommandEvent OnCommand;
    TOracleScriptOutputEvent OnOutput;
    TOracleScriptEvent OnError;

    // Runs every command in order. False when a command failed with an Oracle
    // error; any other exception leaves Execute.
    bool Execute();

    // The command now running (after a run, the last one); nullptr before the first.
    TOracleCommand *CurrentCommand() const;

    // How a script splits into commands: a PL/SQL block ends at a line holding
    // only "/", any other statement at a ";" ending a line or at a "/" line;
    // comments and blank lines between commands are skipped.
    static std::vector<TOracleCommand> SplitCommands(const QStringList &Lines);

private:
    void Output(TOutputOption Option, const QString &Msg);
    void RunCommand(TOracleCommand &Command);
    void OutputData();

    QPointer<TOracleSession> FSession;
    std::vector<TOracleCommand> FCommands;
    int FCurrent = -1;
    std::unique_ptr<TOracleQuery> FQuery;
};
