// The binaural panners' HRTF sets: the built-in set on its full-sphere grid (checked against the
// newer generation's table it is derived from), coll files, SDIF sets written byte by byte by the
// SDIF test writer with every refusal's exact text, the reader chosen by extension, and the
// printed header.
#include "hrtf/VortaHrtf.h"

#include <unistd.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OutsideFileCases.h"
#include "VortaKemarHrtfTables.h"
#include "outsidefiles.h"
#include "math/ZorvoDspExceptions.h"
#include "pan/VortaBinauralContinuousPanning.h"
#include "pan/VortaBinauralPanners.h"
#include "pan/VortaPan.h"
#include "pan/VortaPanningTypes.h"
#include "hrtf/VortaHrtfFixtures_test.h"

namespace {

using legacy::Vorta::Hrtf;
using legacy::Vorta::HrtfHeader;
using legacy::Vorta::HrtfPoint;
using legacy::Vorta::NearfieldCompensationFilters;
using namespace legacy::Vorta::testing;

// Fixture that gives every test a folder of its own for the set files it writes. The folder is
// made before the test body and removed with all its contents after it, so a test can reuse plain
// names such as "set.hrtf" without meeting another test's file.
class OlderHrtfSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps apart test processes running at the same time, and the test
        // name keeps apart the tests within one process.
        folder_ = std::filesystem::temp_directory_path() /
                  ("legacy-hrtf-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    // The temporary stream is destroyed at the end of its statement, which flushes and closes the
    // file, so the returned path names a complete file. Binary mode keeps the "\r\n" line ends of
    // HrtfCollText as they are.
    std::string WriteText(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name), std::ios::binary) << text;
        return Path(name);
    }

    std::string WriteSdif(const std::string& name, const HrtfSdifWriter& writer) const {
        // EXPECT rather than ASSERT: gtest's ASSERT macros return without a value and do not
        // compile in a function that returns a string. After a failed write the test goes on with
        // the path.
        EXPECT_TRUE(writer.WriteTo(Path(name)));
        return Path(name);
    }

    std::filesystem::path folder_;
};

// Runs a load and returns the text of its refusal, or "" when nothing is thrown. Comparing with an
// exact text therefore also fails when the load wrongly succeeds. An exception of another type is
// not caught here and fails the test through gtest.
std::string HrtfRefusal(const std::function<void()>& load) {
    try {
        load();
    } catch (const legacy::zorvodsp::Exception& e) {
        return e.what();
    }
    return "";
}

TEST_F(OlderHrtfSetTest, BuiltInSetOnTheFullSphereGrid) {
    // Three names that must all give the built-in set: no name, the bare name, and a path that
    // ends in the name in capitals with no extension.
    for (const std::string name : {"", "kemar", "/some/folder/MyKEMAR"}) {
        const Hrtf set(name);
        ASSERT_EQ(set.GetNumPoints(), 710) << name;
        ASSERT_EQ(set.GetPoints().size(), 710u);
    }
    const Hrtf set("");
    const std::vector<HrtfPoint>& points = set.GetPoints();
    // Point 0: straight ahead, 40 degrees down, its own mirror; its row is the set's own.
    EXPECT_NEAR(points[0].x, 0.0f, 1e-6f);
    EXPECT_NEAR(points[0].y, std::cos(40.0 * M_PI / 180.0), 1e-6);
    EXPECT_NEAR(points[0].z, -std::sin(40.0 * M_PI / 180.0), 1e-6);
    // Exactly 0, not just near it: for i = 0 the mirrored row is s + (a - 0) mod a = s, so the
    // delay is a row's value minus itself.
    EXPECT_EQ(points[0].interauralDelay, 0.0f);
    EXPECT_FLOAT_EQ(points[0].coefficients[0], 0.695123f);
    EXPECT_FLOAT_EQ(points[0].coefficients[24], 0.96177f);
    // The right ear reads the same row as the left for the same reason, so the gain matches the
    // left one above.
    EXPECT_FLOAT_EQ(points[0].GetRightCoefficients()[0], 0.695123f);
    // Point 709: the zenith.
    EXPECT_NEAR(points[709].x, 0.0f, 1e-6f);
    EXPECT_NEAR(points[709].z, 1.0f, 1e-6f);
    // Ring 4 (elevation 0, 72 azimuths from point 260): point 1 at -5 degrees (left), its right
    // ear from point 71's row.
    const HrtfPoint& p = points[261];
    // Azimuth is -360 * 1 / 72 = -5 degrees. A negative azimuth gives a negative x, which is the
    // left side; y points ahead and z up.
    EXPECT_NEAR(p.x, -std::sin(5.0 * M_PI / 180.0), 1e-6);
    EXPECT_NEAR(p.y, std::cos(5.0 * M_PI / 180.0), 1e-6);
    EXPECT_NEAR(p.z, 0.0f, 1e-6f);
    // Point 261 is i = 1 of the ring, so its right row is 260 + (72 - 1) mod 72 = 331, which is
    // also the left row of point 331. The values are copied, hence the exact comparison.
    for (int c = 0; c < 25; ++c) EXPECT_EQ(p.GetRightCoefficients()[c], points[331].GetLeftCoefficients()[c]);
    // The two points use the same pair of rows in opposite order: row 261 minus row 331 here, row
    // 331 minus row 261 there. Swapping the operands of a float subtraction flips just the sign,
    // so this holds exactly.
    EXPECT_EQ(p.interauralDelay, -points[331].interauralDelay);
    EXPECT_EQ(p.index, 261);
    EXPECT_EQ(p.ears, 2);
    EXPECT_EQ(p.coefficientsPerEar, 25);
    EXPECT_NEAR(set.GetMeasurementRadius(), 1.0f, 1e-6f);
}

