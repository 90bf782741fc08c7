/*
 * Keeps a run's processing time and reports it to the host only when PrintTime is called and the
 * time has moved far enough since the last report; setting or advancing the clock reports nothing.
 */
#include "tmx/horloge.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "tmx/callbacks.h"
#include "tmx/messages.h"

Module_Horloge* new_horloge(double startTime, double duration, int indentLength, double interval) {
    Module_Horloge* clock = new (std::nothrow) Module_Horloge;
    const std::size_t tabs = indentLength > 0 ? static_cast<std::size_t>(indentLength) : 0;
    char* indent = clock ? static_cast<char*>(std::malloc(tabs + 1)) : nullptr;
    // Deleting a null clock is harmless. The lines below use both pointers unchecked, so they
    // count on MessageDie not returning.
    if (!clock || !indent) {
        delete clock;
        MessageDie("\n*** ERROR: %s\n", LookupMessage("horloge:allocerror"));
    }
    std::memset(indent, '\t', tabs);
    indent[tabs] = '\0';
    clock->startTime = startTime;
    clock->currentTime = startTime;
    clock->duration = duration;
    // The sign only carries the flag: -0.5 gives an interval of 0.5 with bit 0 set.
    clock->interval = std::fabs(interval);
    clock->flags = interval < 0 ? 1u : 0u;
    clock->indent = indent;
    return clock;
}

void delete_horloge(Module_Horloge* clock) {
    if (!clock) return;
    std::free(clock->indent);
    delete clock;
}

float WhatTimeIsIt(const Module_Horloge* clock) {
    return static_cast<float>(clock->currentTime);
}

float IncrTime(Module_Horloge* clock, float dt) {
    clock->currentTime += static_cast<double>(dt);
    return static_cast<float>(clock->currentTime);
}

void HorlogeSetTime(Module_Horloge* clock, double t) {
    clock->currentTime = t;
}

void HorlogeSetStartTime(Module_Horloge* clock, double t) {
    clock->startTime = t;
}

void PrintTime(P_handle* handle, Module_Horloge* clock) {
    const double c = clock->currentTime;
    const double l = clock->lastReported;
    // Time may run either way: with interval 0.5 and a last report at 2.0, 2.4 is silent while 2.5
    // and 1.5 report. The strict comparison keeps an interval of 0 from repeating an unchanged
    // time.
    if ((c > l && c >= l + clock->interval) || (c < l && c <= l - clock->interval)) {
        if (gTMXCallbacks.reportprogress)
            gTMXCallbacks.reportprogress(handle, clock->startTime, clock->duration, c, clock);
        clock->lastReported = c;
    }
}
