/*
 * Writes small SDIF HRTF sets to temporary files, loads them through Hrtf and compares the result
 * with the fixture formulas. Accepted sets are checked value by value after the conversion to six
 * coefficients per section, and some go on to a direct panner. Refused sets are checked by their
 * exact message, so a reworded message in the loader or in the readers it calls breaks tests here.
 * Indices such as point 2, value 28 are worked out from the layout that biquadFixtureRun and
 * hrtfHeader give; a change to either moves them.
 */
#include "hrtf/VortaHrtf.h"
#include "hrtf/VortaHrtfSdifSets_test.h"
#include "hrtf/VortaNearfieldCompensationFilters.h"
#include "hrtf/VortaSdifHrtfUtils.h"

#include "common/ZspExceptions.h"
#include "pan/VortaBinauralPanningDirect.h"
#include "sdif/testing/SdifTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{

using namespace Vorta::testing;
using zsp::testing::TemporarySdifFile;
using Vorta::Hrtf;

// Turns a load into a comparable string: refusal() loads the bytes and returns the exception's
// text, and expectRefusal() compares it with the expected text followed by the path. Messages that
// carry no path are compared through refusal() directly.
class HrtfSdifTest : public zsp::testing::SdifTest
{
protected:
    // The message of the exception a load of the bytes raises ("" when it loads); the path is
    // given back quoted and plain.
    static std::string refusal(std::string const& bytes, std::string& path)
    {
        // The file has to outlive the load below. The extension matters too: a ".txt" file gets a
        // different refusal, tested at the end of Refusals.
        TemporarySdifFile const file(bytes, ".hrtf");
        // Handed out before the load, so that the caller has the path even when the constructor
        // throws.
        path = file.Path();
        try
        {
            Hrtf set(zsp::String(file.Path()));
        }
        catch (zsp::Exception const& e)
        {
            // Only zsp::Exception counts as a refusal; another exception type leaves this function
            // and fails the test.
            return e.what();
        }
        // A set that loads by mistake gives "", which cannot equal a message ending in a path, so
        // expectRefusal() still fails.
        return "";
    }
    // Pass quoted = false for the loader's two refusals that append the bare path: too many
    // frames, and a bad XCAR matrix. The default for line is evaluated where the function is
    // called, so a failure names the calling test and not this helper.
    static void expectRefusal(SdifTestWriter const& writer, std::string const& text, bool quoted = true,
                              int line = __builtin_LINE())
    {
        std::string path;
        std::string const message = refusal(writer.Bytes(), path);
        EXPECT_EQ(message, text + (quoted ? "\"" + path + "\"" : path)) << "case at line " << line;
    }
};

