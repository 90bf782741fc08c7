#pragma once
// The time-segment record that the synthesis module hands to the output and that the resampler
// module keeps for its own input: a stretch of output positions with the part of the time map it
// covers. This copy stands in until the resampler module's own record is linked; it is the same
// record, field for field.

#include "frames/connexion.h"

struct SegInfo {
    double start = 0;   // first position of the segment (samples)
    double end = 0;     // end position, exclusive (samples)
    double factor = 1;  // factor of the run of segments this one belongs to
    FrameHeaderBase header;
};
