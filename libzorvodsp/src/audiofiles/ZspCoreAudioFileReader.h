// Reader of the formats the platform's audio-file service knows (FLAC, Ogg Vorbis, CAF, ...):
// tried last by the factory, kept only when the platform opened the file. Delivers 32-bit floats.
#pragma once

#include "audiofiles/ZspAudioFileReader.h"

namespace zsp
{

class CoreAudioFileReader : public AudioFileReader
{
public:
    // Never throws for a file the platform rejects: IsOpen() then tells.
    explicit CoreAudioFileReader(File const& file);
    ~CoreAudioFileReader() override;

    String GetDefaultFileExtensionForThisFormat() const override { return String(); }
    bool readSamples(int** destChannels, unsigned long long numSamples,
                     unsigned long long startSampleInFile) override;

    bool IsOpen() const noexcept;

private:
    struct Pimpl;

    // The input's extension without its dot, upper case, then " File" ("M4A File").
    String getFormat() const;

    std::unique_ptr<Pimpl> pimpl;
};

} // namespace zsp
