#pragma once
// SegInfo: one time segment of an output stream, the unit in which the synthesis emits blocks and
// the resampler reads them. A segment is one break-point interval of a frame's time map: its span
// on the stream's sample axis, the factor between input time and stretched time of that
// interval, and the frame header trimmed to the interval (two break-point times, their
// resampling factors and the interval's dilation).

#include "frames/connexion.h"
#include "tmx/queue.h"

struct SegInfo {
    double start = 0;     // first position on the stream's sample axis
    double end = 0;       // end position (exclusive)
    double factor = 1.0;  // input-to-stretched time factor of the interval (mvOriToVSegFactors), or 1
    FrameHeaderBase header;
};

// Segments waiting to be consumed; the front is the current one. The queue owns its records;
// consumed ones go to its spares and are refilled in place.
using SegQueue = tmx_2_99_122::TMXQueue<SegInfo*>;
