/*
 * Gives the shared default marker colour its storage and initial black.
 */
#include "audiofiles/ZspAudioWaveformMarker.h"

namespace zsp
{

ColorRGB AudioWaveformMarker::DefaultMarkersColor = Colors::black;

} // namespace zsp
