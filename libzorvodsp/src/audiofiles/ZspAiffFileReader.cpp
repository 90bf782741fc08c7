/*
 * Walks the chunks of an AIFF or AIFF-C file once, while the reader is built, and notes the
 * format, the length and the place of the samples. readHeader returns no status: it fills
 * metadata, frames and littleEndian, stops early on input it cannot use, and leaves the verdict to
 * IsValid in the constructor. Later reads go through frames, which receives copyAiffFrames as a
 * callback with the reader as its context. The callback chooses the byte order and copySampleData
 * the converter for the sample size.
 */
#include "audiofiles/ZspAiffFileReader.h"

#include "common/ZspExceptions.h"

#include <algorithm>
#include <cstring>

namespace zsp
{

namespace
{
using AudioFileBytes::ReadBigEndian;

// Compares four bytes without the terminator of the literal, so id must point to at least four
// bytes.
bool sameLetters(unsigned char const* id, char const (&letters)[5]) { return std::memcmp(id, letters, 4) == 0; }

// Callback for frames.Read. The context must be the AiffFileReader pointer that readSamples
// passes, since it is cast back from void without a check. The same channel count serves source
// and destination, so every destination channel has stored samples behind it.
void copyAiffFrames(void const* context, int** dest, long long destOffset, void const* source, long long numFrames)
{
    auto const* const reader = static_cast<AiffFileReader const*>(context);
    auto const& metadata = reader->GetMetadata();
    auto const channels = static_cast<unsigned int>(metadata.numChannels);
    auto const bits = static_cast<unsigned int>(metadata.bitsPerSample);
    if (reader->IsLittleEndian())
        AiffFileReader::copySampleData<AudioData::LittleEndian>(bits, metadata.usesFloatingPointData, dest, destOffset,
                                                                channels, source, channels, numFrames);
    else
        AiffFileReader::copySampleData<AudioData::BigEndian>(bits, metadata.usesFloatingPointData, dest, destOffset,
                                                             channels, source, channels, numFrames);
}
} // namespace

StringArray const& AiffFileReader::GetListOfPossibleExtensions()
{
    static StringArray const extensions{".aiff", ".aif"};
    return extensions;
}

// Null means that the file is of another type. A file recognised as AIFF whose header turns out to
// be unusable still throws, from the constructor.
std::unique_ptr<AudioFileReader> AiffFileReader::CreateReaderFor(File const& file)
{
    if (TryToDetermineFileType(file) != "AIFF File")
        return nullptr;
    return std::make_unique<AiffFileReader>(file);
}

AiffFileReader::AiffFileReader(File const& file) : AudioFileReader(file)
{
    metadata.usesFloatingPointData = false;
    metadata.formatName = "AIFF File";
    readHeader();
    // Checked before the scratch area is prepared, so that a header with, say, a negative channel
    // count is refused before its numbers size anything.
    if (!IsValid())
        throw Exception("file " + file.GetFullPathName().Quoted() + " is not a valid AIFF file", ZSP_HERE);
    frames.PrepareScratch();
    framesHeldByFile = frames.FramesHeld(metadata.lengthInSamples, inputStream->GetTotalLength());
}

AiffFileReader::~AiffFileReader() = default;

bool AiffFileReader::readSamples(int** destChannels, unsigned long long numSamples, unsigned long long startSampleInFile)
{
    return frames.Read(*inputStream, metadata.lengthInSamples, metadata.numChannels, destChannels, numSamples,
                       startSampleInFile, &copyAiffFrames, this);
}

// The destination words are int whatever the source: integers arrive left-justified, 32-bit floats
// as their bit pattern. The float flag matters for 32-bit samples alone.
template <typename ByteOrder>
void AiffFileReader::copySampleData(unsigned int bitsPerSample, bool usesFloatingPointData, int** dest,
                                    long long destOffset, unsigned int numDestChannels, void const* source,
                                    unsigned int numSourceChannels, long long numFrames)
{
    using namespace AudioData;
    switch (bitsPerSample)
    {
    // AIFF stores 8-bit samples signed, hence Int8 and not UInt8: byte 0x80 becomes -2^31, which
    // is -1.0 at full scale.
    case 8:
        ReadHelper<Int32, Int8, ByteOrder>::read(dest, destOffset, numDestChannels, source, numSourceChannels, numFrames);
        break;
    case 16:
        ReadHelper<Int32, Int16, ByteOrder>::read(dest, destOffset, numDestChannels, source, numSourceChannels, numFrames);
        break;
    case 24:
        ReadHelper<Int32, Int24, ByteOrder>::read(dest, destOffset, numDestChannels, source, numSourceChannels, numFrames);
        break;
    case 32:
        if (usesFloatingPointData)
            ReadHelper<Float32, Float32, ByteOrder>::read(dest, destOffset, numDestChannels, source, numSourceChannels,
                                                          numFrames);
        else
            ReadHelper<Int32, Int32, ByteOrder>::read(dest, destOffset, numDestChannels, source, numSourceChannels,
                                                      numFrames);
        break;
    // With 0 source channels the helper treats each destination channel as having no source, so it
    // clears them and does not read the source. A 12-bit file ends up here.
    default:
        // No converter for this size: zeros, never what the destination held before.
        ReadHelper<Int32, Int32, LittleEndian>::read(dest, destOffset, numDestChannels, source, 0, numFrames);
        break;
    }
}

// The template is defined in this file, so other files can link only against the two byte orders
// instantiated here.
template void AiffFileReader::copySampleData<AudioData::LittleEndian>(unsigned int, bool, int**, long long, unsigned int,
                                                                      void const*, unsigned int, long long);
template void AiffFileReader::copySampleData<AudioData::BigEndian>(unsigned int, bool, int**, long long, unsigned int,
                                                                   void const*, unsigned int, long long);

void AiffFileReader::readHeader()
{
    FileReader& input = *inputStream;
    unsigned char id[4] = {};
    input.Read(id, 4);
    if (!sameLetters(id, "FORM"))
        return;
    // The size in the form header does not count the 8 bytes of the id and the size itself.
    long long const end = 8 + static_cast<long long>(ReadBigEndian(input, 4));
    unsigned char type[4] = {};
    input.Read(type, 4);
    if (!sameLetters(type, "AIFF") && !sameLetters(type, "AIFC"))
        return;
    if (input.GetPosition() >= end)
        return;

    bool versionSeen = false, dataSeen = false, typeSeen = false;
    while (input.GetPosition() < end)
    {
        // Cleared first, so that a short read at the end of the file cannot leave the previous
        // chunk's id in place and match it again.
        std::memset(id, 0, 4);
        input.Read(id, 4);
        unsigned long long const length = ReadBigEndian(input, 4);
        long long const p = input.GetPosition();
        long long chunkEnd = p + static_cast<long long>(length);

        if (sameLetters(id, "SSND"))
        {
            int const offset = static_cast<int>(static_cast<unsigned int>(ReadBigEndian(input, 4)));
            // The chunk starts with two 4-byte fields, offset and block size. The second is not
            // read, but the 8 covers both.
            frames.dataChunkStart = p + 8 + offset;
            // The smaller of the two lengths wins. If this chunk comes before "COMM", the frame
            // size is not known yet and the length is 0 until "COMM" sets it.
            metadata.lengthInSamples = frames.bytesPerFrame > 0
                                         ? std::min<long long>(metadata.lengthInSamples,
                                                               static_cast<unsigned int>(length)
                                                                   / static_cast<unsigned int>(frames.bytesPerFrame))
                                         : 0;
            dataSeen = true;
        }
        else if (sameLetters(id, "COMM"))
        {
            // Read as a signed 16-bit number: 0xFFFF becomes -1, which makes the frame size below
            // negative and the length taken from "SSND" 0.
            metadata.numChannels = static_cast<short>(ReadBigEndian(input, 2));
            metadata.lengthInSamples = static_cast<int>(static_cast<unsigned int>(ReadBigEndian(input, 4)));
            metadata.bitsPerSample = static_cast<short>(ReadBigEndian(input, 2));
            // Bits to bytes: 16 bits × 2 channels = 32, and 32 >> 3 = 4 bytes per frame.
            frames.bytesPerFrame = (metadata.bitsPerSample * metadata.numChannels) >> 3;
            unsigned char rate[10] = {};
            input.Read(rate, 10);
            // An 80-bit extended rate: whole rates from 2 Hz to about 1e9 Hz are accepted.
            if (rate[0] != 0x40 || rate[1] > 0x1C)
                break;
            unsigned int const mantissa = static_cast<unsigned int>(rate[2]) << 24 | static_cast<unsigned int>(rate[3]) << 16
                                        | static_cast<unsigned int>(rate[4]) << 8 | rate[5];
            int const exponent = rate[0] << 8 | rate[1];
            // The exponents let through, 0x4000 to 0x401C, give shifts from 30 down to 2, all
            // valid for 32 bits. For 44100 Hz the exponent is 0x400E and the mantissa 0xAC440000;
            // shifted by 16 that is 0xAC44 = 44100. Fraction bits are shifted out.
            metadata.samplerate = mantissa >> (0x401E - exponent);
            // The fields read so far take 2 + 4 + 2 + 10 = 18 bytes; a longer chunk also names a
            // compression.
            if (length > 18)
            {
                unsigned char compression[4] = {};
                input.Read(compression, 4);
                if (sameLetters(compression, "NONE") || sameLetters(compression, "twos"))
                    ;
                else if (sameLetters(compression, "sowt"))
                    littleEndian = true;
                else if (sameLetters(compression, "fl32") || sameLetters(compression, "FL32"))
                    metadata.usesFloatingPointData = true;
                else
                {
                    // A rate of 0 makes the constructor refuse the file; the break leaves the
                    // whole walk, not just this chunk.
                    metadata.samplerate = 0;
                    break;
                }
            }
            typeSeen = true;
        }
        else if (sameLetters(id, "FVER"))
        {
            unsigned long long const version = ReadBigEndian(input, 4);
            versionSeen = true;
            if (version != 0xA2805140 && version != 0)
                break;
        }
        else
        {
            // A chunk of another kind ends the walk once all three are seen. Plain AIFF normally
            // has no "FVER", so there the walk goes on and still finds a later "MARK".
            if ((versionSeen && dataSeen && typeSeen) || input.IsExhausted())
                break;
            if (sameLetters(id, "MARK"))
                readMarkers();
        }
        // Chunks are padded to an even position. The jump starts from the stated length, not from
        // the bytes consumed, so fields left unread above do no harm.
        if (chunkEnd & 1)
            ++chunkEnd;
        input.SetPosition(chunkEnd);
        if (input.IsExhausted() && input.GetPosition() < end)
            break; // the form claims more than the file holds
    }
}

void AiffFileReader::readMarkers()
{
    FileReader& input = *inputStream;
    unsigned int const count = static_cast<unsigned int>(ReadBigEndian(input, 2));
    // The count comes from the file, so the end of the input also ends the loop.
    for (unsigned int m = 0; m < count && !input.IsExhausted(); ++m)
    {
        AudioFilesMetadata::Marker marker;
        marker.identifier = static_cast<short>(ReadBigEndian(input, 2));
        marker.position = static_cast<int>(static_cast<unsigned int>(ReadBigEndian(input, 4)));
        unsigned int const n = static_cast<unsigned char>(input.ReadByte());
        std::string name(n, '\0');
        long long const got = input.Read(name.data(), n);
        // A name cut off by the end of the file keeps the bytes that were read; a negative result
        // gives an empty name.
        name.resize(static_cast<size_t>(std::max(0LL, got)));
        if (n % 2 == 0)
            input.ReadByte(); // the length byte and the name together are even
        marker.name = String(std::move(name));
        metadata.AddMarker(marker);
    }
}

} // namespace zsp
