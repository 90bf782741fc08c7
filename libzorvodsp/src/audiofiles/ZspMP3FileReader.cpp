/*
 * Reads MP3 files through a frame decoder that fills two float arrays with at most 1152 samples
 * per channel at a time. The constructor skips a leading ID3 tag, decodes one block to learn the
 * format, and takes the length from a VBR header or estimates it. Reads copy from the window
 * between blockStart and blockEnd and decode again when it is empty. streamPosition tells whether
 * a request continues the previous one or needs a seek.
 */
#include "audiofiles/ZspMP3FileReader.h"

#include "common/ZspExceptions.h"

#include <algorithm>
#include <cstring>

namespace zsp
{

StringArray const& MP3FileReader::GetListOfPossibleExtensions()
{
    static StringArray const extensions{".mp3"};
    return extensions;
}

bool MP3FileReader::CanHandleThisFile(File const& file) { return TryToDetermineFileType(file) == "MP3 File"; }

MP3FileReader::MP3FileReader(File const& file) : AudioFileReader(file)
{
    metadata.formatName = "MP3 File";
    mp3Stream = std::make_unique<MP3Decoder>(*inputStream);
    skipID3();
    // Taken after the tag, so that tag bytes do not count as audio in the length estimate.
    long long const firstFramePosition = mp3Stream->GetPosition();
    if (readNextBlock())
    {
        metadata.bitsPerSample = 32;
        metadata.usesFloatingPointData = true;
        metadata.samplerate = mp3Stream->GetFrameRate();
        metadata.numChannels = mp3Stream->GetFrameNumChannels();
        long long frames = mp3Stream->GetNumFramesFromVbrHeader();
        if (frames <= 0)
        {
            long long const size = mp3Stream->GetTotalLength();
            int const frameSize = mp3Stream->GetFrameSize();
            // A frame size of 0 or below (free format) gives no estimate rather than a negative one.
            frames = size > firstFramePosition && frameSize > 0 ? (size - firstFramePosition) / frameSize : 0;
        }
        // With 413000 bytes after the tag and a frame size of 413, the estimate is 1000 frames, or
        // 1152000 samples.
        metadata.lengthInSamples = frames * MP3Decoder::samplesPerBlock;
    }
    // A throw here bypasses the destructor body, but mp3Stream, a member of the derived class, is
    // still destroyed before the base's inputStream.
    if (!IsValid())
        throw Exception("file " + file.GetFullPathName().Quoted() + " is not a valid MP3 file", ZSP_HERE);
}

MP3FileReader::~MP3FileReader()
{
    // The decoder reads through inputStream: release it first.
    mp3Stream.reset();
}

bool MP3FileReader::seekDecoder(int frameIndex) { return mp3Stream->Seek(frameIndex); }

void MP3FileReader::skipID3()
{
    long long const originalPosition = mp3Stream->GetPosition();
    unsigned char word[4] = {};
    if (mp3Stream->Read(word, 4) == 4 && std::memcmp(word, "ID3", 3) == 0)
    {
        unsigned char b[6];
        // The first four bytes held "ID3" and the major version; these are the revision, the flags
        // and four size bytes, whose top bits must be clear.
        if (mp3Stream->Read(b, 6) == 6 && b[0] != 0xFF && ((b[2] | b[3] | b[4] | b[5]) & 0x80) == 0)
        {
            // Each size byte carries seven bits: 0, 0, 2, 1 means 2 * 128 + 1 = 257 bytes after
            // the ten-byte header.
            long long const size = static_cast<long long>(b[2]) << 21 | static_cast<long long>(b[3]) << 14
                                 | static_cast<long long>(b[4]) << 7 | b[5];
            mp3Stream->SkipNextBytes(size);
            return;
        }
    }
    // Without a valid tag the bytes read may belong to the first frame, so they are given back.
    mp3Stream->SetPosition(originalPosition);
}

void MP3FileReader::makeSilentBlock()
{
    std::fill(std::begin(decodedBlock0), std::end(decodedBlock0), 0.0f);
    std::fill(std::begin(decodedBlock1), std::end(decodedBlock1), 0.0f);
    blockStart = 0;
    blockEnd = MP3Decoder::samplesPerBlock;
}

bool MP3FileReader::readNextBlock()
{
    // A positive result means no output yet, so the decoder gets up to ten tries. If the input
    // runs out meanwhile, a silent block counts as success.
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        int produced = 0;
        int const result = mp3Stream->DecodeNextBlock(decodedBlock0, decodedBlock1, produced);
        if (result <= 0)
        {
            blockStart = 0;
            // The clamp keeps the window inside the two arrays whatever count the decoder reports.
            blockEnd = std::clamp(produced, 0, MP3Decoder::samplesPerBlock);
            return result == 0;
        }
        if (mp3Stream->IsExhausted())
        {
            makeSilentBlock();
            return true;
        }
    }
    return false;
}