// Rows 1 to 709 carry the newer table's directions: the interaural delay is its ITD, and the
// cascade's response at DC and at Nyquist is that of its six sections.
TEST_F(OlderHrtfSetTest, BuiltInRowsFollowTheNewerTable) {
    const Hrtf set("");
    namespace kemar = ::Vorta::KemarHrtf;
    // Row 0 is left out because it does not come from the newer table. The others sample several
    // rings, the mirrored pair 261 and 331, and the zenith at 709.
    for (int r : {1, 55, 100, 261, 331, 500, 708, 709}) {
        const HrtfPoint& p = set.GetPoints()[static_cast<size_t>(r)];
        EXPECT_NEAR(p.interauralDelay, kemar::itd_kemar_2b_biquads_44100[r], 1e-6) << r;
        // At DC and Nyquist the delay term z is 1 or -1 and its square is 1, so each response is a
        // real number and the second-order coefficients need no factor.
        for (double z : {1.0, -1.0}) {
            double expected = 1.0;
            for (int s = 0; s < 6; ++s) {
                // The newer table stores five values per section: three numerator coefficients,
                // then two denominator coefficients without the leading 1.
                const double* q = kemar::hrtf_kemar_2b_biquads_44100[r] + 5 * s;
                expected *= (q[0] + q[1] * z + q[2]) / (1.0 + q[3] * z + q[4]);
            }
            const float* c = p.GetLeftCoefficients();
            // The older row has one gain for the whole cascade followed by six cells of four
            // values, 1 + 6 * 4 = 25. Each cell's numerator starts with an implied 1, so the
            // leading factors of the six newer sections are gathered in c[0].
            double got = c[0];
            for (int s = 0; s < 6; ++s) {
                const float* cell = c + 1 + 4 * s;
                got *= (1.0 + cell[0] * z + cell[1]) / (1.0 + cell[2] * z + cell[3]);
            }
            // The relative part allows for the float coefficients. The small absolute part keeps
            // the check usable where the response is close to 0 and a relative bound would shrink
            // to nothing.
            EXPECT_NEAR(got, expected, 1e-4 * std::abs(expected) + 1e-6) << r << " " << z;
        }
    }
}

TEST_F(OlderHrtfSetTest, ReaderChosenByExtension) {
    // None of the files named by Path alone exists in this test's folder. The first two texts show
    // that the extension is judged before the file is looked for.
    EXPECT_EQ(HrtfRefusal([&] { Hrtf set(Path("x.sofa")); }), "SOFA is not yet implemented on this platform");
    EXPECT_EQ(HrtfRefusal([&] { Hrtf set(Path("x.wav")); }), "invalid hrtf file : " + Path("x.wav"));
    // ".HRTF" is read as SDIF (case ignored), ".Coll" as a coll file.
    EXPECT_EQ(HrtfRefusal([&] { Hrtf set(Path("x.HRTF")); }), "couldnt find file " + Path("x.HRTF"));
    EXPECT_EQ(HrtfRefusal([&] { Hrtf set(Path("x.Coll")); }), "can't open the file " + Path("x.Coll"));
    // This file exists and has the right extension, so it gets past the absence check and the
    // outside-file gate and is refused by its content.
    EXPECT_EQ(HrtfRefusal([&] { Hrtf set(WriteText("text.hrtf", "not sdif")); }), "invalid file " + Path("text.hrtf"));
    // A failed load leaves a loaded set as it was.
    Hrtf set("");
    EXPECT_THROW(set.LoadFromFile(Path("x.sofa")), legacy::zorvodsp::Exception);
    EXPECT_EQ(set.GetNumPoints(), 710);
}

// Every reader of HRTF set files (coll and SDIF sets, compensation sets, the SDIF header reader)
// handed what a user may name by mistake: refused before a byte is read, with the outside-file
// gate's reason naming the file (a fifo's open would block, /dev/zero read without end), and the
// set in use kept. /dev/zero itself has no extension the readers take.
TEST_F(OlderHrtfSetTest, WhatIsNoFileIsRefusedBeforeItIsRead) {
    // One reader under test: the file name whose extension selects it, the format whose size limit
    // sets how big the oversized case must be, and the call that loads a path.
    struct Reader {
        const char* name;
        outside::Format format;
        std::function<void(const std::string&)> load;
    };
    const Reader readers[] = {
        {"set-kemar-44100.coll", outside::formats::CollHrtfSet, [](const std::string& p) { Hrtf set(p); }},
        {"set.hrtf", outside::formats::SdifHrtfSet, [](const std::string& p) { Hrtf set(p); }},
        {"comp.near", outside::formats::SdifHrtfSet, [](const std::string& p) { NearfieldCompensationFilters set(p); }},
    };
    // One set is kept through all the cases, so the check after the loops shows that none of the
    // refused loads changed it.
    Hrtf inUse("");
    for (const Reader& reader : readers) {
        for (const maxhosttest::OutsideFileCase& c :
             maxhosttest::makeOutsideFileCases(folder_, reader.name, reader.format.maxBytes)) {
            SCOPED_TRACE(c.label + " " + reader.name);
            // rfind with position 0 tests for a prefix: the refusal has to begin with the quoted
            // path and the fault, and any text after them is left open. An empty refusal gives
            // npos and fails.
            EXPECT_EQ(HrtfRefusal([&] { reader.load(c.path); }).rfind("\"" + c.path + "\" " + c.fault, 0), 0u);
            EXPECT_THROW(inUse.LoadFromFile(c.path), legacy::zorvodsp::Exception);
            HrtfHeader header;
            // The header reader reports a refusal by returning false instead of throwing, and it
            // has to accept a null warnings list.
            EXPECT_FALSE(HrtfHeader::ReadFromSdif(c.path, header, nullptr));
        }
    }
    EXPECT_EQ(inUse.GetNumPoints(), 710);
    EXPECT_EQ(HrtfRefusal([&] { Hrtf set("/dev/zero"); }), "invalid hrtf file : /dev/zero");
    EXPECT_EQ(HrtfRefusal([&] { NearfieldCompensationFilters set("/dev/zero"); }), "invalid file extension /dev/zero");
    // After all the refusals the same object still takes a good file, and its header then names
    // that file.
    inUse.LoadFromFile(WriteText("set-kemar-44100.coll", HrtfCollText(710)));
    EXPECT_EQ(inUse.GetHeader().fileName, Path("set-kemar-44100.coll"));
}