TEST_F(HrtfSdifTest, BiquadSetInTheGainFirstForm)
{
    // Both shapes hold the same 50 values in the same order. The loader cuts the buffer every
    // "FiltersLength" values, so channel 1 starts at value 25 whatever the row count.
    for (unsigned rows : {2u, 1u}) // 2 × 25 values, or one row of 50
    {
        TemporarySdifFile const file(biquadHrtfSet(4, 25, rows).Bytes(), ".hrtf");
        Hrtf const set{zsp::String(file.Path())};
        EXPECT_EQ(set.GetNumPoints(), 4u);
        EXPECT_EQ(set.GetNumChannels(), 2u);
        EXPECT_EQ(set.GetNumCoefficients(), 36u); // six sections from "FiltersLength" 25
        EXPECT_EQ(set.GetFilterType(), Vorta::Hrtfs::FilterType::BiquadCells);
        EXPECT_EQ(set.GetDataType(), Vorta::Hrtfs::Architecture::Binaural);
        EXPECT_EQ(set.metadata.samplerate, 44100.0);
        // The name is the path text as passed in, not the quoted form used in messages.
        EXPECT_EQ(set.metadata.name, zsp::String(file.Path()));
        EXPECT_TRUE(set.ContainsItdInformations());
        EXPECT_EQ(set.metadata.attributes.GetValue("Organization"), zsp::String("Zorvo"));
        EXPECT_EQ(set.metadata.attributes.GetValue("ListenerShortName"), zsp::String("dummy head"));
        EXPECT_EQ(set.metadata.attributes.GetValue("DateCreated"), zsp::String("2026-12-17"));
        EXPECT_EQ(set.metadata.attributes.GetValue("License"), zsp::String("free"));
        EXPECT_EQ(set.metadata.attributes.GetValue("SpatialInterpolation"), zsp::String("nearest"));
        EXPECT_EQ(set.metadata.attributes.Size(), 8u);
        for (unsigned p = 0; p < 4; ++p)
        {
            Vorta::HrtfPoint const& point = set.GetPoint(p);
            EXPECT_EQ(point.index, p);
            EXPECT_NEAR(point.itd, biquadFixtureItd(p), 1e-15);
            // Azimuth 0 lies on +y and grows towards +x: point 0 is at (0, 1, 0), point 1 at (1,
            // 0, 0). The tolerance below absorbs the rounding of the degree conversion.
            double const a = 90.0 * p * std::numbers::pi / 180.0;
            EXPECT_NEAR(point.position.x, std::sin(a), 1e-12);
            EXPECT_NEAR(point.position.y, std::cos(a), 1e-12);
            for (unsigned k = 0; k < 2; ++k)
            {
                std::vector<double> const run = biquadFixtureRun(p, k, 25);
                for (unsigned s = 0; s < 6; ++s)
                {
                    // The run's single gain goes into the b values of section 0 alone; later
                    // sections have b0 = 1. For point 1, channel 0, section 0 becomes 0.5 0 0 1
                    // -0.2 0.05 and section 1 becomes 1 0.1 0 1 -0.2 0.05.
                    double const g = s == 0 ? run[0] : 1.0;
                    double const expected[6] = {g, g * run[1 + 4 * s], g * run[2 + 4 * s], 1.0, run[3 + 4 * s],
                                                run[4 + 4 * s]};
                    // No tolerance is needed: the run is written as Float8, and gains of 0.5 and 1
                    // scale without rounding.
                    for (unsigned c = 0; c < 6; ++c)
                        EXPECT_EQ(point.filters(k, 6 * s + c), expected[c]) << p << k << s << c;
                }
            }
        }
        // Nearest point by the tree: (2, 0.1, 0) is point 1 (azimuth 90).
        EXPECT_EQ(set.GetNearestHrtfPoint(zsp::Point3(2, 0.1, 0)).index, 1u);
    }
}

TEST_F(HrtfSdifTest, FirSetAndOtherFramesBetween)
{
    // The fixture rounds its taps to float, so they pass through the Float4 matrix unchanged and
    // can be compared exactly.
    SdifTestWriter const full = firHrtfSet(3);
    TemporarySdifFile const file(full.Bytes(), ".hrtf");
    Hrtf const set{zsp::String(file.Path())};
    EXPECT_EQ(set.GetFilterType(), Vorta::Hrtfs::FilterType::FIR);
    EXPECT_EQ(set.GetNumCoefficients(), 256u);
    EXPECT_EQ(set.metadata.samplerate, 48000.0);
    // The loader refuses an XITD matrix in a FIR set, so no ITD can come from the file.
    EXPECT_FALSE(set.ContainsItdInformations());
    for (unsigned p = 0; p < 3; ++p)
    {
        EXPECT_EQ(set.GetPoint(p).position.x, double(p));
        // Steps of 51 reach both ends of the filter: 0, 51, 102, 153, 204 and 255.
        for (unsigned k = 0; k < 2; ++k)
            for (unsigned t = 0; t < 256; t += 51)
                EXPECT_EQ(set.GetPoint(p).filters(k, t), firFixtureTap(p, k, t));
    }

    // Frames of other signatures are skipped.
    SdifTestWriter mixed = startHrtfSet(hrtfHeader("FIR", 1, 4));
    // It has the same stream ID as the HRTF frame after it. If skipped frames were counted, the
    // total would be 2 against one point and the load would be refused.
    mixed.Frame("XWFS", 1, 0.0, {HrtfMatrix{"XDEL", sdif::eFloat4, 1, 2, {1.0, 2.0}, {}}});
    mixed.Frame("HRTF", 1, 0.0, {HrtfMatrix{"XFIR", sdif::eFloat4, 2, 4, {1, 2, 3, 4, 5, 6, 7, 8}, {}}});
    TemporarySdifFile const mixedFile(mixed.Bytes(), ".hrtf");
    Hrtf const one{zsp::String(mixedFile.Path())};
    // Row 1, column 3 of the 2 × 4 matrix is value 1 * 4 + 3 = 7, counted from 0, which is 8.
    EXPECT_EQ(one.GetPoint(0).filters(1, 3), 8.0);

    // The direct panner takes the FIR set: FIR stages of 256 taps, delays off, no latency.
    Vorta::BinauralPanningDirect pan(1);
    EXPECT_TRUE(pan.LoadHrtfFrom(set));
    EXPECT_EQ(pan.GetVoice(0).left->GetFilterType(), Vorta::BinauralPanning::ProcessingMode::FirFiltering);
    EXPECT_EQ(pan.GetVoice(0).left->GetFirStage().GetNumCoefficients(), 256u);
    EXPECT_FALSE(pan.GetVoice(0).left->IsDelayEnabled());
    EXPECT_EQ(pan.GetLatencyInSamples(), 0u);
}

