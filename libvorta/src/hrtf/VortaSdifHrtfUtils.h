// The header of an SDIF HRTF file: the name-value table "HrtfInfos" with its fifteen keys, read
// into an HRTF description. Counts are whole numbers of at least 0; keywords follow the tables
// of Vorta::Hrtfs (an unknown one throws).
#pragma once

#include "hrtf/VortaHrtfMetadata.h"

#include "files/ZspFile.h"
#include "sdif/libsdif/sdif.h"

namespace Vorta
{

class SdifHrtfUtils
{
public:
    SdifHrtfUtils() = delete;

    // Opens the file (ErrorReadingFile when it cannot) and reads its header as below.
    static bool GetHrtfMetadata(zsp::File const& file, HrtfMetadata& metadata);
    // Replaces the whole description with what the header holds; true only when every key is
    // present and every count valid.
    static bool GetHrtfMetadata(sdif::SdifFileS* file, HrtfMetadata& metadata);

    // Each: true and the value stored when the key is present (and a count is not negative).
    static bool GetHrtfType(sdif::SdifFileS* file, Hrtfs::Architecture& architecture);
    static bool GetFilterType(sdif::SdifFileS* file, Hrtfs::FilterType& filterType);
    static bool GetSampleRate(sdif::SdifFileS* file, unsigned int& samplerate);
    static bool GetNumChannels(sdif::SdifFileS* file, unsigned int& count);
    static bool GetNumPoints(sdif::SdifFileS* file, unsigned int& count);
    static bool GetNumCoefficients(sdif::SdifFileS* file, unsigned int& count);
};

} // namespace Vorta