TEST_F(OlderHrtfSetTest, CollSetsOnTheFullSphereGrid) {
    // The leading comment line must not be counted as an entry. The subject and the sampling rate
    // expected below are the second and third dash-separated parts of the file name.
    const Hrtf set(WriteText("set-voice-48000.coll", "# a comment line\n" + HrtfCollText(710)));
    const HrtfHeader& h = set.GetHeader();
    EXPECT_EQ(h.subject, "voice");
    EXPECT_EQ(h.samplingRate, 48000);
    EXPECT_EQ(h.owner, "ZORVO");
    EXPECT_EQ(h.copyright, "Public");
    EXPECT_EQ(h.interpolationSet, "unknown");
    EXPECT_EQ(h.symmetrization, "true");
    EXPECT_EQ(h.spatialInterpolation, "true");
    EXPECT_EQ(h.coefficients, 25);
    EXPECT_EQ(h.channels, 2);
    EXPECT_EQ(h.points, 710);
    // Just its presence is checked, not its wording.
    EXPECT_FALSE(h.measurementSet.empty());
    // Point 261 takes line 262 on its left ear and line 332 (point 331) on its right.
    const HrtfPoint& p = set.GetPoints()[261];
    EXPECT_FLOAT_EQ(p.GetLeftCoefficients()[0], 0.26201f);
    EXPECT_FLOAT_EQ(p.GetRightCoefficients()[24], 0.33225f);
    EXPECT_NEAR(p.interauralDelay, (1.0f + 0.262f) - (1.0f + 0.332f), 1e-6f);

    // A name without the dashed parts leaves the subject empty and gives a sampling rate of 44100.
    const Hrtf plain(WriteText("set.coll", HrtfCollText(710)));
    EXPECT_EQ(plain.GetHeader().subject, "");
    EXPECT_EQ(plain.GetHeader().samplingRate, 44100);
}

