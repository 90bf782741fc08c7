/*
 * Picks a reader for an audio file, by its first four bytes and then by its extension, and turns
 * the stored samples into doubles of one channel. CreateReaderFor makes the reader; ReadSamples
 * then works block by block: the format's readSamples fills 32-bit words in the work buffer,
 * integers are scaled to floats in place, and the result is copied out. FramedSampleSource does
 * the byte reading for formats with fixed-size frames, and needs bytesPerFrame, dataChunkStart and
 * PrepareScratch settled before Read. Work buffer, pointer list and stream position belong to the
 * reader and are reused, so two reads on one reader must not overlap.
 */
#include "audiofiles/ZspAudioFileReader.h"

#include "audiofiles/ZspAiffFileReader.h"
#include "audiofiles/ZspCoreAudioFileReader.h"
#include "audiofiles/ZspMP3FileReader.h"
#include "audiofiles/ZspWavFileReader.h"
#include "common/ZspExceptions.h"

#include <algorithm>
#include <cstring>

namespace zsp
{

// ---------------------------------------------------------------------------------------------
// Byte helpers

unsigned long long AudioFileBytes::ReadLittleEndian(InputStream& input, int numBytes)
{
    // The array bounds numBytes to 8. Its zeros stand in for bytes the stream lacks: "RI" read as
    // four bytes gives 0x00004952.
    unsigned char bytes[8] = {};
    input.Read(bytes, numBytes);
    unsigned long long v = 0;
    // Runs from the last byte to the first, so the first ends up lowest: 34 12 gives 0x12, then
    // 0x1234.
    for (int b = numBytes; b-- > 0;)
        v = (v << 8) | bytes[b];
    return v;
}

unsigned long long AudioFileBytes::ReadBigEndian(InputStream& input, int numBytes)
{
    // Missing bytes are the low ones here: a lone 12 read as two bytes gives 0x1200.
    unsigned char bytes[8] = {};
    input.Read(bytes, numBytes);
    unsigned long long v = 0;
    for (int b = 0; b < numBytes; ++b)
        v = (v << 8) | bytes[b];
    return v;
}

// ---------------------------------------------------------------------------------------------
// File type

String AudioFilesManager::TryToDetermineFileType(File const& file)
{
    unsigned int first = 0;
    {
        FileReader reader(file, outside::formats::AudioFile);
        // Little-endian puts the first letter in the lowest byte, the same packing as FourCC.
        first = static_cast<unsigned int>(AudioFileBytes::ReadLittleEndian(reader, 4));
    }
    using AudioFileBytes::FourCC;
    if (first == FourCC("RIFF") || first == FourCC("RF64") || first == FourCC("BW64"))
        return "WAV File";
    if (first == FourCC("FORM"))
        return "AIFF File";
    // From here on only the name counts, so the content may still turn out to be something else;
    // the chosen reader has to check it.
    if (hasAiffExtension(file))
        return "AIFF File";
    if (hasWavExtension(file))
        return "WAV File";
    if (hasMP3Extension(file))
        return "MP3 File";
    return "unknown";
}

namespace
{
// Joins the entries with single spaces, the form passed to HasFileExtension: "a" and "b" give "a
// b". The first entry gets no space because text is still empty.
String joined(StringArray const& extensions)
{
    String text;
    for (String const& e : extensions)
        text << (text.IsEmpty() ? "" : " ") << e;
    return text;
}
} // namespace

bool AudioFilesManager::hasAiffExtension(File const& file)
{
    return file.HasFileExtension(joined(AiffFileReader::GetListOfPossibleExtensions()));
}

bool AudioFilesManager::hasWavExtension(File const& file)
{
    return file.HasFileExtension(joined(WavFileReader::GetListOfPossibleExtensions()));
}

bool AudioFilesManager::hasMP3Extension(File const& file)
{
    return file.HasFileExtension(joined(MP3FileReader::GetListOfPossibleExtensions()));
}

// ---------------------------------------------------------------------------------------------
// Reader

AudioFileReader::AudioFileReader(File const& file)
    : inputStream(std::make_unique<FileReader>(file, outside::formats::AudioFile))
{
}

AudioFileReader::~AudioFileReader() = default;

// The length is not tested, so a file with a good header and no samples passes. A NaN sample rate
// fails, since it compares false.
bool AudioFileReader::IsValid() const noexcept
{
    // A channel count below 1 (a negative 16-bit field included) is no file to read.
    return metadata.formatName != "unknown" && metadata.samplerate > 0.0 && metadata.bitsPerSample != 0
        && metadata.numChannels > 0;
}

// Null comes back only for an empty path; every other failure leaves as an exception. The platform
// reader is the last resort, tried when neither the type test nor the WAV and MP3 readers claim
// the file.
std::unique_ptr<AudioFileReader> AudioFileReader::CreateReaderFor(File const& file)
{
    if (file.IsEmpty())
        return nullptr;
    // The first open (the type test) goes through the outside-file gate with the audio-file
    // limit: a missing file, a fifo, a device, a folder are refused there, naming what they are.
    std::unique_ptr<AudioFileReader> reader;
    String const type = TryToDetermineFileType(file);
    if (type == "AIFF File")
        reader = AiffFileReader::CreateReaderFor(file);
    else if (WavFileReader::CanHandleThisFile(file))
        reader = std::make_unique<WavFileReader>(file);
    else if (MP3FileReader::CanHandleThisFile(file))
        reader = std::make_unique<MP3FileReader>(file);
    else
    {
        auto platform = std::make_unique<CoreAudioFileReader>(file);
        if (platform->IsOpen())
            reader = std::move(platform);
    }

    // Catches both a file that no reader took and a reader that was made but lacks part of its
    // metadata.
    if (reader == nullptr || !reader->IsValid())
        throw Exception("File " + file.GetFullPathName().Quoted() + " is not a valid audio file.", ZSP_HERE);
    return reader;
}

bool AudioFileReader::ReadSamples(AudioBufferBase<double>& dest, unsigned int destChannel,
                                  unsigned long destStartSample, unsigned long long numSamples,
                                  unsigned int sourceChannel, unsigned long long sourceStartSample)
{
    return readSamplesAs<double>(dest, destChannel, destStartSample, numSamples, sourceChannel, sourceStartSample);
}

template <typename T>
bool AudioFileReader::readSamplesAs(AudioBufferBase<T>& dest, unsigned int destChannel, unsigned long destStartSample,
                                    unsigned long long numSamples, unsigned int sourceChannel,
                                    unsigned long long sourceStartSample)
{
    // The start is tested before the subtraction, which therefore cannot wrap; adding start and
    // count could overflow for a huge numSamples. With 6 samples in dest, start 1 and count 6 fail
    // because 6 > 5.
    if (destChannel >= dest.GetNumChannels() || metadata.numChannels <= 0
        || sourceChannel >= static_cast<unsigned int>(metadata.numChannels)
        || destStartSample > dest.GetNumSamples() || numSamples > dest.GetNumSamples() - destStartSample)
        return false;

    unsigned int const numChannels = static_cast<unsigned int>(metadata.numChannels);
    // The block size limits the work buffer for long requests: 100000 stereo frames go as 65536
    // and then 34464.
    unsigned long long const blockSize = numChannels <= 32 ? 65536 : 8192;
    // The floor of 0 keeps a negative length from becoming a huge number in the unsigned
    // comparisons below.
    long long const held = std::max(0LL, framesHeldByFile >= 0 ? framesHeldByFile : metadata.lengthInSamples);
    T* const out = dest.GetChannel(destChannel) + destStartSample;

    for (unsigned long long o = 0; o < numSamples;)
    {
        unsigned long long const n = std::min(blockSize, numSamples - o);
        unsigned long long const first = sourceStartSample + o;
        // Frames past the file's data are zeros: the work buffer never grows past the data.
        bool const wrapped = first < sourceStartSample;
        // In a file of 4 frames, 6 frames from frame 2 give first = 2 and real = 2; the other 4
        // are filled with zeros. A start so large that the sum wraps counts as past the end.
        unsigned long long const real = !wrapped && first < static_cast<unsigned long long>(held)
                                          ? std::min(n, static_cast<unsigned long long>(held) - first)
                                          : 0;
        if (real > 0)
        {
            // Only the delivered channel is converted; the others are skipped (null entries).
            workBuffer.Resize(1, static_cast<unsigned long>(real));
            if (workBuffer.GetNumSamples() < real || workBuffer.GetNumChannels() < 1)
                return false;
            channelPointers.assign(numChannels, nullptr);
            // Integers and float bits are both 32 bits wide, so the float buffer can receive
            // either; usesFloatingPointData tells below which one arrived.
            channelPointers[sourceChannel] = reinterpret_cast<int*>(workBuffer.GetChannel(0));
            if (!readSamples(channelPointers.data(), real, first))
                return false;
            float* const samples = workBuffer.GetChannel(0);
            if (!metadata.usesFloatingPointData)
            {
                // Multiplying by 2^-31 maps left-justified integers to -1..1: a 16-bit 0x4000
                // arrives as 0x40000000 and becomes 0.5.
                constexpr float scale = 1.0f / 2147483648.0f;
                for (unsigned long long k = 0; k < real; ++k)
                {
                    int word;
                    // Copying the bytes gets the integer out of float storage without breaking the
                    // aliasing rules.
                    std::memcpy(&word, samples + k, sizeof word);
                    samples[k] = static_cast<float>(word) * scale;
                }
            }
            std::copy(samples, samples + real, out + o); // exact: every float is a double
        }
        std::fill(out + o + real, out + o + n, T(0));
        o += n;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Framed reading

long long FramedSampleSource::FramesHeld(long long lengthInSamples, long long fileSize) const noexcept
{
    if (bytesPerFrame <= 0 || lengthInSamples <= 0 || dataChunkStart < 0 || dataChunkStart >= fileSize)
        return 0;
    // The division rounds down: 10 bytes of 4-byte frames hold 2 frames.
    return std::min(lengthInSamples, (fileSize - dataChunkStart) / bytesPerFrame);
}

void FramedSampleSource::PrepareScratch()
{
    // Must run once bytesPerFrame is known, because readFrames uses frameScratch for such frames
    // without checking its size.
    if (bytesPerFrame > tempBufferSize)
        frameScratch.assign(static_cast<size_t>(bytesPerFrame), 0);
}

bool FramedSampleSource::Read(FileReader& input, long long lengthInSamples, int numChannels, int** dest,
                              unsigned long long n, unsigned long long start, CopyFunction copy,
                              void const* context)
{
    // zeroFramesAfter loops over this count, so it has to be set before anything is read or
    // cleared.
    channels = numChannels;
    unsigned long long available = 0;
    if (bytesPerFrame > 0 && lengthInSamples > 0 && start < static_cast<unsigned long long>(lengthInSamples))
        available = std::min(n, static_cast<unsigned long long>(lengthInSamples) - start);
    if (available > 0)
        readFrames(input, static_cast<long long>(available), dest, start, copy, context);
    zeroFramesAfter(dest, static_cast<long long>(available), static_cast<long long>(n));
    return true;
}

void FramedSampleSource::zeroFramesAfter(int** dest, long long from, long long to) const
{
    for (int c = 0; c < channels; ++c)
        if (dest[c] != nullptr && to > from)
            std::fill(dest[c] + from, dest[c] + to, 0);
}

// Relies on Read for bytesPerFrame > 0 and available > 0. Seeks once, then reads on in sequence, a
// scratch area at a time.
void FramedSampleSource::readFrames(FileReader& input, long long available, int** dest, unsigned long long start,
                                    CopyFunction copy, void const* context)
{
    long long const bpf = bytesPerFrame;
    bool const oneFrameAtATime = bpf > tempBufferSize;
    unsigned char* const scratch = oneFrameAtATime ? frameScratch.data() : tempBuffer;
    // 6-byte frames go 960 at a time (5760 / 6).
    long long const framesPerRead = oneFrameAtATime ? 1 : tempBufferSize / bpf;
    input.SetPosition(dataChunkStart + static_cast<long long>(start) * bpf);
    long long done = 0;
    while (done < available)
    {
        long long const m = std::min(available - done, framesPerRead);
        // What the file held here when the reader was made; less now means it was cut since.
        long long const held = std::clamp(input.GetTotalLength() - input.GetPosition(), 0LL, m * bpf);
        long long const got = std::max(0LL, input.Read(scratch, m * bpf));
        // held is already capped by the file's present length, so a header that promises too much
        // does not throw here. Frames copied in earlier rounds stay in dest.
        if (got < held)
            throw Exception("File " + input.GetFile().GetFullPathName().Quoted('"') + " became shorter while it was read",
                            ZSP_HERE, true, false);
        if (got == 0)
            break; // the rest of the request is past the file's end: zeros
        // Clears the unread tail, so a frame cut off in the middle is completed with zeros and not
        // with bytes of the previous round.
        std::memset(scratch + got, 0, static_cast<size_t>(m * bpf - got));
        // Rounds up to include that partial frame: 10 bytes of 4-byte frames make 3.
        long long const frames = (got + bpf - 1) / bpf;
        copy(context, dest, done, scratch, frames);
        done += frames;
        if (frames < m)
            break;
    }
    zeroFramesAfter(dest, done, available);
}

} // namespace zsp
