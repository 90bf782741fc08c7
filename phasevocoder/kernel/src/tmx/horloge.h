#pragma once
// The run clock: the current processing time of a run (seconds), and the throttling of progress
// reports to the host's progress callback.

class P_handle;

struct Module_Horloge {
    double startTime = 0;
    double interval = 0;      // least change of time (s) between two progress reports, >= 0
    double duration = 0;
    double currentTime = 0;
    double lastReported = -4611686018427387904.0;  // -2^62: the first report is always due
    char* indent = nullptr;   // title of the progress line: tab characters, owned
    unsigned flags = 0;       // bit 0: the interval was given negative (plain progress lines)
};

Module_Horloge* new_horloge(double startTime, double duration, int indentLength, double interval);
void delete_horloge(Module_Horloge* clock);
float WhatTimeIsIt(const Module_Horloge* clock);
float IncrTime(Module_Horloge* clock, float dt);
void HorlogeSetTime(Module_Horloge* clock, double t);
void HorlogeSetStartTime(Module_Horloge* clock, double t);
// Reports progress through the callback table when the time moved by at least the interval.
void PrintTime(P_handle* handle, Module_Horloge* clock);