TEST_F(OlderHrtfSetTest, CollRefusals) {
    // The full set with the last value of one entry replaced by a text.
    auto withCollValue = [](int entry, const std::string& value) {
        std::string text = HrtfCollText(710);
        // The line break before the number and the comma after it make the match exact: "\n71," is
        // not found in "\n710,", nor "\n12," in "\n112,". Entry 1 has no line break before it, so
        // its search for ';' starts at the beginning of the text.
        std::string start = "\n";
        start += std::to_string(entry);
        start += ',';
        const size_t line = text.find(start);
        const size_t end = text.find(';', entry == 1 ? 0 : line);
        const size_t last = text.rfind(' ', end);
        // Replaces what lies between the last space and the ';' of the entry, which is its 26th
        // value, and leaves the delay and the other coefficients alone.
        return text.replace(last + 1, end - last - 1, value);
    };
    struct Case {
        std::string text;
        std::string refusal;
    };
    const Case cases[] = {
        {HrtfCollText(710, 0, 25), "The number of coefficients doesn't match"},
        {HrtfCollText(710, 0, 26, 300), "The number of coefficients doesn't match"},
        // Lines 1, 2, 4, ...: counting stops at 2.
        {HrtfCollText(710, 3), "Not enough measures : 2"},
        {HrtfCollText(709), "Not enough measures : 709"},
        {"", "The number of coefficients doesn't match"},
        // "nan" and "inf" read as numbers; either would turn the output into NaN.
        {withCollValue(12, "nan"), "entry 12 holds a value that is not finite : " + Path("bad.coll")},
        {withCollValue(710, "-inf"), "entry 710 holds a value that is not finite : " + Path("bad.coll")},
    };
    // The same limits as the SDIF sets: an unstable cell (entry 12's last value is a2 of its
    // last cell), a delay below 0, and the sampling rate its name gives.
    std::string negativeDelay = HrtfCollText(710);
    // The 11 characters are the line break, "12,", a space, the delay 1.012 and the space after
    // it, so the delay alone changes and the 25 coefficients stay.
    negativeDelay.replace(negativeDelay.find("\n12, 1.012 "), 11, "\n12, -1 ");
    // The 25th coefficient is index 24, the fourth value of cell (24 - 1) / 4 = 5. With a2 = 1.5
    // and a1 = 0.01224 the poles are a complex pair, whose radius is the square root of a2,
    // 1.22474487.
    const Case limits[] = {
        {withCollValue(12, "1.5"), "section 5 of the filter of entry 12 has a pole at radius 1.22474487 (poles lie "
                                   "within radius 0.99999) : " + Path("bad.coll")},
        {negativeDelay, "the delay of entry 12 is out of range (-1 ms; delays lie within 0 to 1000 ms) : " +
                            Path("bad.coll")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HrtfRefusal([&] { Hrtf set(WriteText("bad.coll", c.text)); }), c.refusal) << c.refusal;
    for (const Case& c : limits)
        EXPECT_EQ(HrtfRefusal([&] { Hrtf set(WriteText("bad.coll", c.text)); }), c.refusal) << c.refusal;
    // The text of both files is a valid set, so the rate taken from the name is the one thing left
    // to refuse. The two rates lie just below and well above the accepted range. Character 10 is
    // the first digit of the rate and selects how the message prints it.
    for (const std::string& name : {std::string("set-voice-0.coll"), std::string("set-voice-1000000.coll")})
        EXPECT_EQ(HrtfRefusal([&] { Hrtf set(WriteText(name, HrtfCollText(710))); }),
                  "the sampling rate is out of range (" + std::string(name[10] == '0' ? "0" : "1e+06") +
                      " Hz; rates lie within 1 to 768000 Hz) : " + Path(name));
}

// The limits are generous against the built-in set: every value of it is taken.
TEST_F(OlderHrtfSetTest, BuiltInSetIsWithinTheLimits) {
    // Inherits the constructors and republishes the value check so that the test can call it
    // directly on the built-in set's points and header.
    struct Probe : Hrtf {
        using Hrtf::Hrtf;
        using HrtfData::DescribeRefusedValue;
    };
    const Probe set("");
    ASSERT_EQ(set.GetNumPoints(), 710);
    // An empty text means that no value was refused, the same convention loadFromSdif relies on.
    EXPECT_EQ(Probe::DescribeRefusedValue(set.GetPoints(), set.GetHeader()), "");
}

TEST_F(OlderHrtfSetTest, SdifBiquadAndFirSets) {
    // Declares an extra frame type, so that the file remains well-formed SDIF while holding a
    // frame that is not an HRTF frame.
    HrtfSdifWriter w = HrtfSdifHeader(HrtfSdifKeys(2), HrtfSdifWriter::FrameType("XOTH", {{"XCAR", "Position"}}));
    // Stream 2 is written before stream 1, with the foreign frame between them: points are placed
    // by stream number, not by their order in the file.
    HrtfBiquadFrame(w, 2, 90.0, -0.5, 20.0);
    w.Frame("XOTH", 1, 0.0, {HrtfM("XCAR", 1, 3, {0, 0, 0})});
    HrtfBiquadFrame(w, 1, 0.0, 0.25, 10.0);
    const Hrtf set(WriteSdif("set.hrtf", w));
    ASSERT_EQ(set.GetNumPoints(), 2);
    const HrtfPoint& first = set.GetPoints()[0];
    EXPECT_EQ(first.index, 0);
    // Azimuth 0 lies on +y and azimuth 90 on +x, as point 1 shows below.
    EXPECT_NEAR(first.y, 1.0f, 1e-6f);
    // 0.25 is exact in a float, so the delay can be compared without a tolerance; the same goes
    // for all the coefficients below.
    EXPECT_EQ(first.interauralDelay, 0.25f);
    // The matrix's two rows follow each other in one vector: five values of the left ear with gain
    // 10, then five of the right with gain 11.
    EXPECT_EQ(first.coefficients, (std::vector<float>{10, 0.5f, 0.25f, -0.5f, 0.25f, 11, 0.75f, 0.125f, 0.25f, 0.5f}));
    EXPECT_NEAR(set.GetPoints()[1].x, 1.0f, 1e-6f);
    EXPECT_EQ(set.GetHeader().samplingRate, 48000);
    EXPECT_EQ(set.GetHeader().fileName, Path("set.hrtf"));
    EXPECT_EQ(set.GetHeader().date, "2001");
    // The skipped frame is noted for the owner to post.
    EXPECT_EQ(set.GetWarnings(), std::vector<std::string>{"unexpected frames XOTH"});

    HrtfSdifWriter fir = HrtfSdifHeader(HrtfSdifKeys(1, "FIR", "Binaural", 2, 3));
    // An FIR set has three taps per ear here and no "XITD" matrix, which the loader refuses with
    // FIR filters. The position at distance 2 must be kept as written and not brought onto the
    // unit sphere.
    fir.Frame("HRTF", 1, 0.0, {HrtfM("XCAR", 1, 3, {0, -2, 0}), HrtfM("XFIR", 2, 3, {1, 2, 3, 4, 5, 6})});
    const Hrtf firSet(WriteSdif("fir.hrtf", fir));
    EXPECT_EQ(firSet.GetHeader().filterType, legacy::Vorta::kHrtfFir);
    EXPECT_EQ(firSet.GetPoints()[0].coefficients, (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(firSet.GetPoints()[0].y, -2.0f);

    HrtfSdifWriter oneEar = HrtfSdifHeader(HrtfSdifKeys(1, "BiquadCells", "Binaural", 1));
    // A frame with neither position nor delay is accepted. With one channel the loader sizes the
    // vector for 5 values, so a single row fills it.
    oneEar.Frame("HRTF", 1, 0.0, {HrtfM("XIIR", 1, 5, {1, 0, 0, 0, 0})});
    EXPECT_EQ(Hrtf(WriteSdif("one.hrtf", oneEar)).GetPoints()[0].ears, 1);
}

TEST_F(OlderHrtfSetTest, SdifRefusals) {
    const auto path = [&](const std::string& name) { return Path(name); };
    // Each entry pairs a set with the refusal expected for it, up to the file name. The loop at
    // the end writes the file and appends its path, which is why these texts end in a space.
    std::vector<std::pair<HrtfSdifWriter, std::string>> cases;
    {
        std::map<std::string, std::string> keys = HrtfSdifKeys(1);
        // A header that lacks one of its keys is invalid even though the frame is good.
        keys.erase("Copyright");
        HrtfSdifWriter w = HrtfSdifHeader(keys);
        HrtfBiquadFrame(w, 1, 0, 0, 1);
        cases.emplace_back(w, "invalid header ");
    }
    {
        // Stream number 0 names no point.
        HrtfSdifWriter w = HrtfSdifHeader(HrtfSdifKeys(2));
        HrtfBiquadFrame(w, 1, 0, 0, 1);
        HrtfBiquadFrame(w, 0, 0, 0, 1);
        cases.emplace_back(w, "too many HRTF frames ? ");
    }
    {
        HrtfSdifWriter w = HrtfSdifHeader(HrtfSdifKeys(2));
        HrtfBiquadFrame(w, 1, 0, 0, 1);
        // Stream 3 lies beyond the two points of the header and would index past the vector, so it
        // has to be refused before the point is touched.
        HrtfBiquadFrame(w, 3, 0, 0, 1);
        cases.emplace_back(w, "too many HRTF frames ? ");
    }
    {
        HrtfSdifWriter w = HrtfSdifHeader(HrtfSdifKeys(2));
        HrtfBiquadFrame(w, 1, 0, 0, 1);
        HrtfBiquadFrame(w, 2, 0, 0, 1);
        // All the stream numbers are in range, so the frames are read; the total of 3 against 2
        // points is refused at the end.
        HrtfBiquadFrame(w, 2, 0, 0, 1);
        cases.emplace_back(w, "invalid number of HRTF frames ? ");
    }
    {
        HrtfSdifWriter w = HrtfSdifHeader(HrtfSdifKeys(1, "FIR"));
        // The five taps per ear play no part here: the delay matrix is refused by its name before
        // its values are read.
        w.Frame("HRTF", 1, 0.0, {HrtfM("XITD", 1, 1, {0.1})});
        cases.emplace_back(w, "XITD matrix with FIR filters ? ");
    }
    {
        HrtfSdifWriter w = HrtfSdifHeader(HrtfSdifKeys(1, "FIR"));
        // The 2 by 5 matrix holds exactly the 10 values the header asks for, so the filter type is
        // the one thing wrong. The next case is its mirror image.
        w.Frame("HRTF", 1, 0.0, {HrtfM("XIIR", 2, 5, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0})});
        cases.emplace_back(w, "XIIR matrix with FIR filters ? ");
    }
    {
        HrtfSdifWriter w = HrtfSdifHeader(HrtfSdifKeys(1));
        w.Frame("HRTF", 1, 0.0, {HrtfM("XFIR", 2, 5, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0})});
        cases.emplace_back(w, "unexpected XFIR matrix ? ");
    }
    {
        HrtfSdifWriter w = HrtfSdifHeader(HrtfSdifKeys(1));
        // A position matrix must give exactly one point: two rows are refused here, and no row in
        // the next case.
        w.Frame("HRTF", 1, 0.0, {HrtfM("XCAR", 2, 3, {0, 1, 0, 1, 0, 0})});
        cases.emplace_back(w, "exception reading XCAR matrix ");
    }
    {
        HrtfSdifWriter w = HrtfSdifHeader(HrtfSdifKeys(1));
        w.Frame("HRTF", 1, 0.0, {HrtfM("XAED", 0, 3, {})});
        cases.emplace_back(w, "exception reading XAED matrix ");
    }
    {
        // A header asking for far more than the file holds is refused before anything is sized.
        HrtfSdifWriter w = HrtfSdifHeader(HrtfSdifKeys(2000000000, "BiquadCells", "Binaural", 2000000000, 2000000000));
        cases.emplace_back(w, "invalid header ");
    }
    {
        // One point needs just 24 bytes of frame header, so the first size check passes. The
        // second one refuses: 100000 * 2 values of 4 bytes are 800000 bytes, far more than this
        // file holds.
        HrtfSdifWriter w = HrtfSdifHeader(HrtfSdifKeys(1, "BiquadCells", "Binaural", 2, 100000));
        HrtfBiquadFrame(w, 1, 0, 0, 1);
        cases.emplace_back(w, "invalid header ");
    }
    {
        std::map<std::string, std::string> keys = HrtfSdifKeys(1);
        // The header reader itself has to refuse this count, because SdifHrtfCountsFit would
        // accept it: a negative need is below any file size.
        keys["NumPoints"] = "-1";
        cases.emplace_back(HrtfSdifHeader(keys), "invalid header ");
    }
    {
        // Values that are not finite would turn the output into NaN.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        HrtfSdifWriter w = HrtfSdifHeader(HrtfSdifKeys(2));
        HrtfBiquadFrame(w, 1, 0, 0, 1);
        // The NaN is value 8 of 10. With five values per ear that is ear 1, coefficient 8 - 5 = 3,
        // and stream 2 is point 1.
        w.Frame("HRTF", 2, 0.0,
                {HrtfM("XAED", 1, 3, {90, 0, 1}), HrtfM("XITD", 1, 1, {0}),
                 HrtfM("XIIR", 2, 5, {1, 0, 0, 0, 0, 1, 0, 0, nan, 0}, 8)});
        cases.emplace_back(w, "coefficient 3 of point 1 (ear 1) is not finite (nan) in ");
    }
    {
        HrtfSdifWriter w = HrtfSdifHeader(HrtfSdifKeys(1));
        // The infinite delay is refused although the position and both filters are good.
        w.Frame("HRTF", 1, 0.0,
                {HrtfM("XAED", 1, 3, {0, 0, 1}), HrtfM("XITD", 1, 1, {std::numeric_limits<double>::infinity()}, 8),
                 HrtfM("XIIR", 2, 5, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0})});
        cases.emplace_back(w, "the interaural delay of point 0 is not finite (inf) in ");
    }
    {
        // Finite values the panners cannot take: recursive cells that are unstable or on the unit
        // circle (NaN at the output), levels and taps hundreds of dB above full scale, an
        // interaural delay and sampling rates out of range.
        auto cells = [](std::vector<double> values) {
            HrtfSdifWriter w = HrtfSdifHeader(HrtfSdifKeys(1));
            w.Frame("HRTF", 1, 0.0, {HrtfM("XAED", 1, 3, {0, 0, 1}), HrtfM("XIIR", 2, 5, std::move(values), 8)});
            return w;
        };
        const std::string poles = " (poles lie within radius 0.99999) in ";
        // z² - 2.5z + 1.5 factors into (z - 1)(z - 1.5), so the poles are real and the larger
        // radius, 1.5, is the one reported.
        cases.emplace_back(cells({1, 0, 0, 0, 0, 1, 0, 0, -2.5, 1.5}),
                           "section 0 of the filter of point 0 (ear 1) has a pole at radius 1.5" + poles);
        // z² + 1 has its poles at +i and -i, exactly on the unit circle. They do not grow but
        // never decay either, so the limit lies slightly inside radius 1.
        cases.emplace_back(cells({1, 0, 0, 0, 1, 1, 0, 0, 0, 0}),
                           "section 0 of the filter of point 0 (ear 0) has a pole at radius 1" + poles);
        // A gain of 1e30 is 20 * log10(1e30) = 600 dB.
        cases.emplace_back(cells({1e30, 0, 0, 0, 0, 1, 0, 0, 0, 0}),
                           "the filter of point 0 (ear 0) reaches +600.0 dB (filter levels lie within +60 dB) in ");
        HrtfSdifWriter fir = HrtfSdifHeader(HrtfSdifKeys(1, "FIR", "Binaural", 2, 3));
        // 1e30 still fits a 4-byte float, so it arrives finite and meets the range check, not the
        // finiteness check. It is value 5 of 6, which is ear 1, tap 5 - 3 = 2.
        fir.Frame("HRTF", 1, 0.0, {HrtfM("XCAR", 1, 3, {0, 1, 0}), HrtfM("XFIR", 2, 3, {1, 0, 0, 0, 0, 1e30})});
        cases.emplace_back(fir, "coefficient 2 of point 0 (ear 1) is out of range (1e+30; taps lie within -1000 to "
                                "1000) in ");
        HrtfSdifWriter itd = HrtfSdifHeader(HrtfSdifKeys(1));
        HrtfBiquadFrame(itd, 1, 0, 2000, 1);
        cases.emplace_back(itd, "the interaural delay of point 0 is out of range (2000 ms; interaural delays lie "
                                "within -1000 to 1000 ms) in ");
        // The rates come from the header table while the frame is valid. The message prints
        // 1000000 in the stream's short form, 1e+06.
        for (const char* rate : {"0", "1000000"}) {
            std::map<std::string, std::string> keys = HrtfSdifKeys(1);
            keys["SamplingRate"] = rate;
            HrtfSdifWriter w = HrtfSdifHeader(keys);
            HrtfBiquadFrame(w, 1, 0, 0, 1);
            cases.emplace_back(w, std::string("the sampling rate is out of range (") + (rate[0] == '0' ? "0" : "1e+06") +
                                      " Hz; rates lie within 1 to 768000 Hz) in ");
        }
    }
    // Every case gets a file name of its own, so the path in the refusal shows which set was read;
    // the index is printed on a mismatch.
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string name = "case" + std::to_string(i) + ".hrtf";
        const std::string file = WriteSdif(name, cases[i].first);
        EXPECT_EQ(HrtfRefusal([&] { Hrtf set(file); }), cases[i].second + path(name)) << i;
    }
    // A coefficient matrix of the wrong size is the SDIF reader's refusal.
    HrtfSdifWriter w = HrtfSdifHeader(HrtfSdifKeys(1));
    // The header promises 2 ears of 5 coefficients, so the vector is sized to 10 before the read
    // and one row of 5 cannot fill it. loadFromSdif passes the reader's text on unchanged, so no
    // file name follows.
    w.Frame("HRTF", 1, 0.0, {HrtfM("XIIR", 1, 5, {1, 0, 0, 0, 0})});
    EXPECT_EQ(HrtfRefusal([&] { Hrtf set(WriteSdif("short.hrtf", w)); }), "Invalid XIIR matrix");
}

