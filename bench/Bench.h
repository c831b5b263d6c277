// The benchmarks of the bench program and the options they share.
#pragma once

struct TBenchOptions
{
    int Runs = 20;
    int DelayMs = 5;  // the pause in every server round trip
};

// Runs the main form's whole update request against the fake client library; prints its numbers.
// Returns the program's exit code.
int BenchUpdate(const TBenchOptions &Options);
// Parses a 1 MB registry file (deep keys, deletions) and splits a 32,000-command
// script, printing the time each took. Returns 0 when both produced what they should.
int BenchParsing(const TBenchOptions &Options);
