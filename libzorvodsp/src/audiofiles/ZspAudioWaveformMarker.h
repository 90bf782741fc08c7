// Markers drawn over audio waveforms. Only the default colour exists so far.
#pragma once

#include "utils/ZspColors.h"

namespace zsp
{

class AudioWaveformMarker
{
public:
    // Black from library load on.
    static ColorRGB DefaultMarkersColor;
};

} // namespace zsp
