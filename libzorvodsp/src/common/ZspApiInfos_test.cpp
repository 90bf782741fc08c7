/*
 * Checks the version and build texts, the start-up list of OSC addresses and the processor set-up.
 * The address map and the processor features are process-wide state, so these tests bring them
 * into a known condition themselves instead of relying on the order in which tests run.
 */
#include "common/ZspApiInfos.h"

#include "audiofiles/ZspAudioWaveformMarker.h"
#include "common/ZspTextPatternTestSupport.h"
#include "memory/ZspAllocationCounter.h"
#include "osc/ZspOscAddressMap.h"

#include <gtest/gtest.h>

#include <ipp.h>

#include <set>
#include <string>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

using zsp::ApiInfos;
using zsp::String;

TEST(ApiInfos, VersionTexts)
{
    EXPECT_EQ(ApiInfos::GetVersionAsString(false), "libzsp v5.0.2");
    EXPECT_EQ(ApiInfos::GetVersionAsString(true), "libzsp v5.0.2 (32-bit float)");
    EXPECT_EQ(ApiInfos::GetFloatingPointPrecisionString(), "32-bit float");
    EXPECT_EQ(ApiInfos::GetCpuWordSizeAsString(), "x64");

    EXPECT_EQ((zsp::SoftwareVersion{5, 1, 2}.ToString()), "5.1.2");
    EXPECT_EQ((zsp::SoftwareVersion{0, 4, 4}.ToString()), "0.4.4");
    EXPECT_EQ((zsp::SoftwareVersion{10, 0, 123}.ToString()), "10.0.123");
    // Components are printed as plain signed numbers, with no range check.
    EXPECT_EQ((zsp::SoftwareVersion{-1, 0, 0}.ToString()), "-1.0.0");
}

TEST(ApiInfos, BuildDateFromTheCompilersDateAndTime)
{
    struct Row
    {
        char const* date;
        char const* time;
        char const* text;
    };
    Row const rows[] = {
        {"Jun 13 2019", "11:07:33", "13 Jun 2019 11h07m33"},
        {"Jun  3 2019", "09:05:07", "03 Jun 2019 09h05m07"}, // the compiler pads the day with a blank
        {"Dec 31 2026", "23:59:59", "31 Dec 2026 23h59m59"},
        {"Jan  1 2000", "00:00:00", "01 Jan 2000 00h00m00"},
    };
    for (Row const& row : rows)
        EXPECT_EQ(ApiInfos::FormatBuildDate(row.date, row.time), row.text) << row.date << " " << row.time;

    // Unreadable fields come out as zero rather than as garbage.
    EXPECT_EQ(ApiInfos::FormatBuildDate("", "x"), "00  0 00h00m00");
    EXPECT_EQ(ApiInfos::FormatBuildDate(nullptr, nullptr), "00  0 00h00m00");

    EXPECT_TRUE(zsp::test::IsBuildDate(ApiInfos::GetBuildDateNicelyFormatted().ToStringView()))
        << ApiInfos::GetBuildDateNicelyFormatted();
}

TEST(ApiInfos, PreInitializedAddressesAreTheCommonAddressesOnce)
{
    auto const addresses = ApiInfos::GetPreInitializedOscAddresses();
    ASSERT_EQ(addresses.Size(), 348u);
    EXPECT_STREQ(addresses[0], "/active");
    EXPECT_STREQ(addresses[347], "/post/symbols");

    // A set drops repeated texts, so equal sizes below mean that no address is listed twice.
    std::set<std::string> distinct;
    for (char const* address : addresses)
    {
        ASSERT_EQ(address[0], '/') << address;
        distinct.insert(address);
    }
    EXPECT_EQ(distinct.size(), addresses.Size());
    for (char const* expected : {"/", "/G0", "/dsp/automute/attack", "/preset/export", "/post/version", "/zoom"})
        EXPECT_EQ(distinct.count(expected), 1u) << expected;
}

TEST(ApiInfos, PreInitializationParsesTheCommonAddressesIntoTheGlobalMap)
{
    zsp::OscAddressMap& map = zsp::OscAddressMap::GetGlobalSymbols();
    ApiInfos::PreInitializeOscSymbols();
    // Taken after the first pass, when every common address is present, whatever other tests have
    // added before.
    unsigned long const size = map.Size();
    for (char const* text : ApiInfos::GetPreInitializedOscAddresses())
    {
        zsp::OscAddress const* address = map.Find(text);
        ASSERT_NE(address, nullptr) << text;
        EXPECT_EQ(address->ToString(), text);
    }
    EXPECT_EQ(map.Find("/source")->GetPattern(0), "source");

    // Afterwards the audio thread only finds them: no allocation, no growth.
    zsp::testing::AllocationCounter const counter;
    ApiInfos::PreInitializeOscSymbols(); // (the throw-away bundle allocates; the map must not grow)
    EXPECT_EQ(map.Size(), size);
    // Counting starts after the second pass, because the temporary bundle in it allocates.
    std::size_t const before = counter.GetCount();
    // The index operator could insert a missing address. Getting the same object as Find, with no
    // allocation, shows that it only looked it up.
    for (char const* text : ApiInfos::GetPreInitializedOscAddresses())
        EXPECT_EQ(&map[text], map.Find(text));
    EXPECT_EQ(counter.GetCount(), before);
}

TEST(ApiInfos, InitializeLibraryEnablesEveryProcessorFeatureAndLeavesDenormalsAlone)
{
#if defined(__SSE__) || defined(__x86_64__)
    // Saved before start-up, to show later that the floating-point mode of this thread was left as
    // it was.
    unsigned int const controlWord = _mm_getcsr();
#endif
    // Switches the optional features off first, so that the equality below can only come from
    // InitializeLibrary.
    ippSetCpuFeatures(0);

    EXPECT_TRUE(ApiInfos::InitializeLibrary());

    Ipp64u reported = 0;
    ippGetCpuFeatures(&reported, nullptr);
    EXPECT_EQ(ippGetEnabledCpuFeatures(), reported);
#if defined(__SSE__) || defined(__x86_64__)
    // The mask selects the flush-to-zero and denormals-are-zero bits. The other bits include
    // exception flags that ordinary arithmetic may set, so they are not compared.
    EXPECT_EQ(_mm_getcsr() & 0x8040u, controlWord & 0x8040u);
#endif

    EXPECT_TRUE(ApiInfos::InitializeLibrary()); // a second start-up is harmless
}

TEST(ApiInfos, WaveformMarkersAreBlackFromLoad)
{
    // Read without a start-up call in this test; three zero components are black.
    zsp::ColorRGB const colour = zsp::AudioWaveformMarker::DefaultMarkersColor;
    EXPECT_EQ(colour.red, 0.f);
    EXPECT_EQ(colour.green, 0.f);
    EXPECT_EQ(colour.blue, 0.f);
}
