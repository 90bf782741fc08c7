/*
 * Parses the header of a WAV-family file into metadata and a frame layout, then converts stored
 * frames to the 32-bit buffers of the base class. The constructor runs readHeader, which picks the
 * container from the first four bytes and hands over to the RIFF or the Wave64 chunk walk. The
 * walks pass chunk payloads to small readers, and "fmt " must come before "data", because the
 * length is computed from the frame size when "data" is met. Later reads go through `frames`,
 * which calls back into copySampleData by way of copyWavFrames.
 */
#include "audiofiles/ZspWavFileReader.h"

#include "common/ZspExceptions.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace zsp
{

// These tables are compared byte for byte with the 16 sub-format bytes that readFmtChunk takes
// from an extensible "fmt " chunk.
unsigned char const IEEEFloatFormat[16] = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                           0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
unsigned char const pcmFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                     0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
unsigned char const ambisonicFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x21, 0x07, 0xD3, 0x11,
                                           0x86, 0x44, 0xC8, 0xC1, 0xCA, 0x00, 0x00, 0x00};

namespace
{
using AudioFileBytes::FourCC;
using AudioFileBytes::ReadLittleEndian;

// Wave64 identifiers: four letters, then one of three 12-byte tails.
unsigned char const riffTail[12] = {0x2E, 0x91, 0xCF, 0x11, 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
unsigned char const chunkTail[12] = {0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
unsigned char const listTail[12] = {0x2F, 0x91, 0xCF, 0x11, 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};

// The array reference accepts only literals of exactly four letters plus the terminator, which is
// not compared. `tail` must point to 12 bytes.
bool isWave64Id(unsigned char const* id, char const (&letters)[5], unsigned char const* tail)
{
    return std::memcmp(id, letters, 4) == 0 && std::memcmp(id + 4, tail, 12) == 0;
}

// Adds without wrapping: the first test guarantees that limit - a cannot underflow in the second.
// With a = LLONG_MAX - 3 and b = 8 the result is LLONG_MAX, which a walk treats as a very distant
// end.
long long clampedSum(unsigned long long a, unsigned long long b)
{
    unsigned long long const limit = static_cast<unsigned long long>(LLONG_MAX);
    return a > limit || b > limit - a ? LLONG_MAX : static_cast<long long>(a + b);
}

// The chunk readers take an int, while Wave64 lengths can be negative or beyond 32 bits: -1
// becomes 0, and 3000000000 becomes 2147483647.
int clampedInt(long long size) { return static_cast<int>(std::clamp<long long>(size, 0, INT_MAX)); }

// `context` must be the WavFileReader pointer that readSamples passes as `this`; the cast back
// from void is valid for that type only. Source and destination use the same channel count, so
// file channels map one to one.
void copyWavFrames(void const* context, int** dest, long long destOffset, void const* source, long long numFrames)
{
    auto const& metadata = static_cast<WavFileReader const*>(context)->GetMetadata();
    auto const channels = static_cast<unsigned int>(metadata.numChannels);
    WavFileReader::copySampleData(static_cast<unsigned int>(metadata.bitsPerSample), metadata.usesFloatingPointData,
                                  dest, destOffset, channels, source, channels, numFrames);
}
} // namespace

StringArray const& WavFileReader::GetListOfPossibleExtensions()
{
    static StringArray const extensions{".wav", ".w64", ".bwf", ".bw64", ".amb", ".uhj"};
    return extensions;
}

bool WavFileReader::CanHandleThisFile(File const& file) { return TryToDetermineFileType(file) == "WAV File"; }

WavFileReader::WavFileReader(File const& file) : AudioFileReader(file)
{
    metadata.usesFloatingPointData = false;
    metadata.formatName = "WAV File";
    readHeader();
    // readHeader leaves quietly on an unknown container, and readFmtChunk marks an unsupported
    // format only by a zero frame size. This check is where such files turn into an exception,
    // before any scratch area is prepared.
    if (!IsValid())
        throw Exception("file " + file.GetFullPathName().Quoted() + " is not a valid WAV file", ZSP_HERE);
    frames.PrepareScratch();
    framesHeldByFile = frames.FramesHeld(metadata.lengthInSamples, inputStream->GetTotalLength());
}

WavFileReader::~WavFileReader() = default;

bool WavFileReader::readSamples(int** destChannels, unsigned long long numSamples, unsigned long long startSampleInFile)
{
    return frames.Read(*inputStream, metadata.lengthInSamples, metadata.numChannels, destChannels, numSamples,
                       startSampleInFile, &copyWavFrames, this);
}

// The destination is typed as int, but with the float flag set its 32-bit slots receive float
// values. Stored 8-bit samples are unsigned, unlike the wider integer sizes, and 64-bit floats are
// narrowed to 32 bits. Sizes such as 12 or 20 bits have no case of their own and take the default.
void WavFileReader::copySampleData(unsigned int bitsPerSample, bool usesFloatingPointData, int** dest,
                                   long long destOffset, unsigned int numDestChannels, void const* source,
                                   unsigned int numSourceChannels, long long numFrames)
{
    using namespace AudioData;
    switch (bitsPerSample)
    {
    case 8:
        ReadHelper<Int32, UInt8, LittleEndian>::read(dest, destOffset, numDestChannels, source, numSourceChannels, numFrames);
        break;
    case 16:
        ReadHelper<Int32, Int16, LittleEndian>::read(dest, destOffset, numDestChannels, source, numSourceChannels, numFrames);
        break;
    case 24:
        ReadHelper<Int32, Int24, LittleEndian>::read(dest, destOffset, numDestChannels, source, numSourceChannels, numFrames);
        break;
    case 32:
        if (usesFloatingPointData)
            ReadHelper<Float32, Float32, LittleEndian>::read(dest, destOffset, numDestChannels, source, numSourceChannels,
                                                             numFrames);
        else
            ReadHelper<Int32, Int32, LittleEndian>::read(dest, destOffset, numDestChannels, source, numSourceChannels,
                                                         numFrames);
        break;
    case 64:
        // Only floating-point data has a 64-bit converter; 64-bit integers make the same call with
        // 0 source channels as the default case.
        if (usesFloatingPointData)
            ReadHelper<Float32, Float64, LittleEndian>::read(dest, destOffset, numDestChannels, source, numSourceChannels,
                                                             numFrames);
        else
            ReadHelper<Int32, Int32, LittleEndian>::read(dest, destOffset, numDestChannels, source, 0, numFrames);
        break;
    default:
        // No converter for this size: zeros, never what the destination held before.
        ReadHelper<Int32, Int32, LittleEndian>::read(dest, destOffset, numDestChannels, source, 0, numFrames);
        break;
    }
}

void WavFileReader::read16bytes(unsigned char* bytes)
{
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<unsigned char>(inputStream->ReadByte());
}

// Identifies the container, finds where the chunk list ends and starts the matching walk. A plain
// return means "not a WAV file" and is left to the constructor to report, while a recognised but
// unusable container throws its own message.
void WavFileReader::readHeader()
{
    FileReader& input = *inputStream;
    metadata.isRF64 = false;
    metadata.isWave64 = false;
    unsigned int const first = static_cast<unsigned int>(ReadLittleEndian(input, 4));
    long long end = 0;
    if (first == FourCC("RIFF"))
    {
        // The stored size does not count the identifier and the size field themselves, hence the
        // 8: a stored 1036 puts the end at 1044.
        end = 8 + static_cast<long long>(ReadLittleEndian(input, 4));
    }
    else if (first == FourCC("RF64"))
    {
        // The 32-bit size is passed over, because RF64 keeps the real sizes in "ds64".
        input.SetPosition(input.GetPosition() + 4);
        metadata.isRF64 = true;
    }
    else if (first == FourCC("riff"))
    {
        // The first four bytes of the 16-byte identifier have already been consumed, so only its
        // tail is checked here.
        unsigned char tail[12];
        for (int i = 0; i < 12; ++i)
        {
            tail[i] = static_cast<unsigned char>(input.ReadByte());
            if (tail[i] != riffTail[i])
                throw Exception("invalid riff chunk for w64", ZSP_HERE);
        }
        unsigned long long const size = ReadLittleEndian(input, 8);
        end = clampedSum(static_cast<unsigned long long>(input.GetPosition()), size);
        unsigned char wave[16];
        read16bytes(wave);
        if (!isWave64Id(wave, "wave", chunkTail))
            throw Exception("invalid wave chunk for w64", ZSP_HERE);
        metadata.isWave64 = true;
        readWave64Walk(end);
        return;
    }
    else if (first == FourCC("BW64"))
    {
        throw Exception("BW64 chunk is not handled", ZSP_HERE);
    }
    else
    {
        return;
    }

    if (static_cast<unsigned int>(ReadLittleEndian(input, 4)) != FourCC("WAVE"))
        return;
    if (metadata.isRF64)
    {
        // "ds64" has to follow "WAVE" directly, as the walk needs its sizes before the first
        // ordinary chunk.
        if (static_cast<unsigned int>(ReadLittleEndian(input, 4)) != FourCC("ds64"))
            return;
        unsigned long long const size = ReadLittleEndian(input, 4);
        // The fixed part is three 64-bit values and a 32-bit table length, 3 × 8 + 4 = 28 bytes.
        // Just the first two values are used.
        if (size < 28)
            return;
        long long const payload = input.GetPosition();
        end = clampedSum(8, ReadLittleEndian(input, 8));
        // A size that does not fit a signed count holds no readable data.
        dataLength = std::max(0LL, static_cast<long long>(ReadLittleEndian(input, 8)));
        // Skips the rest of the chunk, including a table if there is one, and the pad byte after
        // an odd size: 29 advances by 30.
        input.SetPosition(payload + static_cast<long long>(size + (size & 1)));
    }
    readRiffWalk(end);
}

// For RF64 the 32-bit chunk size is ignored and the length from "ds64" stays in force. A partial
// last frame is dropped: 1003 bytes at 4 bytes a frame give 250 samples. If no valid "fmt " chunk
// came first, the frame size is not positive and the length is 0.
void WavFileReader::noteDataChunk(long long payloadStart, long long size)
{
    if (!metadata.isRF64)
        dataLength = std::max(0LL, size);
    frames.dataChunkStart = payloadStart;
    metadata.lengthInSamples = frames.bytesPerFrame > 0 ? dataLength / frames.bytesPerFrame : 0;
}

void WavFileReader::readRiffWalk(long long end)
{
    FileReader& input = *inputStream;
    while (input.GetPosition() < end && !input.IsExhausted())
    {
        unsigned int const id = static_cast<unsigned int>(ReadLittleEndian(input, 4));
        long long const size = static_cast<long long>(ReadLittleEndian(input, 4));
        long long const p = input.GetPosition();
        // The next position is fixed before the payload is read, so a chunk reader may consume too
        // little or too much without upsetting the walk. Chunks start at even offsets: a size of 5
        // advances by 6.
        long long const next = p + size + (size & 1);
        // The chunk names with an empty branch are listed so that a zero size does not end the
        // walk for them. Any other unknown chunk is skipped by its size, and one of size zero
        // stops the loop.
        if (id == FourCC("fmt "))
            readFmtChunk(size);
        else if (id == FourCC("data"))
            noteDataChunk(p, size);
        else if (id == FourCC("axml"))
            readAxmlChunk(size);
        else if (id == FourCC("chna"))
            readChnaChunk(size);
        else if (id == FourCC("bext"))
            readBextChunk(size);
        else if (id == FourCC("cue ") || id == FourCC("LIST") || id == FourCC("INST") || id == FourCC("inst")
                 || id == FourCC("acid") || id == FourCC("smpl"))
            ;
        else if (size == 0)
            break;
        input.SetPosition(next);
    }
}

void WavFileReader::readWave64Walk(long long end)
{
    FileReader& input = *inputStream;
    while (input.GetPosition() < end && !input.IsExhausted())
    {
        long long const chunkStart = input.GetPosition();
        unsigned char id[16];
        read16bytes(id);
        // Sizes of 2^63 and above, or below the 24 header bytes, give a negative payload.
        unsigned long long const size = ReadLittleEndian(input, 8);
        // Wave64 sizes include the 16-byte identifier and the 8-byte size field: a stored 43 means
        // a payload of 19 bytes.
        long long const length = size > static_cast<unsigned long long>(LLONG_MAX) ? -1 : static_cast<long long>(size) - 24;
        long long const p = input.GetPosition();
        // Payloads are padded to multiples of 8, so 19 becomes 24. The comparisons here and in the
        // next line come before the additions, because signed overflow is undefined.
        long long const rounded = length > LLONG_MAX - 7 ? LLONG_MAX : (length + 7) & ~7LL;
        long long const next = rounded > LLONG_MAX - p ? LLONG_MAX : p + rounded;
        // "junk", "fact" and "list" are named so that an empty one does not end the walk, as an
        // empty unknown chunk does.
        if (isWave64Id(id, "fmt ", chunkTail))
            readFmtChunk(length);
        else if (isWave64Id(id, "data", chunkTail))
            noteDataChunk(p, length);
        else if (isWave64Id(id, "bext", chunkTail))
            readBextChunk(length);
        else if (isWave64Id(id, "junk", chunkTail) || isWave64Id(id, "fact", chunkTail)
                 || isWave64Id(id, "list", listTail))
            ;
        else if (rounded == 0)
            break;
        // A walk that would return to this chunk or move back would never end.
        if (next <= chunkStart)
            break;
        input.SetPosition(next);
    }
}

void WavFileReader::readFmtChunk(long long size)
{
    FileReader& input = *inputStream;
    unsigned int const formatTag = static_cast<unsigned int>(ReadLittleEndian(input, 2));
    metadata.numChannels = static_cast<short>(ReadLittleEndian(input, 2));
    unsigned int const rate = static_cast<unsigned int>(ReadLittleEndian(input, 4));
    metadata.samplerate = rate;
    unsigned int const byteRate = static_cast<unsigned int>(ReadLittleEndian(input, 4));
    ReadLittleEndian(input, 2); // block alignment
    metadata.bitsPerSample = static_cast<short>(ReadLittleEndian(input, 2));

    if (static_cast<unsigned short>(metadata.bitsPerSample) < 65)
    {
        frames.bytesPerFrame = (metadata.bitsPerSample * metadata.numChannels) >> 3;
    }
    else if (rate != 0 && metadata.numChannels != 0)
    {
        unsigned int const perFrame = byteRate / rate;
        // A frame size that does not fit the signed field leaves the file without frames.
        frames.bytesPerFrame = perFrame > INT_MAX ? 0 : static_cast<int>(perFrame);
        metadata.bitsPerSample = static_cast<int>(static_cast<unsigned int>(frames.bytesPerFrame) * 8u
                                                  / static_cast<unsigned int>(metadata.numChannels));
    }

    if (formatTag == 1)
        return;
    if (formatTag == 3)
    {
        metadata.usesFloatingPointData = true;
        return;
    }
    if (formatTag == 0xFFFE)
    {
        if (size > 39)
        {
            ReadLittleEndian(input, 4); // extension size, valid bits
            ReadLittleEndian(input, 4); // channel mask
            unsigned char subFormat[16];
            read16bytes(subFormat);
            if (std::memcmp(subFormat, IEEEFloatFormat, 16) == 0)
                metadata.usesFloatingPointData = true;
            else if (std::memcmp(subFormat, pcmFormat, 16) != 0 && std::memcmp(subFormat, ambisonicFormat, 16) != 0)
                frames.bytesPerFrame = 0;
            isAmbisonic = std::memcmp(subFormat, ambisonicFormat, 16) == 0;
        }
        else
        {
            frames.bytesPerFrame = 0;
        }
        return;
    }
    frames.bytesPerFrame = 0;
}

void WavFileReader::readAxmlChunk(long long size)
{
    FileReader& input = *inputStream;
    long long const wanted = std::clamp<long long>(size, 0, input.GetTotalLength() - input.GetPosition());
    std::string text(static_cast<size_t>(std::max(0LL, wanted)), '\0');
    long long const got = input.Read(text.data(), static_cast<long long>(text.size()));
    text.resize(static_cast<size_t>(std::max(0LL, got)));
    axmlText = String(std::move(text));
}

void WavFileReader::readChnaChunk(long long size) { chnaChunk = ChnaChunk::CreateFrom(*inputStream, clampedInt(size)); }

void WavFileReader::readBextChunk(long long size)
{
    bwavValues = BWAVChunk::CreateFrom(*inputStream, clampedInt(size)).GetAll();
    metadata.hasBwavMetadata = !bwavValues.IsEmpty();
}

} // namespace zsp
