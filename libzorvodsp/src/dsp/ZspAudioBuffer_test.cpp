#include "dsp/ZspAudioBuffer.h"
#include "common/ZspConsoleLogCapture.h"
#include "common/ZspExceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using zsp::AudioBuffer;
using zsp::AudioBufferReference;

namespace
{

// Channel c, sample k holds 10·c + k + 1, so every sample is non-zero and traceable.
template <typename T>
void FillTraceable(zsp::AudioBufferBase<T>& buffer)
{
    for (unsigned int c = 0; c < buffer.GetNumChannels(); ++c)
        for (unsigned long k = 0; k < buffer.GetNumSamples(); ++k)
            buffer.GetChannel(c)[k] = static_cast<T>(10 * c + k + 1);
}

template <typename T>
std::vector<T> Channel(zsp::AudioBufferBase<T> const& buffer, unsigned int c)
{
    T const* p = buffer.GetChannel(c);
    return std::vector<T>(p, p + buffer.GetNumSamples());
}

template <typename T>
void ExpectChannelsInBlock(AudioBuffer<T> const& buffer)
{
    for (unsigned int c = 0; c < buffer.GetNumChannels(); ++c)
        EXPECT_EQ(buffer.GetChannel(c), buffer.GetData() + c * buffer.GetNumSamples()) << "channel " << c;
}

} // namespace

TEST(AudioBuffer, NewBuffersAreSilentAndContiguous)
{
    AudioBuffer<float> const buffer(3, 5);
    EXPECT_EQ(buffer.GetNumChannels(), 3u);
    EXPECT_EQ(buffer.GetNumSamples(), 5u);
    EXPECT_TRUE(buffer.IsMemoryOwned());
    EXPECT_TRUE(buffer.AreChannelsContiguous());
    ExpectChannelsInBlock(buffer);
    for (unsigned int c = 0; c < 3; ++c)
        EXPECT_EQ(Channel(buffer, c), std::vector<float>(5, 0.0f));

    AudioBuffer<float> empty;
    EXPECT_EQ(empty.GetNumChannels(), 0u);
    EXPECT_EQ(empty.GetNumSamples(), 0u);
    EXPECT_EQ(empty.GetAllocatedSizeInMB(), 0.0);

    // Two channels of nothing: null entries, an empty block, Zero does nothing.
    AudioBuffer<float> noSamples(2, 0);
    EXPECT_EQ(noSamples.GetChannel(0), nullptr);
    EXPECT_EQ(noSamples.GetChannel(1), nullptr);
    noSamples.Zero();
    EXPECT_EQ(noSamples.GetAllocatedSizeInMB(), 0.0);
}

