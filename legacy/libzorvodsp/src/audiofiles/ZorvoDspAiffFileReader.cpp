/*
 * Reads AIFF and AIFC sound files: the constructor parses the header once, and later reads use the
 * layout it found. The header pass walks the chunks, collects the format and the position of the
 * sound data, and accepts the file only if the two fit together and lie within it. Reading then
 * hands a small layout record and a conversion callback to the shared frame reader, which needs
 * the frame size and data start set by the header pass.
 */
#include "audiofiles/ZorvoDspAiffFileReader.h"

#include "audiofiles/ZspAiffFileReader.h"
#include "math/ZorvoDspExceptions.h"

namespace legacy {
namespace zorvodsp {

namespace {
// Packs four letters into the big-endian word that the chunk reads return, so "FORM" becomes
// 0x464F524D. The array of 5 counts the terminating zero, and the casts through uint8_t keep a
// negative char from spreading its sign over the other bytes.
constexpr std::uint32_t aiffCode(const char (&letters)[5]) {
    return std::uint32_t(std::uint8_t(letters[0])) << 24 | std::uint32_t(std::uint8_t(letters[1])) << 16 |
           std::uint32_t(std::uint8_t(letters[2])) << 8 | std::uint32_t(std::uint8_t(letters[3]));
}

// Carries the sample format through the untyped context pointer of the conversion callback.
struct AiffLayout {
    std::uint32_t bits;
    std::uint32_t channels;
    bool isFloat;
    bool little;
};

// The sample conversion is the newer library's (same left-justified words).
void convertAiffFrames(const void* context, int** dest, std::uint64_t destOffset, const void* source,
                       std::uint64_t numFrames) {
    const auto& layout = *static_cast<const AiffLayout*>(context);
    // Byte order is a template argument of the copy routine, so the run-time flag has to choose
    // between two instantiations.
    if (layout.little)
        zsp::AiffFileReader::copySampleData<zsp::AudioData::LittleEndian>(
            layout.bits, layout.isFloat, dest, (long long)destOffset, layout.channels, source, layout.channels,
            (long long)numFrames);
    else
        zsp::AiffFileReader::copySampleData<zsp::AudioData::BigEndian>(
            layout.bits, layout.isFloat, dest, (long long)destOffset, layout.channels, source, layout.channels,
            (long long)numFrames);
}
}  // namespace

// Another file type gives null, but a file recognised as AIFF whose header is refused still throws
// from the constructor.
std::unique_ptr<AudioFileReader> AiffFileReader::CreateReaderFor(const String& path) {
    if (TryToDetermineFileType(path) != "AIFF File") return nullptr;
    return std::make_unique<AiffFileReader>(path);
}

AiffFileReader::AiffFileReader(const String& path) : AudioFileReader(path) {
    if (!readHeader() || !IsValid())
        throw Exception(String("file ") + path + " is not a valid AIFF file", __FILE__, __LINE__, true, false);
}

AiffFileReader::~AiffFileReader() = default;

// Parses the header; false when a field is not one the reader can use safely (channel count,
// sample format, data outside the file).
bool AiffFileReader::readHeader() {
    FileReader& in = *input;
    if (in.ReadUInt32BigEndian() != aiffCode("FORM")) return false;
    const std::uint32_t formSize = in.ReadUInt32BigEndian();
    // The form size counts from just after its own field, so the end is taken before the form type
    // is read.
    const std::uint64_t end = in.GetPosition() + formSize;
    const std::uint32_t formType = in.ReadUInt32BigEndian();
    if (formType != aiffCode("AIFF") && formType != aiffCode("AIFC")) return false;

    std::int64_t channels = 0, bits = 0, frameCount = 0;
    std::uint64_t ssndBytes = 0;
    bool seenVersion = false, seenComm = false, seenSound = false;
    while (in.GetPosition() < end && !in.IsExhausted()) {
        const std::uint32_t code = in.ReadUInt32BigEndian();
        const std::uint32_t size = in.ReadUInt32BigEndian();
        const std::uint64_t chunkEnd = in.GetPosition() + size;
        if (code == aiffCode("FVER")) {
            const std::uint32_t version = in.ReadUInt32BigEndian();
            // Any other version value ends the scan; the file is then accepted only if the common
            // and sound chunks came earlier.
            if (version != 0 && version != 0xA2805140u) break;
            seenVersion = true;
        } else if (code == aiffCode("COMM")) {
            seenComm = true;
            channels = std::int16_t(in.ReadUInt16BigEndian());
            frameCount = std::int32_t(in.ReadUInt32BigEndian());
            bits = std::int16_t(in.ReadUInt16BigEndian());
            unsigned char rate[10] = {};
            if (in.Read(rate, 10) < 10) return false;
            // Only rates from 2 up to below 2^30, as integers.
            if (rate[0] != 0x40 || rate[1] > 0x1C) return false;
            // The rate is an 80-bit extended float, of which only the top 32 mantissa bits are
            // used. For 44100 the exponent is 0x400E and the mantissa 0xAC440000; shifting right
            // by 0x401E - 0x400E = 16 leaves 0xAC44 = 44100. The range check above keeps the shift
            // between 2 and 30, and any fraction is dropped.
            const std::uint32_t mantissa = std::uint32_t(rate[2]) << 24 | std::uint32_t(rate[3]) << 16 |
                                           std::uint32_t(rate[4]) << 8 | rate[5];
            const std::uint32_t exponent = std::uint32_t(rate[0]) << 8 | rate[1];
            sampleRate = double(mantissa >> (0x401E - exponent));
            littleEndian_ = false;
            // The plain common chunk takes 18 bytes (2 + 4 + 2 + 10); a longer one goes on with a
            // compression code. Without a code the samples are big-endian integers.
            if (size > 18) {
                const std::uint32_t compression = in.ReadUInt32BigEndian();
                if (compression == aiffCode("sowt"))
                    littleEndian_ = true;
                else if (compression == aiffCode("fl32") || compression == aiffCode("FL32"))
                    usesFloatingPointData = true;
                else if (compression != aiffCode("NONE") && compression != aiffCode("twos")) {
                    sampleRate = 0.0;
                    return false;
                }
            }
        } else if (code == aiffCode("SSND")) {
            seenSound = true;
            const std::int32_t offset = std::int32_t(in.ReadUInt32BigEndian());
            // The 4 skips the block-size field that follows the offset; the samples start after
            // that and after the offset itself.
            const std::int64_t start = std::int64_t(in.GetPosition()) + 4 + offset;
            if (offset < 0 || size < 8 || std::uint64_t(offset) > size - 8) return false;
            frames_.dataChunkStart = std::uint64_t(start);
            // The chunk size includes the two 4-byte fields: size 108 with offset 0 leaves 100
            // bytes of samples.
            ssndBytes = size - 8 - std::uint64_t(offset);
        } else if ((seenVersion && seenComm && seenSound) || chunkEnd < in.GetPosition()) {
            break;
        }
        // Chunks are padded to an even length that their size does not count, so an end at 101
        // moves on to 102. Seeking from the chunk's start also skips whatever a branch left
        // unread.
        in.SetPosition(std::int64_t(chunkEnd + (chunkEnd & 1)));
    }
    if (!seenComm || !seenSound) return false;
    // Fewer than 8 bits or zero channels give 0 here, which must be refused before the division
    // below.
    const std::int64_t frameBytes = channels * (bits / 8);
    if (frameBytes <= 0) return false;
    // The sound chunk may not hold all the frames the common chunk announces: the smaller wins.
    const std::uint64_t held = ssndBytes / std::uint64_t(frameBytes);
    // With 4-byte frames, 1000 bytes hold 250 frames, so an announced 300 becomes 250. A negative
    // count is read as an empty file.
    lengthInSamples = frameCount < 0 ? 0 : std::int64_t(std::min<std::uint64_t>(std::uint64_t(frameCount), held));
    if (!IsReadableLayout(channels, bits, usesFloatingPointData, frameBytes, frames_.dataChunkStart,
                          std::uint64_t(lengthInSamples) * std::uint64_t(frameBytes), in.GetSize()))
        return false;
    numChannels = std::uint32_t(channels);
    bitsPerSample = std::uint32_t(bits);
    frames_.Prepare(std::uint32_t(frameBytes), frames_.dataChunkStart);
    return true;
}

bool AiffFileReader::ReadSamples(int** destChannels, std::uint64_t numSamples, std::uint64_t startSampleInFile) {
    // The layout lives on the stack, which is enough because it is passed only for the duration of
    // this Read call.
    const AiffLayout layout{bitsPerSample, numChannels, usesFloatingPointData, littleEndian_};
    frames_.Read(*input, lengthInSamples, numChannels, destChannels, numSamples, startSampleInFile,
                 convertAiffFrames, &layout);
    return true;
}

}  // namespace zorvodsp
}  // namespace legacy