TEST_F(HrtfSdifTest, HeaderKeywords)
{
    // "biquad" is taken as another spelling of "BiquadCells".
    HrtfEntries header = hrtfHeader("biquad", 1, 5);
    SdifTestWriter w = startHrtfSet(header);
    w.Frame("HRTF", 1, 0.0, {HrtfMatrix{"XIIR", sdif::eFloat4, 2, 5, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0}, {}}});
    TemporarySdifFile const file(w.Bytes(), ".hrtf");
    Vorta::HrtfMetadata metadata;
    EXPECT_TRUE(Vorta::SdifHrtfUtils::GetHrtfMetadata(zsp::File(file.Path()), metadata));
    EXPECT_EQ(metadata.filterType, Vorta::Hrtfs::FilterType::BiquadCells);
    // Reading the header alone keeps "FiltersLength" as written and leaves the name empty. The
    // full load then sets the name and turns 5 values into (5 - 1) / 4 = 1 section of 6
    // coefficients, as checked below.
    EXPECT_EQ(metadata.numDataSamples, 5u);
    EXPECT_TRUE(metadata.name.IsEmpty());
    Hrtf const set{zsp::String(file.Path())};
    EXPECT_EQ(set.GetNumCoefficients(), 6u);
}

TEST_F(HrtfSdifTest, Refusals)
{
    expectRefusal(SdifTestWriter().Raw("not an sdif file at all"), "invalid file ");
    {
        // Written out because refusal() creates the file it loads, so it cannot test a missing
        // one.
        std::string const missing = "/nonexistent-folder/set.hrtf";
        try
        {
            Hrtf set{zsp::String(missing)};
            ADD_FAILURE();
        }
        catch (zsp::Exception const& e)
        {
            EXPECT_EQ(std::string(e.what()), "Could not find file \"" + missing + "\"");
        }
    }
    struct HeaderCase
    {
        char const* key;
        char const* value; // nullptr: removed
        char const* message;
    };
    // Each case changes or removes one entry of an otherwise usable header. With 2000000000
    // points, 2 channels and 25 values, the loader asks for 10^11 numbers of at least 4 bytes, far
    // more than this tiny file holds.
    for (HeaderCase const c : {HeaderCase{"Author", nullptr, "invalid header "},
                               HeaderCase{"SamplingRate", "-1", "invalid header "},
                               HeaderCase{"SpatialInterpolation", nullptr, "invalid header "},
                               HeaderCase{"NumPoints", "-3", "invalid header "},
                               // More values than the file could hold: refused before allocating.
                               HeaderCase{"NumPoints", "2000000000", "invalid header "},
                               HeaderCase{"FiltersLength", "2000000000", "invalid header "}})
    {
        HrtfEntries header;
        // Copies the header in order, dropping the entry when the value is null and replacing it
        // otherwise.
        for (auto const& e : hrtfHeader("BiquadCells", 1, 25))
            if (e.first != c.key)
                header.push_back(e);
            else if (c.value != nullptr)
                header.emplace_back(e.first, c.value);
        SdifTestWriter w = startHrtfSet(header);
        w.Frame("HRTF", 1, 0.0, {HrtfMatrix{"XITD", sdif::eFloat4, 1, 1, {0.25}, {}}});
        expectRefusal(w, c.message, true, __LINE__);
    }
    {
        std::string path;
        // This message names the filter type and no path, so expectRefusal() does not fit.
        SdifTestWriter const w = startHrtfSet(hrtfHeader("Banana", 1, 25));
        EXPECT_EQ(refusal(w.Bytes(), path), "invalid hrtf filter type : \"Banana\"");
    }

    SdifTestWriter fir = startHrtfSet(hrtfHeader("FIR", 1, 4));
    fir.Frame("HRTF", 1, 0.0, {HrtfMatrix{"XITD", sdif::eFloat4, 1, 1, {0.25}, {}}});
    expectRefusal(fir, "XITD matrix with FIR filters ? ");
    // Length 5 makes the 2 × 5 matrix agree with the header, so its kind is the only thing wrong.
    // The same holds for the XFIR case below.
    SdifTestWriter firIir = startHrtfSet(hrtfHeader("FIR", 1, 5));
    firIir.Frame("HRTF", 1, 0.0, {HrtfMatrix{"XIIR", sdif::eFloat4, 2, 5, std::vector<double>(10, 0.0), {}}});
    expectRefusal(firIir, "XIIR matrix with FIR filters ? ");
    SdifTestWriter biquadFir = startHrtfSet(hrtfHeader("BiquadCells", 1, 5));
    biquadFir.Frame("HRTF", 1, 0.0, {HrtfMatrix{"XFIR", sdif::eFloat4, 2, 5, std::vector<double>(10, 0.0), {}}});
    expectRefusal(biquadFir, "unexpected XFIR matrix ? ");

    // The loader takes the stream ID minus 1 as an unsigned point number. ID 0 wraps to the
    // largest value and ID 3 gives point 2, both beyond the two points of the header.
    for (unsigned id : {0u, 3u})
    {
        SdifTestWriter w = startHrtfSet(hrtfHeader("BiquadCells", 2, 5));
        w.Frame("HRTF", id, 0.0, {HrtfMatrix{"XITD", sdif::eFloat4, 1, 1, {0.25}, {}}});
        expectRefusal(w, "too many HRTF frames ? ", false, __LINE__);
    }
    {
        // All three IDs are in range, so the set is refused only after the last frame, when the
        // count of 3 is compared with 2 points.
        SdifTestWriter w = startHrtfSet(hrtfHeader("BiquadCells", 2, 5));
        for (unsigned id : {1u, 2u, 1u})
            w.Frame("HRTF", id, 0.0, {HrtfMatrix{"XITD", sdif::eFloat4, 1, 1, {0.25}, {}}});
        expectRefusal(w, "invalid number of HRTF frames ? ");
    }
    {
        // Two XCAR rows for one point.
        SdifTestWriter w = startHrtfSet(hrtfHeader("FIR", 1, 2));
        w.Frame("HRTF", 1, 0.0, {HrtfMatrix{"XCAR", sdif::eFloat4, 2, 3, {0, 1, 0, 1, 0, 0}, {}}});
        expectRefusal(w, "exception reading XCAR matrix ", false);
    }
    {
        // Truncated files are refused (by the matrix reader, or as a read error), never loaded
        // with zeros where the data stopped.
        std::string const whole = biquadHrtfSet(3).Bytes();
        // The file ends with the XIIR matrix of the last point, 50 Float8 values or 400 bytes.
        // Both cuts fall inside it, the second taking just one value.
        std::string path;
        EXPECT_EQ(refusal(whole.substr(0, whole.size() - 100), path), "Invalid XIIR matrix");
        EXPECT_EQ(refusal(whole.substr(0, whole.size() - 8), path), "Invalid XIIR matrix");
    }
    {
        // Another extension is no HRTF file.
        TemporarySdifFile const text(std::string("hello"), ".txt");
        // Written out because refusal() always uses the ".hrtf" extension.
        try
        {
            Hrtf set{zsp::String(text.Path())};
            ADD_FAILURE();
        }
        catch (zsp::Exception const& e)
        {
            EXPECT_EQ(std::string(e.what()), "error loading hrtf from: \"" + text.Path() + "\"");
        }
    }
}