TEST(AudioBuffer, ResizeKeepsTheFlatBlockAndResizeAndKeepContentKeepsChannels)
{
    AudioBuffer<float> flat(2, 4);
    FillTraceable(flat); // {1 2 3 4} {11 12 13 14}
    flat.Resize(2, 2);
    ExpectChannelsInBlock(flat);
    EXPECT_EQ(Channel(flat, 0), (std::vector<float>{1, 2}));
    EXPECT_EQ(Channel(flat, 1), (std::vector<float>{3, 4})); // old channel 0's tail

    AudioBuffer<float> kept(2, 4);
    FillTraceable(kept);
    kept.ResizeAndKeepContent(2, 2);
    ExpectChannelsInBlock(kept);
    EXPECT_EQ(Channel(kept, 0), (std::vector<float>{1, 2}));
    EXPECT_EQ(Channel(kept, 1), (std::vector<float>{11, 12}));

    kept.ResizeAndKeepContent(3, 3); // grow both ways: new channel and new samples silent
    EXPECT_EQ(Channel(kept, 0), (std::vector<float>{1, 2, 0}));
    EXPECT_EQ(Channel(kept, 1), (std::vector<float>{11, 12, 0}));
    EXPECT_EQ(Channel(kept, 2), (std::vector<float>{0, 0, 0}));

    FillTraceable(kept);
    kept.ResizeAndKeepContent(2, 3); // drops channel 2
    EXPECT_EQ(kept.GetNumChannels(), 2u);
    EXPECT_EQ(Channel(kept, 0), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(Channel(kept, 1), (std::vector<float>{11, 12, 13}));

    // Growth of the flat block appends silence at the end of the block.
    AudioBuffer<double> grown(1, 2);
    FillTraceable(grown);
    grown.Resize(2, 2);
    EXPECT_EQ(Channel(grown, 0), (std::vector<double>{1, 2}));
    EXPECT_EQ(Channel(grown, 1), (std::vector<double>{0, 0}));
}

TEST(AudioBuffer, UnchangedCountsDoNothingAndCapacityIsReported)
{
    AudioBuffer<float> buffer(2, 131072); // 1 MiB of floats
    EXPECT_DOUBLE_EQ(buffer.GetAllocatedSizeInMB(), 1.0);
    float* const data = buffer.GetData();
    FillTraceable(buffer);
    buffer.Resize(2, 131072);
    buffer.SetNumChannels(2);
    buffer.SetNumSamples(131072);
    EXPECT_EQ(buffer.GetData(), data);
    EXPECT_EQ(buffer.GetChannel(1)[0], 11.0f); // not cleared

    buffer.Resize(1, 16);
    EXPECT_DOUBLE_EQ(buffer.GetAllocatedSizeInMB(), 1.0); // a shrunk buffer keeps its reservation
    buffer.Resize(0, 16);
    EXPECT_EQ(buffer.GetNumChannels(), 0u);
}

TEST(AudioBuffer, AssignmentAndCopyOwnTheirSamples)
{
    AudioBuffer<float> source(3, 4);
    FillTraceable(source);
    AudioBuffer<float> target(1, 9);
    target = source;
    ExpectChannelsInBlock(target);
    EXPECT_NE(target.GetData(), source.GetData());
    for (unsigned int c = 0; c < 3; ++c)
        EXPECT_EQ(Channel(target, c), Channel(source, c));

    AudioBuffer<float> const copy(source);
    ExpectChannelsInBlock(copy);
    source.Zero();
    EXPECT_EQ(Channel(copy, 2), (std::vector<float>{21, 22, 23, 24}));

    AudioBuffer<float>& alias = target;
    float* const data = target.GetData();
    target = alias; // self-assignment changes nothing
    EXPECT_EQ(target.GetData(), data);
    EXPECT_EQ(Channel(target, 1), (std::vector<float>{11, 12, 13, 14}));
}

TEST(AudioBufferReference, PointsIntoForeignMemory)
{
    std::vector<float> hostA(6, 1.0f);
    std::vector<float> hostB(6, 2.0f);
    AudioBufferReference<float> ref;
    EXPECT_FALSE(ref.IsMemoryOwned());
    EXPECT_EQ(ref.GetNumChannels(), 0u);

    ref.Resize(2, 4);
    EXPECT_EQ(ref.GetChannel(0), nullptr); // new entries are null until set
    ref.SetChannel(0, hostA.data() + 1);
    ref.SetChannel(1, hostB.data() + 1);
    EXPECT_FALSE(ref.AreChannelsContiguous());

    // Same count: nothing; another count keeps the pointers; more channels add null ones.
    ref.SetNumSamples(4);
    ref.SetNumSamples(3);
    EXPECT_EQ(ref.GetChannel(0), hostA.data() + 1);
    EXPECT_EQ(ref.GetChannel(1), hostB.data() + 1);
    ref.SetNumChannels(3);
    EXPECT_EQ(ref.GetChannel(1), hostB.data() + 1);
    EXPECT_EQ(ref.GetChannel(2), nullptr);
    ref.SetNumChannels(2);

    // Separate blocks: each channel cleared alone, the samples around them untouched.
    ref.Zero();
    EXPECT_EQ(hostA, (std::vector<float>{1, 0, 0, 0, 1, 1}));
    EXPECT_EQ(hostB, (std::vector<float>{2, 0, 0, 0, 2, 2}));

    // Contiguous channels are one block.
    std::vector<float> block(8, 5.0f);
    float* table[2] = {block.data(), block.data() + 3};
    ref.SetChannels(table);
    EXPECT_TRUE(ref.AreChannelsContiguous());
    ref.Zero();
    EXPECT_EQ(block, (std::vector<float>{0, 0, 0, 0, 0, 0, 5, 5}));

    ref.SetChannels(nullptr);
    EXPECT_EQ(ref.GetChannel(0), nullptr);
    ref.Zero(); // null channels are skipped
}

// A resize that cannot be satisfied leaves the buffer exactly as it was: counts, table and
// samples, so the counts never promise memory the block does not hold.
TEST(AudioBuffer, FailedResizeLeavesTheBufferAsItWas)
{
    zsp::testing::ConsoleLogCapture log;
    AudioBuffer<float> buffer(2, 4);
    FillTraceable(buffer);
    float* const data = buffer.GetData();

    struct Case
    {
        unsigned int channels;
        unsigned long samples;
        char const* message; // null: the allocator's own text
    };
    Case const cases[] = {
        // The product does not fit in 64 bits (it would wrap to 0).
        {2147483648u, 1UL << 33, "memory re-allocation failed (numChannels = 2147483648, numSamples = 8589934592)"},
        {4294967295u, std::numeric_limits<unsigned long>::max(),
         "memory re-allocation failed (numChannels = 4294967295, numSamples = 18446744073709551615)"},
        // Representable but larger than any vector can hold: the block cannot grow.
        {2, 1UL << 62, nullptr},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.samples);
        log.Clear();
        try
        {
            buffer.Resize(c.channels, c.samples);
            FAIL() << "no failure";
        }
        catch (zsp::Exception const& e)
        {
            if (c.message != nullptr)
            {
                EXPECT_STREQ(e.what(), c.message);
            }
            EXPECT_EQ(e.GetLocation().GetFile(), "ZspAudioBufferImplementation");
            EXPECT_EQ(e.GetLocation().GetLine(), 1799u);
        }
        EXPECT_EQ(log.GetCalls().size(), 2u); // raised, then re-raised by the wrapper
        EXPECT_EQ(buffer.GetNumChannels(), 2u);
        EXPECT_EQ(buffer.GetNumSamples(), 4u);
        EXPECT_EQ(buffer.GetData(), data);
        ExpectChannelsInBlock(buffer);
        EXPECT_EQ(Channel(buffer, 1), (std::vector<float>{11, 12, 13, 14}));
    }
    // Still usable afterwards, and a later resize to other counts works.
    buffer.Resize(3, 2);
    EXPECT_EQ(buffer.GetNumChannels(), 3u);
    ExpectChannelsInBlock(buffer);

    // ResizeAndKeepContent fails the same way, keeping the content.
    FillTraceable(buffer);
    EXPECT_THROW(buffer.ResizeAndKeepContent(2, 1UL << 62), zsp::Exception);
    EXPECT_EQ(buffer.GetNumChannels(), 3u);
    EXPECT_EQ(Channel(buffer, 2), (std::vector<float>{21, 22}));
}

