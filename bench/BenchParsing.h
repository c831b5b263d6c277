// Timing of the two parsers that read outside text: the registry file and the script splitter.
#pragma once

#include <QStringList>

// Parses a 1 MB registry file (deep keys, deletions) and splits a 32,000-command
// script, printing the time each took. Returns 0 when both produced what they should.
int BenchParsing(const QStringList &Args);
