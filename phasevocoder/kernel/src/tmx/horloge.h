#pragma once
// The run clock: the current processing time of a run, and the throttling of progress reports.

struct Module_Horloge {
    double startTime = 0;
    double interval = 0;      // least change of time (s) between two progress reports, >= 0
    double duration = 0;
    double currentTime = 0;
    double lastReported = -4611686018427387904.0;  // -2^62: the first report is always due
    char* indent = nullptr;   // title of the progress line: tab characters, owned
    unsigned flags = 0;       // bit 0: the interval was given negative (plain progress lines)
};