TEST_F(HrtfSdifTest, NonFiniteValuesAreRefusedWithTheirPlace)
{
    // Any of them would turn the whole binaural output into NaN. Values of the converted set
    // (six per section: b0 b1 b2 a0 a1 a2) are named; points and coefficients count from 0.
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        HrtfFixtureEdit edit;
        char const* message;
    };
    // Positions in the file and in the message differ, since the conversion inserts a0 = 1 as
    // fourth value of a section. Value 28 is value 3 of channel 1's run, the a1 of section 0,
    // which becomes coefficient 4.
    Case const cases[] = {
        {{"XIIR", 1, 0, nan}, "filter coefficient 0 of point 1 (channel 0) is not finite (nan) in "},
        // Channel 1's run starts at value 25; its first section's a1 is value 3 of the run.
        {{"XIIR", 2, 28, -inf}, "filter coefficient 4 of point 2 (channel 1) is not finite (-inf) in "},
        // Finite as a double, infinite in the filters' single precision.
        {{"XIIR", 0, 0, 1e39}, "filter coefficient 0 of point 0 (channel 0) is not finite as a float (1e+39) in "},
        {{"XITD", 1, 0, inf}, "the ITD of point 1 is not finite (inf) in "},
    };
    for (Case const& c : cases)
        expectRefusal(biquadHrtfSet(3, 25, 2, c.edit), c.message, true, __LINE__);
    // The position reader refuses a non-finite direction itself.
    std::string path;
    // Value 1 of the position is the elevation. The matrix reader's message has no path, hence the
    // direct comparison.
    EXPECT_EQ(refusal(biquadHrtfSet(3, 25, 2, {"XAED", 2, 1, nan}).Bytes(), path), "Invalid XAED matrix");

    // The near-field compensation sets go through the same reader.
    TemporarySdifFile const near(biquadHrtfSet(3, 25, 2, {"XIIR", 1, 0, nan}).Bytes(), ".near");
    // refusal() builds an Hrtf, so the other set type needs its own try block.
    try
    {
        Vorta::NearfieldCompensationFilters const set{zsp::String(near.Path())};
        ADD_FAILURE();
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_EQ(std::string(e.what()),
                  "filter coefficient 0 of point 1 (channel 0) is not finite (nan) in \"" + near.Path() + "\"");
    }
    // A value the conversion leaves out (past the six sections of 25 values) is not read.
    TemporarySdifFile const spare(biquadHrtfSet(3, 26, 2, {"XIIR", 1, 25, nan}).Bytes(), ".hrtf");
    // With 26 values, (26 - 1) / 4 still gives 6 sections, which use values 0 to 24. The NaN sits
    // at value 25, the last of channel 0's run.
    EXPECT_EQ(Hrtf{zsp::String(spare.Path())}.GetNumPoints(), 3u);
}