// The direct panner takes binaural two-ear sets of biquad cells or FIR filters; any other set is
// refused and the set in use stays, with its filter sizes.
TEST_F(OlderHrtfSetTest, DirectPannerLoadsOnlyTwoEarBinauralSets) {
    legacy::Vorta::BinauralPanningDirect panner(1, 2);
    struct Case {
        std::string name, filterType, dataType;
        int channels;
    };
    const Case refused[] = {{"one.hrtf", "BiquadCells", "Binaural", 1},
                            {"near.hrtf", "BiquadCells", "NearfieldCompensationFilter", 2},
                            {"fft.hrtf", "FFT", "Binaural", 2}};
    // One set has a single ear, one the wrong data type and one the wrong filter type. Each holds
    // the single frame its header counts, so the loader accepts it and the panner turns it down.
    for (const Case& c : refused) {
        HrtfSdifWriter w = HrtfSdifHeader(HrtfSdifKeys(1, c.filterType, c.dataType, c.channels));
        w.Frame("HRTF", 1, 0.0, {HrtfM("XCAR", 1, 3, {0, 1, 0})});
        // A set that can be read but does not suit the panner returns false. A set the loader
        // refuses throws instead, as the test of sets beyond the limits expects.
        EXPECT_FALSE(panner.LoadHrtfFromFile(WriteSdif(c.name, w))) << c.name;
        EXPECT_EQ(panner.GetHrtf().GetNumPoints(), 710);
        // The built-in filters are still in place: 25 coefficients, a gain plus 6 cells of 4.
        EXPECT_EQ(panner.GetFilterLength(), 25);
        EXPECT_EQ(panner.GetFilter(0, 1).GetCascade().GetNumCells(), 6);
    }
    // Nothing to render with: a set of filters of no coefficient, and a set of no point.
    HrtfSdifWriter empty = HrtfSdifHeader(HrtfSdifKeys(1, "BiquadCells", "Binaural", 2, 0));
    empty.Frame("HRTF", 1, 0.0, {HrtfM("XCAR", 1, 3, {0, 1, 0})});
    EXPECT_FALSE(panner.LoadHrtfFromFile(WriteSdif("empty.hrtf", empty)));
    // A file without frames agrees with a header of 0 points, so the frame count raises nothing
    // and the panner has to refuse the empty set itself.
    EXPECT_FALSE(panner.LoadHrtfFromFile(WriteSdif("none.hrtf", HrtfSdifHeader(HrtfSdifKeys(0, "FIR")))));
    EXPECT_EQ(panner.GetHrtf().GetNumPoints(), 710);
    HrtfSdifWriter fir = HrtfSdifHeader(HrtfSdifKeys(2, "FIR", "Binaural", 2, 3));
    // Point 0, straight ahead, has a unit tap at sample 0 for the left ear and at sample 1 for the
    // right. The point on the right has other taps, so picking the wrong point would show in the
    // output.
    fir.Frame("HRTF", 1, 0.0, {HrtfM("XCAR", 1, 3, {0, 1, 0}), HrtfM("XFIR", 2, 3, {1, 0, 0, 0, 1, 0})});
    fir.Frame("HRTF", 2, 0.0, {HrtfM("XCAR", 1, 3, {1, 0, 0}), HrtfM("XFIR", 2, 3, {0, 0, 1, 1, 0, 0})});
    ASSERT_TRUE(panner.LoadHrtfFromFile(WriteSdif("fir.hrtf", fir)));
    EXPECT_EQ(panner.GetFilteringMode(), 0);
    EXPECT_EQ(panner.GetFilterLength(), 3);
    EXPECT_EQ(panner.GetPointIndex(0), 0);
    // Straight ahead: the left ear's taps (1, 0, 0) pass the signal, the right ear's delay it.
    panner.Prepare(44100.0f, 64, true);
    // Twice as far as point 0 but in the same direction, so point 0's filters are expected.
    panner.SetSourcePosition(0, legacy::zorvodsp::Point3::Cartesian(0, 2, 0), true, true);
    std::vector<float> in(64, 0.0f), left(64), right(64);
    in[0] = 1.0f;
    const float* inputs[1] = {in.data()};
    float* outputs[2] = {left.data(), right.data()};
    panner.Process(outputs, inputs, 64);
    // The input is a single 1 at sample 0, so the output shows the taps directly, scaled by the
    // square root of 1/2: left at sample 0, right one sample later with nothing before it.
    EXPECT_NEAR(left[0], M_SQRT1_2, 1e-6);
    EXPECT_NEAR(right[1], M_SQRT1_2, 1e-6);
    EXPECT_NEAR(right[0], 0.0f, 1e-6f);
}

