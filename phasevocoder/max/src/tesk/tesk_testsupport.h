// A test-only stand-in for the multi-buffer container external: the Max class "Tesk" (name space
// "nobox") answering every extension method name. References, track lookup, retain/release and
// the sample-clock setters work on containers made by the test; the other methods only record
// their calls.
#pragma once

#include "tesk/tesk_binding.h"

#include <string>
#include <vector>

namespace pvmaxtest {

// Registers the class "Tesk" once per process (nothing when it exists).
void registerTeskClass();
// Registers a class of the container's methods under another name, with `missing` answered by
// the class's catch-all "anything" method instead of its own (again, when the class exists).
void registerTeskClassLacking(const char* className, const char* missing);
// Gives the method `name` of that class its own function again.
void restoreTeskMethod(const char* className, const char* name);

// Names of the recorded method calls since the last take, in order.
std::vector<std::string> takeTeskCalls();

// A container instance named `name`, with `buffers` buffers and the given track names. Each track
// of each buffer gets `width` channels of `frames` frames at `rate` Hz, frame f of channel c
// holding f + 1000 c (+ 0.5 b for buffer b).
TeskSt* makeTeskContainer(const char* name, int buffers, const std::vector<const char*>& tracks,
                          int width, int frames, double rate);
void freeTeskContainer(TeskSt* tesk);
// The track record, and how many holders retain it now.
TeskTrkSt* teskTrackOf(TeskSt* tesk, int buffer, int track);
int teskRetainCount(const TeskTrkSt* trk);

} // namespace pvmaxtest
