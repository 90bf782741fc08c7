// The only translation unit that sees JUCE's MP3 decoder. The decoder's source also declares
// JUCE's reader and format classes around it; the small declarations below stand in for the
// audio-format framework, which is not part of this library. Only MP3Decoder::MP3Stream is used.
#include "audiofiles/ZspMP3Decoder.h"

#include "memory/ZspInputStream.h"

#include <juce_core/juce_core.h>

namespace juce
{
// Stays incomplete: it is named here as the pointer type that createWriterFor returns, which needs
// no definition.
class AudioFormatWriter;

// Owns the stream it is given: the destructor deletes input, so the pointer must come from new and
// have no other owner.
class AudioFormatReader
{
public:
    AudioFormatReader(InputStream* in, String const& name) : input(in), formatName(name) {}
    virtual ~AudioFormatReader() { delete input; }
    virtual bool readSamples(int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                             int64 startSampleInFile, int numSamples) = 0;

    double sampleRate = 0;
    unsigned int bitsPerSample = 0;
    int64 lengthInSamples = 0;
    unsigned int numChannels = 0;
    bool usesFloatingPointData = false;
    InputStream* input;
    String formatName;
};

class AudioFormat
{
public:
    virtual ~AudioFormat() = default;

protected:
    // Takes the two values a derived format passes up and keeps neither.
    AudioFormat(String, StringRef) {}
};

// Declared here, but defined by the JUCE source included below, so the signatures have to match
// that source or the file no longer compiles.
class MP3AudioFormat : public AudioFormat
{
public:
    MP3AudioFormat();
    ~MP3AudioFormat() override;
    Array<int> getPossibleSampleRates();
    Array<int> getPossibleBitDepths();
    bool canDoStereo();
    bool canDoMono();
    bool isCompressed();
    StringArray getQualityOptions();
    AudioFormatReader* createReaderFor(InputStream*, bool deleteStreamIfOpeningFails);
    AudioFormatWriter* createWriterFor(OutputStream*, double, unsigned int, int, StringPairArray const&, int);
};
} // namespace juce

#undef JUCE_USE_MP3AUDIOFORMAT
// The codec source is compiled only where this macro is 1, so it has to be set before the include;
// the #undef drops any earlier value first.
#define JUCE_USE_MP3AUDIOFORMAT 1
#include <juce_audio_formats/codecs/juce_MP3AudioFormat.cpp>

namespace zsp
{

namespace
{
// A JUCE stream over the library's stream.
class JuceInput final : public juce::InputStream
{
public:
    // Holds a reference and no ownership: the input has to outlive this object.
    explicit JuceInput(zsp::InputStream& input) : source(input) {}
    juce::int64 getTotalLength() override { return source.GetTotalLength(); }
    bool isExhausted() override { return source.IsExhausted(); }
    int read(void* destination, int maxBytes) override
    {
        // A zero or negative count returns 0 without touching the source, so no negative size
        // reaches Read.
        return maxBytes <= 0 ? 0 : static_cast<int>(source.Read(destination, maxBytes));
    }
    juce::int64 getPosition() override { return source.GetPosition(); }
    bool setPosition(juce::int64 position) override { return source.SetPosition(position); }

private:
    zsp::InputStream& source;
};
} // namespace

// The order of the members matters: stream is built on juceInput, so juceInput is declared first,
// which makes it constructed before stream and destroyed after it.
struct MP3Decoder::Impl
{
    explicit Impl(zsp::InputStream& input) : juceInput(input), stream(juceInput) {}
    JuceInput juceInput;
    juce::MP3Decoder::MP3Stream stream;
};

MP3Decoder::MP3Decoder(zsp::InputStream& input) : impl(std::make_unique<Impl>(input)) {}
// Defaulted here rather than in the header, because deleting Impl needs its full definition.
MP3Decoder::~MP3Decoder() = default;

int MP3Decoder::DecodeNextBlock(float* out0, float* out1, int& done) { return impl->stream.decodeNextBlock(out0, out1, done); }
bool MP3Decoder::Seek(int frameIndex) { return impl->stream.seek(frameIndex); }
int MP3Decoder::GetCurrentFrameIndex() const { return impl->stream.currentFrameIndex; }
int MP3Decoder::GetNumFramesFromVbrHeader() const { return impl->stream.numFrames; }
int MP3Decoder::GetFrameNumChannels() const { return impl->stream.frame.numChannels; }
int MP3Decoder::GetFrameSize() const { return impl->stream.frame.frameSize; }
int MP3Decoder::GetFrameRate() const { return impl->stream.frame.getFrequency(); }
// The byte-level calls from here on go to the stream inside the MP3Stream, the one the decoder
// itself reads, so moving or reading here also moves the place where decoding continues. The const
// methods may call JUCE's non-const ones because impl is a pointer.
long long MP3Decoder::GetPosition() const { return impl->stream.stream.getPosition(); }
bool MP3Decoder::SetPosition(long long position) { return impl->stream.stream.setPosition(position); }
long long MP3Decoder::GetTotalLength() const { return impl->stream.stream.getTotalLength(); }
bool MP3Decoder::IsExhausted() const { return impl->stream.stream.isExhausted(); }
int MP3Decoder::Read(void* destination, int numBytes) { return impl->stream.stream.read(destination, numBytes); }
// JUCE's skip returns nothing, so the result is true whatever happened; the position tells how far
// the skip went.
bool MP3Decoder::SkipNextBytes(long long numBytes)
{
    impl->stream.stream.skipNextBytes(numBytes);
    return true;
}

} // namespace zsp