// The continuous panner refuses a one-ear set and keeps its virtual loudspeakers.
TEST_F(OlderHrtfSetTest, ContinuousPannerKeepsItsRingOnARefusedSet) {
    legacy::Vorta::BinauralPanningContinuous panner(1, 2);
    // A copy, not a reference: a reference would follow a change of the panner's speakers and the
    // comparison below could not fail.
    const std::vector<legacy::zorvodsp::Point3> ring = panner.GetVirtualSpeakers();
    HrtfSdifWriter w = HrtfSdifHeader(HrtfSdifKeys(1, "BiquadCells", "Binaural", 1));
    // The frame matches its one-channel header, so the file itself loads and the refusal comes
    // from the panner.
    w.Frame("HRTF", 1, 0.0, {HrtfM("XIIR", 1, 5, {1, 0, 0, 0, 0})});
    EXPECT_FALSE(panner.LoadHrtfFromFile(WriteSdif("one.hrtf", w)));
    EXPECT_EQ(panner.GetVirtualSpeakers(), ring);
    EXPECT_EQ(panner.GetHrtf().GetNumPoints(), 710);
}

// A set refused for its values leaves every HRTF panner rendering the set it had: the output
// equals that of a panner that never saw the refused set.
TEST_F(OlderHrtfSetTest, SetsBeyondTheLimitsLeaveThePannersSounding) {
    HrtfSdifWriter good = HrtfSdifHeader(HrtfSdifKeys(2));
    HrtfBiquadFrame(good, 1, 0, 0.25, 2);
    HrtfBiquadFrame(good, 2, 90, -0.25, 3);
    const std::string goodSet = WriteSdif("good.hrtf", good);
    HrtfSdifWriter unstable = HrtfSdifHeader(HrtfSdifKeys(1));
    // The left ear's cell has poles at 1 and 1.5; the right ear's filter is a plain gain of 1.
    unstable.Frame("HRTF", 1, 0.0, {HrtfM("XAED", 1, 3, {0, 0, 1}), HrtfM("XIIR", 2, 5, {1, 0, 0, -2.5, 1.5, 1, 0, 0, 0, 0}, 8)});
    const std::string unstableSet = WriteSdif("unstable.hrtf", unstable);
    std::string loudColl = HrtfCollText(710);
    loudColl.replace(loudColl.find("\n5, 1.005 0.00501 "), 18, "\n5, 1.005 1e30 ");
    const std::string loudSet = WriteText("loud-0-44100.coll", loudColl);
    // Renders 16 blocks with a new panner that has loaded the good set and, if asked, has then
    // been handed both refused sets. Each call starts from fresh state, so two outputs can differ
    // only through the refused loads.
    auto render = [&](int subtype, bool refusals) {
        std::unique_ptr<legacy::Vorta::Pan> pan(legacy::Vorta::Pan::Create(1, 2, legacy::Vorta::kPanBinaural, subtype));
        pan->Prepare(44100.0f, 64, true);
        EXPECT_TRUE(pan->LoadHrtfFromFile(goodSet));
        if (refusals) {
            // If nothing were thrown the refusal would be empty and find would return npos, so
            // this checks the exception as well as its text.
            EXPECT_NE(HrtfRefusal([&] { pan->LoadHrtfFromFile(unstableSet); }).find("has a pole at radius 1.5"),
                      std::string::npos);
            EXPECT_NE(HrtfRefusal([&] { pan->LoadHrtfFromFile(loudSet); }).find("entry 5 reaches +"),
                      std::string::npos);
        }
        // Azimuth 45 degrees lies midway between the set's two points, at 0 and 90 degrees.
        pan->SetSourcePosition(0, legacy::zorvodsp::Point3::Cartesian(1, 1, 0), true, true);
        std::vector<float> in(64, 0.0f), left(64), right(64), out;
        const float* inputs[1] = {in.data()};
        float* outputs[2] = {left.data(), right.data()};
        for (int b = 0; b < 16; ++b) {
            // An impulse opens every fourth block; the blocks between them are silent at the input
            // and carry just what the filters still give out.
            in[0] = b % 4 == 0 ? 1.0f : 0.0f;
            pan->Process(outputs, inputs, 64);
            out.insert(out.end(), left.begin(), left.end());
            out.insert(out.end(), right.begin(), right.end());
        }
        return out;
    };
    for (int subtype : {legacy::Vorta::kSubtypeDirect, legacy::Vorta::kSubtypeNearfield,
                        legacy::Vorta::kSubtypeContinuous}) {
        const std::vector<float> out = render(subtype, true);
        // Exact equality is meant: both panners run the same computation on the same set, so any
        // difference shows a trace of a refused load.
        EXPECT_EQ(out, render(subtype, false)) << subtype;
        double energy = 0.0;
        // Two silent outputs would also be equal, so the rendering must be shown to carry a
        // signal.
        for (float v : out) energy += double(v) * v;
        EXPECT_GT(energy, 1e-3) << subtype;
    }
}

