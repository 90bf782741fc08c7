// What every audio-file reader knows about its file once opened.
#pragma once

#include "common/ZspString.h"

#include <memory>
#include <vector>

namespace zsp
{

struct AudioFilesMetadata
{
    struct Marker
    {
        short identifier = 0;
        int position = 0; // sample frame
        String name;
    };

    AudioFilesMetadata() = default;
    AudioFilesMetadata(AudioFilesMetadata const&) = delete;
    AudioFilesMetadata& operator=(AudioFilesMetadata const&) = delete;

    // Stores a copy, after the markers already held (file order).
    void AddMarker(Marker const& marker) { markers.push_back(std::make_unique<Marker>(marker)); }

    double samplerate = 0.0;           // Hz, 0 until a header supplies it
    int bitsPerSample = 0;             // stored size (32 for decoded formats)
    long long lengthInSamples = 0;     // sample frames
    int numChannels = 0;
    bool usesFloatingPointData = false;
    String formatName = "unknown";
    bool isRF64 = false;
    bool hasBwavMetadata = false;
    bool isWave64 = false;
    std::vector<std::unique_ptr<Marker>> markers;
};

} // namespace zsp
