// Client binding to the multi-buffer container external ("Tesk"), which lives outside this
// system: its Max class offers other externals extension methods whose names begin with "x".
// teskExt_init binds them by name once per process; each forwarder below calls its method, or
// returns a fixed default when the method is missing (so without the container every lookup
// finds nothing). The index functions work on a track record alone.
// Threads: teskExt_init on the main thread (object creation); the forwarders on their caller's
// thread (the audio thread for a block's retain and release). The binding adds no lock.
#pragma once

#include "tesk/tesk_export.h"
#include "tesk/tesk_track.h"

#include "maxsdk.h"

extern "C" {

// Result of teskExt_init when no container class is registered.
inline constexpr int kTeskNotInstalled = -1024;

// 0 when bound (now or earlier); -1024 without the container class; -1 when the class lacks a
// method (the methods found are kept and the next call tries again).
PVMAX_EXPORT int teskExt_init(void);

#define TESK_METHOD(R, fwd, name, dflt, params, args) PVMAX_EXPORT R fwd params;
#include "tesk/tesk_methods.def"
#undef TESK_METHOD

// Times are in ms; `hint` is a frame index from an earlier call (any value is accepted).
// Start and end of the track: the first and last time tags, or offset and size x period + offset.
PVMAX_EXPORT double teskTrk_getBegin(const TeskTrkSt* trk);
PVMAX_EXPORT double teskTrk_getEnd(const TeskTrkSt* trk);
// The last frame starting at or before t; -1 before the first frame or for an empty track.
PVMAX_EXPORT int teskTrk_getCurrentIndex(const TeskTrkSt* trk, int hint, double t);
// The first frame starting at or after t; the size past the last frame.
PVMAX_EXPORT int teskTrk_getNextIndex(const TeskTrkSt* trk, int hint, double t);
// The frame whose start is nearest to t (a tie goes to the later one); the hint for an empty track.
PVMAX_EXPORT int teskTrk_getNearestIndex(const TeskTrkSt* trk, int hint, double t);
// The frame m at or before t; *fraction gets the way from frame m to m + 1 (0 at either end).
PVMAX_EXPORT int teskTrk_getInterIndex(const TeskTrkSt* trk, int hint, double* fraction, double t);

} // extern "C"