TEST_F(OlderHrtfSetTest, CompensationSets) {
    // Without a name a compensation set is empty, unlike Hrtf, which then takes the built-in set.
    // The nearest-point search has nothing to give and returns null, so its result must be tested
    // before use.
    const NearfieldCompensationFilters empty("");
    EXPECT_EQ(empty.GetNumPoints(), 0);
    EXPECT_EQ(empty.GetNearestHrtfPoint(legacy::zorvodsp::Point3::Cartesian(0, 1, 0)), nullptr);
    std::vector<std::string> lines;
    empty.GetHeader().GetInfoLines(lines);
    // ASSERT, because the next line reads element 4 and must not run on a shorter list.
    ASSERT_GE(lines.size(), 5u);
    // Labels are padded with spaces to 40 characters: "hrtf type" has 9, so 31 follow.
    EXPECT_EQ(lines[4], std::string("hrtf type") + std::string(31, ' ') + " : NearfieldCompensationFilter");

    HrtfSdifWriter w = HrtfSdifHeader(HrtfSdifKeys(1, "BiquadCells", "NearfieldCompensationFilter"));
    HrtfBiquadFrame(w, 1, 0, 0, 3);
    const NearfieldCompensationFilters set(WriteSdif("comp.near", w));
    EXPECT_EQ(set.GetHeader().dataType, legacy::Vorta::kHrtfNearfieldCompensationFilter);
    EXPECT_EQ(set.GetNumPoints(), 1);
    // The same extension that Hrtf reads is refused here, and before the file is looked for, since
    // it does not exist.
    EXPECT_EQ(HrtfRefusal([&] { NearfieldCompensationFilters f(Path("comp.hrtf")); }),
              "invalid file extension " + Path("comp.hrtf"));
}

