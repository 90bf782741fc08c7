// The MP3 frame decoder behind zsp::MP3FileReader: JUCE's decoder reached through this small
// adapter, so that no JUCE type leaves ZspMP3Decoder.cpp. Reads through the given stream (which
// must outlive the decoder) via an 8192-byte read-ahead buffer: positions and sizes below are those
// of the buffered view.
#pragma once

#include <memory>

namespace zsp
{

class InputStream;

class MP3Decoder
{
public:
    static constexpr int samplesPerBlock = 1152;

    explicit MP3Decoder(InputStream& input);
    ~MP3Decoder();
    MP3Decoder(MP3Decoder const&) = delete;
    MP3Decoder& operator=(MP3Decoder const&) = delete;

    // Decodes the next block into two arrays of samplesPerBlock floats; `done` receives the count
    // produced. 0: a block decoded; negative: failure; positive: nothing produced this time.
    int DecodeNextBlock(float* out0, float* out1, int& done);
    // Seeks to a frame index (clamped below at 0); the decoder may settle on an earlier frame.
    bool Seek(int frameIndex);
    int GetCurrentFrameIndex() const;
    // The frame count of a VBR header, 0 or less when there is none.
    int GetNumFramesFromVbrHeader() const;
    // Of the current frame: channels, bytes without the 4-byte header, rate in Hz.
    int GetFrameNumChannels() const;
    int GetFrameSize() const;
    int GetFrameRate() const;

    // The decoder's input.
    long long GetPosition() const;
    bool SetPosition(long long position);
    long long GetTotalLength() const;
    bool IsExhausted() const;
    int Read(void* destination, int numBytes);
    bool SkipNextBytes(long long numBytes);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace zsp