TEST(AudioBuffer, ExhaustedMemoryLeavesTheBufferAsItWas)
{
    zsp::testing::ConsoleLogCapture log;
    AudioBuffer<float> buffer(2, 4);
    FillTraceable(buffer);
    try
    {
        buffer.Resize(2, 1UL << 55); // 256 PiB
        FAIL();
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_STREQ(e.what(), "out of memory");
        EXPECT_EQ(e.GetLocation().GetLine(), 1799u);
    }
    ASSERT_EQ(log.GetCalls().size(), 2u);
    EXPECT_NE(log.GetTexts()[0].find("zsp::AudioBuffer<float>::Resize(unsigned int, unsigned long)"), std::string::npos)
        << log.GetTexts()[0];
    EXPECT_EQ(buffer.GetNumSamples(), 4u);
    ExpectChannelsInBlock(buffer);
    EXPECT_EQ(Channel(buffer, 1), (std::vector<float>{11, 12, 13, 14}));
}

namespace zsp
{
namespace
{

// Impulse responses loaded from audio files use the double buffer with the same rules.
TEST(AudioBufferDouble, ShapeCapacityAndKeptContent)
{
    AudioBuffer<double> const big(1, 131072); // 1 MiB of doubles
    EXPECT_DOUBLE_EQ(big.GetAllocatedSizeInMB(), 1.0);
    for (unsigned long i = 0; i < big.GetNumSamples(); i += 4096)
        ASSERT_EQ(big.GetChannel(0)[i], 0.0);

    AudioBuffer<double> buffer(2, 4);
    for (unsigned c = 0; c < 2; ++c)
        for (unsigned i = 0; i < 4; ++i)
            buffer.GetChannel(c)[i] = 10.0 * c + i + 1;
    buffer.ResizeAndKeepContent(3, 2);
    ASSERT_EQ(buffer.GetNumChannels(), 3u);
    ASSERT_EQ(buffer.GetNumSamples(), 2u);
    EXPECT_EQ(buffer.GetChannel(0)[0], 1.0);
    EXPECT_EQ(buffer.GetChannel(0)[1], 2.0);
    EXPECT_EQ(buffer.GetChannel(1)[0], 11.0);
    EXPECT_EQ(buffer.GetChannel(1)[1], 12.0);
    EXPECT_EQ(buffer.GetChannel(2)[0], 0.0);
    EXPECT_EQ(buffer.GetChannel(2)[1], 0.0);

    double const* const before = buffer.GetChannel(0);
    buffer.SetNumSamples(2); // same length: nothing happens
    EXPECT_EQ(buffer.GetChannel(0), before);
    buffer.SetNumSamples(5);
    for (unsigned c = 0; c < 3; ++c)
        EXPECT_EQ(buffer.GetChannel(c), buffer.GetData() + 5 * c);
    EXPECT_EQ(buffer.GetData()[14], 0.0); // new storage is silent
}

} // namespace
} // namespace zsp