TEST_F(HrtfSdifTest, ValuesBeyondTheLimitsAreRefusedWithTheirPlace)
{
    // Finite values that gave NaN (unstable sections) or levels far above full scale. In the
    // fixture's runs (gain, then b1 b2 a1 a2 per section) the denominators are
    // 1 - 0.2 z⁻¹ + 0.05 p z⁻²: a2 of 2.25 puts the poles at radius 1.5, of 1 on the circle.
    struct Case
    {
        SdifTestWriter set;
        std::string message;
    };
    std::string const poles = " (poles lie within radius 0.99999) in ";
    std::string const rates = " Hz; rates lie within 1 to 768000 Hz) in ";
    SdifTestWriter fir = startHrtfSet(hrtfHeader("FIR", 1, 4, 2, "48000"));
    // Value 6 is tap 2 of channel 1 (1 * 4 + 2). 1e30 still fits a float, so it is the tap range
    // that refuses it and not the finiteness check.
    fir.Frame("HRTF", 1, 0.0,
              {HrtfMatrix{"XCAR", sdif::eFloat8, 1, 3, {0, 1, 0}, {}},
               HrtfMatrix{"XFIR", sdif::eFloat8, 2, 4, {1, 0, 0, 0, 0, 0, 1e30, 0}, {}}});
    // In a run, a2 of section s is value 4 s + 4: value 12 is section 2 of channel 0, and 29 = 25
    // + 4 is section 0 of channel 1. The poles are a complex pair there, so their radius is the
    // square root of a2, 1.5 for 2.25. For the level case, 8000 / 0.8 = 10000, or +80 dB. A
    // sampling rate of 0 gets past the header reading, unlike the -1 in Refusals, and is caught by
    // the range check.
    Case const cases[] = {
        {biquadHrtfSet(3, 25, 2, {"XIIR", 1, 12, 2.25}),
         "section 2 of the filter of point 1 (channel 0) has a pole at radius 1.5" + poles},
        {biquadHrtfSet(3, 25, 2, {"XIIR", 2, 29, 1.0}),
         "section 0 of the filter of point 2 (channel 1) has a pole at radius 1" + poles},
        // One section: 0.5 / (1 - 0.2 z⁻¹) peaks at 0 Hz, 0.625; a gain of 8000 makes +80 dB.
        {biquadHrtfSet(3, 5, 2, {"XIIR", 0, 0, 8000.0}),
         "the filter of point 0 (channel 0) reaches +80.0 dB (filter levels lie within +60 dB) in "},
        {fir, "filter coefficient 2 of point 0 (channel 1) is out of range (1e+30; taps lie within -1000 to 1000) in "},
        {biquadHrtfSet(3, 25, 2, {"XITD", 1, 0, 2000.0}),
         "the ITD of point 1 is out of range (2000 ms; ITDs lie within -1000 to 1000 ms) in "},
        {biquadHrtfSet(3, 25, 2, {}, "Binaural", "0"), "the sampling rate is out of range (0" + rates},
        {biquadHrtfSet(3, 25, 2, {}, "Binaural", "1000000"), "the sampling rate is out of range (1e+06" + rates},
    };
    for (Case const& c : cases)
        expectRefusal(c.set, c.message, true, __LINE__);
    // The limits themselves are taken.
    TemporarySdifFile const edge(biquadHrtfSet(3, 25, 2, {"XITD", 1, 0, -1000.0}, "Binaural", "768000").Bytes(),
                                 ".hrtf");
    // Both bounds are inclusive: an ITD of -1000 ms and a rate of 768000 Hz load.
    EXPECT_EQ(Hrtf{zsp::String(edge.Path())}.GetNumPoints(), 3u);
}

TEST_F(HrtfSdifTest, BuiltInSetsAreWithinTheLimits)
{
    // Calls directly the check that ends a file load; an empty string means that nothing is
    // refused.
    for (float rate : {44100.0f, 48000.0f})
        EXPECT_EQ(Hrtf(rate).DescribeRefusedValue(), zsp::String()) << rate;
}

TEST_F(HrtfSdifTest, ASetWithoutPointsLoadsButNoPannerTakesIt)
{
    // The file ends after its text chunks, so the loader skips its frame loop, and 0 frames match
    // 0 points.
    TemporarySdifFile const file(startHrtfSet(hrtfHeader("BiquadCells", 0, 25)).Bytes(), ".hrtf");
    Hrtf const set{zsp::String(file.Path())};
    EXPECT_EQ(set.GetNumPoints(), 0u);
    Vorta::BinauralPanningDirect pan(1);
    EXPECT_FALSE(pan.LoadHrtfFrom(set));
    EXPECT_FALSE(pan.LoadHrtfFromFile(zsp::File(file.Path())));
    // Both failed loads leave the panner with the set it had before.
    EXPECT_EQ(pan.GetHrtfMetadata().name, zsp::String("kemar"));
}

} // namespace
