// Program start by a command line, split by the Windows rules.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

inline constexpr quint32 SW_SHOW = 5;

// Starts the program of CmdLine, split by the Windows command-line rules and
// started without a shell, so nothing in it can run another command. CmdLine
// is Windows-1251 text. Returns 33 when the program started, 2 when it was not
// found or could not start, 0 for an empty command line. CmdShow is not used.
quint32 WinExec(const QByteArray &CmdLine, quint32 CmdShow);

// Splits a command line as Windows programs do. Blanks (space, tab) separate
// words. In the program name (the first word) quotes only group and
// backslashes are literal. In the arguments "..." groups, "" inside it is a
// quote; 2n backslashes before a quote give n and the quote groups, 2n+1 give
// n and a literal quote; other backslashes are literal.
QStringList SplitCommandLine(const QString &CmdLine);