TEST_F(OlderHrtfSetTest, PrintedHeaderAndTypeNames) {
    const Hrtf set("");
    std::ostringstream text;
    set.GetHeader().Print(text);
    const std::string printed = text.str();
    // The built-in set comes from no file, so its first line ends right after the separator.
    EXPECT_EQ(printed.substr(0, printed.find('\n')), "filename" + std::string(32, ' ') + " : ");
    EXPECT_NE(printed.find("hrtf type" + std::string(31, ' ') + " : Binaural\n"), std::string::npos);
    EXPECT_NE(printed.find("filter type" + std::string(29, ' ') + " : BiquadCells\n"), std::string::npos);
    EXPECT_NE(printed.find("points" + std::string(34, ' ') + " : 710\n"), std::string::npos);
    std::vector<std::string> lines;
    set.GetHeader().GetInfoLines(lines);
    EXPECT_EQ(lines.size(), 15u);

    // These numbers and names are pinned as pairs: renumbering the types would break them. A
    // number past the named filter types gives an empty name.
    EXPECT_EQ(legacy::Vorta::HrtfFilterTypeFromName("Biquad"), 0);
    EXPECT_EQ(legacy::Vorta::HrtfFilterTypeFromName("SH_COEFF"), 5);
    // Starts as true so that the check below shows the call clearing it. An unknown name returns
    // 0, and the flag is what marks it as unknown.
    bool known = true;
    EXPECT_EQ(legacy::Vorta::HrtfDataTypeFromName("Other", &known), 0);
    EXPECT_FALSE(known);
    EXPECT_EQ(legacy::Vorta::HrtfDataTypeName(8), "BinauralToTransauralLeastSquares");
    EXPECT_EQ(legacy::Vorta::HrtfFilterTypeName(6), "");
}

TEST_F(OlderHrtfSetTest, NearestPointSearch) {
    const Hrtf set("");
    using legacy::zorvodsp::Point3;
    // The points lie at 1 m, so a source farther out is nearest to the one in its own direction:
    // straight up gives the zenith, and -5 degrees at 2 m gives point 261.
    EXPECT_EQ(set.GetNearestHrtfPoint(Point3::Cartesian(0, 0, 5))->index, 709);
    EXPECT_EQ(set.GetNearestHrtfPoint(Point3(-5.0f, 0.0f, 2.0f))->index, 261);
    // A position that is not finite gives the first point.
    EXPECT_EQ(set.GetNearestHrtfPoint(Point3::Cartesian(NAN, 0, 0))->index, 0);
    EXPECT_EQ(set.GetNearestHrtfPoint(Point3::Cartesian(INFINITY, -INFINITY, 0))->index, 0);
}

}  // namespace
