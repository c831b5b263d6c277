// The main form on a machine as the program expects it: the registry naming the server's folder and
// the logon settings in files of a temporary folder, the brln account with the password the program
// derives, answering this computer's XE, and an accepted version row.
#pragma once

#include "VclTest.h"

#include <QTemporaryDir>
#include <optional>

class ScriptedOracleServer;

class TMainFormSetup
{
public:
    // Writes the files and, when they are written, points PATCH48136_REGISTRY and PATCH48136_SETTINGS
    // at them and gives Server the account and the version row.
    explicit TMainFormSetup(ScriptedOracleServer &Server);
    // Closes the forms when still open; the variables get their earlier values back.
    ~TMainFormSetup();
    TMainFormSetup(const TMainFormSetup &) = delete;
    TMainFormSetup &operator=(const TMainFormSetup &) = delete;

    bool FilesWritten() const;
    // Creates frmMain and dmMain and shows the form; false when it was not exposed.
    bool ShowForms();
    // Deletes frmMain and dmMain.
    void CloseForms();

private:
    QTemporaryDir FDir;
    bool FWritten = false;
    bool FShown = false;
    std::optional<TScopedEnv> FRegistryVariable, FSettingsVariable;
};