bool MP3FileReader::readSamples(int** destChannels, unsigned long long numSamples, unsigned long long startSampleInFile)
{
    if (mp3Stream == nullptr)
        return false;
    auto const start = static_cast<long long>(startSampleInFile);
    if (start != streamPosition)
    {
        // Starts one frame early because an MP3 frame can depend on data from the one before. For
        // start 5000 that is frame 3, at sample 3456, leaving 1544 to skip: one whole block, then
        // 392 samples of the next. Below 1152 the index is -1, which Seek clamps to 0.
        long long const frameIndex = start / MP3Decoder::samplesPerBlock - 1;
        if (seekDecoder(static_cast<int>(std::min<long long>(frameIndex, 0x7FFFFFFF))))
        {
            blockStart = blockEnd = 0;
            // Measured from the frame the decoder really settled on, which may be earlier than the
            // one requested.
            long long toSkip = start - static_cast<long long>(mp3Stream->GetCurrentFrameIndex()) * MP3Decoder::samplesPerBlock;
            while (toSkip > 0)
            {
                if (!readNextBlock())
                {
                    makeSilentBlock();
                    break;
                }
                long long const ready = blockEnd - blockStart;
                if (ready > toSkip)
                {
                    blockStart += static_cast<int>(toSkip);
                    break;
                }
                blockStart = blockEnd;
                toSkip -= ready;
            }
            streamPosition = start;
        }
        else
        {
            // No start equals -1, so the next call seeks again; the copy loop leaves this value
            // alone.
            streamPosition = -1;
            makeSilentBlock();
        }
    }
    if (numSamples == 0)
        return true;

    unsigned long long offset = 0;
    while (offset < numSamples)
    {
        if (blockEnd <= blockStart && !readNextBlock())
        {
            // Samples copied before the failure stay, and the rest of each wanted channel becomes
            // silence.
            for (int c = 0; c < metadata.numChannels; ++c)
                if (destChannels[c] != nullptr)
                    std::fill(destChannels[c] + offset, destChannels[c] + numSamples, 0);
            return false;
        }
        auto const m = static_cast<int>(std::min<unsigned long long>(static_cast<unsigned long long>(blockEnd - blockStart),
                                                                    numSamples - offset));
        // The int arrays receive the float bits unchanged, not converted values.
        if (destChannels[0] != nullptr)
            std::memcpy(destChannels[0] + offset, decodedBlock0 + blockStart, static_cast<size_t>(m) * sizeof(float));
        if (metadata.numChannels >= 2 && destChannels[1] != nullptr)
            std::memcpy(destChannels[1] + offset, decodedBlock1 + blockStart, static_cast<size_t>(m) * sizeof(float));
        blockStart += m;
        if (streamPosition >= 0)
            streamPosition += m;
        offset += static_cast<unsigned long long>(m);
    }
    return true;
}

} // namespace zsp
