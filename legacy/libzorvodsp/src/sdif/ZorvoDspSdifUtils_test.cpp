// The older library's SDIF helpers over its own build of the SDIF library, on files written byte by
// byte by the SDIF test writer: matrices read as scalars, vectors, points and positions, their
// refusals, name-value lookups, the file probe and the older build's library-wide settings.
#include "sdif/ZorvoDspSdifUtils.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "math/ZorvoDspExceptions.h"
#include "sdif/testing/ZspSdifTestWriter.h"

namespace {

using legacy::zorvodsp::Point3;
using OlderSdifWriter = zsp::testing::SdifTestWriter;
using OlderSdifMatrix = zsp::testing::SdifTestWriter::Matrix;
namespace oldsdif = legacy;

// Gives each test a folder of its own and closes the handles opened through Open when the test
// ends, also after a failed assertion.
class OlderSdifUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The library must be initialised before a file is opened. The conditional form does
        // nothing after the first call, so every test can make it.
        oldsdif::SdifGenInitCond("");
        // The process id and the test name keep test processes running side by side out of each
        // other's files.
        folder_ = std::filesystem::temp_directory_path() /
                  ("legacy-sdif-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        // The handles are closed before the folder that holds their files is removed.
        for (oldsdif::sdif::SdifFileS* file : open_) oldsdif::SdifFClose(file);
        std::filesystem::remove_all(folder_);
    }

    // A second call with the same name writes to the same path, so a test that needs several files
    // side by side passes names of its own.
    std::string Write(const OlderSdifWriter& writer, const std::string& name = "set.sdif") {
        const std::string path = (folder_ / name).string();
        EXPECT_TRUE(writer.WriteTo(path));
        return path;
    }

    // Opens the file and reads its header and text chunks; the next signature is the first frame's.
    oldsdif::sdif::SdifFileS* Open(const OlderSdifWriter& writer) {
        oldsdif::sdif::SdifFileS* const file = oldsdif::SdifFOpen(Write(writer).c_str(), oldsdif::sdif::eReadFile);
        EXPECT_NE(file, nullptr);
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded above and null is returned by hand.
        if (file == nullptr) return nullptr;
        open_.push_back(file);
        // The order is fixed by the stream: the general header, then the text chunks, then the
        // frames.
        EXPECT_EQ(oldsdif::SdifFReadGeneralHeader(file), 16u);
        oldsdif::SdifFReadAllASCIIChunks(file);
        return file;
    }

    // A file of one HRTF frame holding the matrices, standing on the first matrix header.
    oldsdif::sdif::SdifFileS* AtMatrix(const std::vector<OlderSdifMatrix>& matrices) {
        OlderSdifWriter w;
        // The types are declared ahead of the frame that uses them.
        w.Header().Types(OlderSdifWriter::SpatialTypes()).Frame("HRTF", 0, 0.0, matrices);
        oldsdif::sdif::SdifFileS* const file = Open(w);
        // The frame header stands before its first matrix header and must be consumed first; after
        // both reads the stream is at the matrix data, where the readers under test expect it.
        oldsdif::SdifFReadFrameHeader(file);
        oldsdif::SdifFReadMatrixHeader(file);
        return file;
    }

    // Returns the exception's text, or an empty string when nothing was thrown, so one comparison
    // covers both outcomes. Exceptions of other types pass through and fail the test.
    template <typename Read>
    static std::string RefusalOf(Read&& read) {
        try {
            read();
        } catch (const legacy::zorvodsp::Exception& e) {
            return e.what();
        }
        return "";
    }

    std::filesystem::path folder_;
    // Handles that TearDown closes. A test that closes a handle itself must open it with SdifFOpen
    // directly, or it would be closed twice.
    std::vector<oldsdif::sdif::SdifFileS*> open_;
};

// The values are given row by row, and their number should be rows x columns. Matrices with zero
// rows take an empty list.
OlderSdifMatrix OlderSdifM(const std::string& signature, uint32_t dataType, uint32_t rows, uint32_t columns,
                           std::vector<double> values) {
    OlderSdifMatrix m;
    m.signature = signature;
    m.dataType = dataType;
    m.rows = rows;
    m.columns = columns;
    m.values = std::move(values);
    return m;
}

uint32_t OlderSignature(const std::string& text) {
    // Packs the first character into the highest byte, so "AAAA" gives 0x41414141. The cast to
    // uint8_t keeps a negative char from spreading its sign bits over the others. The text must
    // have at least four characters.
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint32_t(uint8_t(text[3]));
}

void OlderSdifExpectPoint(const Point3& p, float x, float y, float z) {
    // The tolerance absorbs single-precision sines and cosines: the cosine of 90 degrees, for one,
    // does not come out as exactly zero.
    EXPECT_NEAR(p.x, x, 1e-6f);
    EXPECT_NEAR(p.y, y, 1e-6f);
    EXPECT_NEAR(p.z, z, 1e-6f);
}

TEST_F(OlderSdifUtilsTest, NormaliseAedBringsTheTripleIntoItsRanges) {
    struct Case {
        float a, e, d, wantA, wantE, wantD;
    };
    // The limits are tested from both sides. Elevations of exactly 90 and -90 stay, as only values
    // beyond them are folded, while azimuth 180 becomes -180 because its range excludes the upper
    // end. In (0, -100, 3) the fold gives azimuth 180 and elevation -80, and the wrap then turns
    // 180 into -180.
    const Case cases[] = {
        {0, 100, 1, -180, 80, 1},   {30, 10, -2, -150, -10, 2}, {10, 90, 1, 10, 90, 1},
        {10, -90, 1, 10, -90, 1},   {180, 0, 1, -180, 0, 1},    {-180, 0, 1, -180, 0, 1},
        {0, -100, 3, -180, -80, 3}, {720, 0, 1, 0, 0, 1},       {0, 270, 1, 0, -90, 1},
    };
    for (const Case& c : cases) {
        // NormaliseAed writes through its arguments, so it gets copies and the failure messages
        // can still print the input.
        float a = c.a, e = c.e, d = c.d;
        legacy::zorvodsp::NormaliseAed(a, e, d);
        EXPECT_FLOAT_EQ(a, c.wantA) << c.a << " " << c.e << " " << c.d;
        EXPECT_FLOAT_EQ(e, c.wantE) << c.a << " " << c.e << " " << c.d;
        EXPECT_FLOAT_EQ(d, c.wantD) << c.a << " " << c.e << " " << c.d;
    }
}

TEST_F(OlderSdifUtilsTest, PositionsAndPointsFromThreeColumnMatrices) {
    oldsdif::sdif::SdifFileS* const file =
        AtMatrix({OlderSdifM("XAED", 4, 5, 3, {0, 0, 1, 90, 0, 1, 0, 90, 2, 0, 100, 1, -180, 80, 1}),
                  OlderSdifM("XCAR", 8, 2, 3, {1.5, -2, 3, 0.25, 0, -1})});
    std::vector<Point3> positions;
    const int32_t bytes = legacy::zorvodsp::SdifReadPositions(file, positions, true);
    // The count covers the data alone: 5 rows of 3 values at 4 bytes, without the padding.
    EXPECT_EQ(bytes, 5 * 3 * 4);
    ASSERT_EQ(positions.size(), 5u);
    OlderSdifExpectPoint(positions[0], 0, 1, 0);
    OlderSdifExpectPoint(positions[1], 1, 0, 0);
    OlderSdifExpectPoint(positions[2], 0, 0, 2);
    // (0, 100, 1) normalised is (-180, 80, 1): behind and above.
    OlderSdifExpectPoint(positions[3], 0, -std::cos(80.0f * 0.0174532925f), std::sin(80.0f * 0.0174532925f));
    // This row was written already normalised, so it must land on the same point as the row before
    // it.
    OlderSdifExpectPoint(positions[4], positions[3].x, positions[3].y, positions[3].z);
    // The 60 data bytes are not a multiple of SDIF's 8-byte alignment. Without reading the
    // padding, the next matrix header would be read from the wrong position.
    oldsdif::SdifFReadPadding(file, oldsdif::SdifFPaddingCalculate(file->BinaryStream, std::size_t(bytes)));

    // A Float8 matrix: the values come out as floats.
    ASSERT_EQ(oldsdif::SdifFReadMatrixHeader(file), 16u);
    // Starts longer than the matrix to show that the reader also shrinks the vector to one point
    // per row.
    std::vector<Point3> points(7);
    EXPECT_EQ(legacy::zorvodsp::SdifReadPoints(file, points), 2 * 3 * 8);
    ASSERT_EQ(points.size(), 2u);
    // Compared exactly: these values have exact single-precision forms, so narrowing from Float8
    // loses nothing.
    EXPECT_EQ(points[0], Point3::Cartesian(1.5f, -2.0f, 3.0f));
    EXPECT_EQ(points[1], Point3::Cartesian(0.25f, 0.0f, -1.0f));
}

TEST_F(OlderSdifUtilsTest, ScalarsAndVectors) {
    oldsdif::sdif::SdifFileS* const file = AtMatrix({OlderSdifM("XITD", 8, 1, 1, {0.000625}),
                                                   OlderSdifM("XFIR", 4, 2, 3, {1, 2, 3, 4, 5, 6}),
                                                   OlderSdifM("XFIR", 4, 0, 1, {})});
    float itd = 0.0f;
    EXPECT_EQ(legacy::zorvodsp::SdifReadScalar(file, itd), 8);
    EXPECT_FLOAT_EQ(itd, 0.000625f);
    // No padding is read in this test: 8 and 24 data bytes both end on the 8-byte boundary, so the
    // next header follows at once.
    oldsdif::SdifFReadMatrixHeader(file);
    std::vector<float> taps(6);
    EXPECT_EQ(legacy::zorvodsp::SdifReadVector(file, taps), 24);
    EXPECT_EQ(taps, (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

TEST_F(OlderSdifUtilsTest, EmptyMatricesReadNothing) {
    oldsdif::sdif::SdifFileS* const file = AtMatrix({OlderSdifM("XCAR", 4, 0, 3, {}), OlderSdifM("XFIR", 4, 0, 4, {})});
    // Filled beforehand, so that an empty result proves the reader cleared it.
    std::vector<Point3> points(3);
    EXPECT_EQ(legacy::zorvodsp::SdifReadPoints(file, points), 0);
    EXPECT_TRUE(points.empty());
    oldsdif::SdifFReadMatrixHeader(file);
    std::vector<float> none;
    EXPECT_EQ(legacy::zorvodsp::SdifReadVector(file, none), 0);
    // The empty matrix's header is still the current one, so the same matrix is now refused for
    // its size: it holds 0 values and the vector wants 2.
    std::vector<float> some(2, 7.0f);
    EXPECT_EQ(RefusalOf([&] { legacy::zorvodsp::SdifReadVector(file, some); }), "Invalid XFIR matrix");
    EXPECT_EQ(some, (std::vector<float>{7.0f, 7.0f}));
}

TEST_F(OlderSdifUtilsTest, MatricesOfTheWrongShapeOrTypeAreRefusedBeforeReading) {
    // 1 x 2 for a scalar, a 32-bit integer scalar, 2 columns for points, a text vector of the right
    // size (the type is checked first), 4 columns for positions: each refused, the file left at
    // the start of the matrix data, the output unchanged.
    oldsdif::sdif::SdifFileS* const file = AtMatrix({OlderSdifM("XITD", 4, 1, 2, {1, 2}),
                                                   OlderSdifM("XITD", 0x0104, 1, 1, {3}),
                                                   OlderSdifM("XCAR", 4, 1, 2, {1, 2}),
                                                   OlderSdifM("XFIR", 0x0104, 1, 2, {1, 2}),
                                                   OlderSdifM("XAED", 4, 1, 4, {1, 2, 3, 4})});
    // The outputs start with recognisable values, so any write by a refused read would show at the
    // end of the test.
    float scalar = 9.0f;
    std::vector<Point3> points(1, Point3::Cartesian(7, 7, 7));
    std::vector<float> vector(2, 5.0f);
    // Steps to the next matrix. The skip works only from the start of the matrix data, so it
    // relies on the refused reader having consumed nothing.
    const auto next = [&] {
        const long at = std::ftell(file->BinaryStream);
        oldsdif::SdifFSkipMatrixData(file);
        EXPECT_GT(std::ftell(file->BinaryStream), at);
        oldsdif::SdifFReadMatrixHeader(file);
    };
    EXPECT_EQ(RefusalOf([&] { legacy::zorvodsp::SdifReadScalar(file, scalar); }), "Invalid XITD matrix");
    next();
    EXPECT_EQ(RefusalOf([&] { legacy::zorvodsp::SdifReadScalar(file, scalar); }), "Invalid XITD matrix");
    next();
    EXPECT_EQ(RefusalOf([&] { legacy::zorvodsp::SdifReadPoints(file, points); }), "Invalid XCAR matrix");
    next();
    EXPECT_EQ(RefusalOf([&] { legacy::zorvodsp::SdifReadVector(file, vector); }), "Invalid XFIR matrix");
    next();
    EXPECT_EQ(RefusalOf([&] { legacy::zorvodsp::SdifReadPositions(file, points, true); }), "Invalid XAED matrix");
    EXPECT_EQ(scalar, 9.0f);
    EXPECT_EQ(points, std::vector<Point3>(1, Point3::Cartesian(7, 7, 7)));
    EXPECT_EQ(vector, std::vector<float>(2, 5.0f));
}

TEST_F(OlderSdifUtilsTest, AbsurdRowCountsAreRefusedBeforeAnyAllocation) {
    // Headers declaring far more rows than the file holds (the data is a single row).
    for (const uint32_t rows : {2u, 1000000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        OlderSdifWriter w;
        w.Header().Types(OlderSdifWriter::SpatialTypes());
        // The frame size adds the rest of the frame header, the matrix header, and the data with
        // its padding, 16 bytes each.
        w.FrameHeader("HRTF", 16 + 16 + 16, 0.0, 0, 1).Signature("XAED").U32(4).U32(rows).U32(3);
        // One row of three Float4 values is 12 bytes, plus 4 of padding. Even the smallest count
        // in the loop, 2 rows, needs 24 bytes where 16 are left; the largest needs 51539607540,
        // which no 32-bit byte count can hold.
        w.Raw(std::string(12, '\0')).Raw(std::string(4, '\0'));
        oldsdif::sdif::SdifFileS* const file = Open(w);
        oldsdif::SdifFReadFrameHeader(file);
        oldsdif::SdifFReadMatrixHeader(file);
        std::vector<Point3> points;
        EXPECT_EQ(RefusalOf([&] { legacy::zorvodsp::SdifReadPositions(file, points, true); }), "Invalid XAED matrix")
            << rows;
        // The vector was never resized, so the refusal came before any memory was taken for the
        // declared rows.
        EXPECT_TRUE(points.empty());
        EXPECT_NE(oldsdif::SdifFLastError(file), nullptr);
    }
}

TEST_F(OlderSdifUtilsTest, NameValueTablesAreFoundByTheirTableName) {
    OlderSdifWriter w;
    w.Header()
        .NameValueTable({{"TableName", "HrtfInfos"}, {"SamplingRate", "44100"}})
        .NameValueTable({{"TableName", "Other"}, {"SamplingRate", "1"}})
        .NameValueTable({{"TableName", "HrtfInfos"}, {"SamplingRate", "48000"}, {"Extra", "x"}})
        .Types(OlderSdifWriter::SpatialTypes());
    oldsdif::sdif::SdifFileS* const file = Open(w);
    // Two tables carry this name; the first in the file wins. Tables are numbered in file order.
    EXPECT_EQ(legacy::zorvodsp::SdifGetNameValueTableIndex(file, "HrtfInfos"), 1);
    EXPECT_EQ(legacy::zorvodsp::SdifGetNameValueTableIndex(file, "Other"), 2);
    // Names are compared exactly, including upper and lower case.
    EXPECT_EQ(legacy::zorvodsp::SdifGetNameValueTableIndex(file, "hrtfinfos"), -1);
    std::string value = "unchanged";
    EXPECT_TRUE(legacy::zorvodsp::SdifGetNameValue(value, file, "HrtfInfos", "SamplingRate"));
    EXPECT_EQ(value, "44100");
    value = "unchanged";
    // "Extra" stands only in the second table called "HrtfInfos", which the lookup never reaches.
    EXPECT_FALSE(legacy::zorvodsp::SdifGetNameValue(value, file, "HrtfInfos", "Extra"));
    EXPECT_FALSE(legacy::zorvodsp::SdifGetNameValue(value, file, "Missing", "SamplingRate"));
    EXPECT_EQ(value, "unchanged");

    // A file without any name-value table must give the same answers as one where the name is
    // missing.
    OlderSdifWriter bare;
    bare.Header().Types(OlderSdifWriter::SpatialTypes());
    oldsdif::sdif::SdifFileS* const without = Open(bare);
    EXPECT_EQ(legacy::zorvodsp::SdifGetNameValueTableIndex(without, "HrtfInfos"), -1);
    EXPECT_FALSE(legacy::zorvodsp::SdifGetNameValue(value, without, "HrtfInfos", "SamplingRate"));
}

TEST_F(OlderSdifUtilsTest, IsSdifFileProbesTheSignatureSilently) {
    OlderSdifWriter w;
    w.Header();
    const std::string sdif = Write(w, "a.sdif");
    // Three kinds of bad start: a signature cut short, four full bytes of another format, and no
    // bytes at all.
    const std::string three = Write(OlderSdifWriter().Raw("SDI"), "three.sdif");
    const std::string other = Write(OlderSdifWriter().Raw("RIFF0000WAVE"), "b.sdif");
    const std::string empty = Write(OlderSdifWriter(), "empty.sdif");
    // Switched off first, to show that the probe leaves the output on whatever the setting was
    // before.
    oldsdif::gSdifErrorOutputEnabled.store(0);
    EXPECT_TRUE(legacy::zorvodsp::IsSdifFile(sdif));
    EXPECT_EQ(oldsdif::gSdifErrorOutputEnabled.load(), 1);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(legacy::zorvodsp::IsSdifFile(three));
    EXPECT_FALSE(legacy::zorvodsp::IsSdifFile(other));
    EXPECT_FALSE(legacy::zorvodsp::IsSdifFile(empty));
    EXPECT_FALSE(legacy::zorvodsp::IsSdifFile((folder_ / "missing.sdif").string()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // The failing probes, too, must leave the switch on.
    EXPECT_EQ(oldsdif::gSdifErrorOutputEnabled.load(), 1);
}

TEST_F(OlderSdifUtilsTest, SignatureTextsComeFromOneRingOfEight) {
    char* const first = oldsdif::SdifSignatureToString(OlderSignature("AAAA"));
    // Only positions relative to the first text are checked, since earlier calls in the process
    // may have left the ring at any slot.
    std::vector<char*> texts{first};
    for (const char* s : {"BBBB", "CCCC", "DDDD", "EEEE", "FFFF", "GGGG", "HHHH"})
        texts.push_back(oldsdif::SdifSignatureToString(OlderSignature(s)));
    EXPECT_STREQ(first, "AAAA");
    EXPECT_STREQ(texts[7], "HHHH");
    // The ninth text takes the slot of the first, so a pointer kept across eight further calls
    // shows another signature. Callers that keep a text must copy it.
    char* const ninth = oldsdif::SdifSignatureToString(OlderSignature("IIII"));
    EXPECT_EQ(ninth, first);
    EXPECT_STREQ(first, "IIII");
    // The ring is the process's: another thread continues it.
    char* fromThread = nullptr;
    // Joined before the pointer is read, so the tenth text is complete; it follows the ninth into
    // the second slot.
    std::thread([&] { fromThread = oldsdif::SdifSignatureToString(OlderSignature("JJJJ")); }).join();
    EXPECT_EQ(fromThread, texts[1]);
    EXPECT_STREQ(texts[1], "JJJJ");
}

TEST_F(OlderSdifUtilsTest, NamedFilesSeekAndStandardStreamsDoNot) {
    OlderSdifWriter w;
    w.Header();
    // Opened directly and not through Open, because the test closes the handle itself.
    oldsdif::sdif::SdifFileS* const named = oldsdif::SdifFOpen(Write(w).c_str(), oldsdif::sdif::eReadFile);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->CanSeek, 1);
    oldsdif::SdifFClose(named);
    for (const char* name : {"-", "stdin"}) {
        oldsdif::sdif::SdifFileS* const standard = oldsdif::SdifFOpen(name, oldsdif::sdif::eReadFile);
        ASSERT_NE(standard, nullptr) << name;
        EXPECT_EQ(standard->CanSeek, 0) << name;
        oldsdif::SdifFClose(standard);
    }
}

TEST_F(OlderSdifUtilsTest, AShortRowIsAFileErrorAndTheHostGoesOn) {
    OlderSdifWriter w;
    w.Header().Types(OlderSdifWriter::SpatialTypes());
    // The matrix declares one Float4 value, 4 bytes, but the file ends after two.
    w.FrameHeader("HRTF", 64, 0.0, 0, 1).Signature("XITD").U32(4).U32(1).U32(1).Raw("ab");
    oldsdif::sdif::SdifFileS* const file = Open(w);
    oldsdif::SdifFReadFrameHeader(file);
    oldsdif::SdifFReadMatrixHeader(file);
    float value = 3.0f;
    // The header already tells that the data is beyond the end of the file.
    EXPECT_EQ(RefusalOf([&] { legacy::zorvodsp::SdifReadScalar(file, value); }), "");
    // A short scalar row raises no exception: the library's recorded error is what tells the
    // caller.
    oldsdif::sdif::SdifErrorS* const error = oldsdif::SdifFLastError(file);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->Tag, oldsdif::sdif::eEofError);
    // The output is written only after a complete row, so it keeps its earlier value.
    EXPECT_EQ(value, 3.0f);
}

// Runs check in a child process whose current folder is a fresh one holding the given files, so
// that the library initialises there; true when the child exits with 0.
bool OlderSdifInFreshProcess(const std::filesystem::path& folder, const std::vector<std::pair<std::string, std::string>>& files,
                    bool (*check)()) {
    std::filesystem::create_directories(folder);
    for (const auto& [name, text] : files) std::ofstream(folder / name) << text;
    // Flushes all output streams before the fork; otherwise text still buffered would exist in
    // both processes and could be printed twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // The folder must be changed before check runs, since the library looks for its type file
        // in the current folder. The child leaves through _exit, so that the test program's own
        // cleanup does not run a second time there.
        if (::chdir(folder.c_str()) != 0) ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no exit code and counts as a failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool OlderSdifMatrixTypeKnown(const char* signature) {
    oldsdif::sdif::SdifFileS* const file = oldsdif::SdifFOpen("Predefined", oldsdif::sdif::ePredefinedTypes);
    if (file == nullptr) return false;
    // Error output is off during the lookup, because an unknown type is one of the expected
    // answers here.
    oldsdif::gSdifErrorOutputEnabled.store(0);
    const bool known = oldsdif::SdifTestMatrixType(file, OlderSignature(signature)) != nullptr;
    oldsdif::gSdifErrorOutputEnabled.store(1);
    oldsdif::SdifFClose(file);
    return known;
}

TEST_F(OlderSdifUtilsTest, TypeFileOfTheCurrentFolderWithoutTheEnvironment) {
    // Initialisation happens once: a second call keeps the predefined types.
    oldsdif::sdif::SdifFileS* const predefined = oldsdif::gSdifPredefinedTypes;
    oldsdif::SdifGenInitCond("");
    // An unchanged pointer shows that the second call built no new set of types.
    EXPECT_EQ(oldsdif::gSdifPredefinedTypes, predefined);
    // This process is initialised already: a child initialises again in a folder of its own.
    // No "SdifTypes.STYP": the built-in types (1NVT, 1GAI), nothing printed; a variable naming a
    // type file is not consulted.
    const std::string extra = "SDIF\n1TYP\n{\n1MTD XEXT {value}\n}\nENDF\n";
    std::filesystem::create_directories(folder_ / "elsewhere");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // child starts.
    std::ofstream(folder_ / "elsewhere" / "types.styp") << extra;
    ::setenv("SDIFTYPES", (folder_ / "elsewhere" / "types.styp").c_str(), 1);
    ::testing::internal::CaptureStderr();
    // The check is passed as a plain function pointer, so the lambda can capture nothing.
    EXPECT_TRUE(OlderSdifInFreshProcess(folder_ / "plain", {}, [] {
        // The unconditional form is needed: the child inherits the parent's initialised state, and
        // the conditional one would do nothing.
        oldsdif::SdifGenInit("");
        return oldsdif::gSdifPredefinedTypes != nullptr && OlderSdifMatrixTypeKnown("1GAI") &&
               OlderSdifMatrixTypeKnown("1NVT") && !OlderSdifMatrixTypeKnown("XEXT");
    }));
    // The child inherits the redirected error stream, so this covers what the child printed as
    // well.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ::unsetenv("SDIFTYPES");
    // "SdifTypes.STYP" in the current folder defines an extra type for every file read afterwards.
    EXPECT_TRUE(OlderSdifInFreshProcess(folder_ / "typed", {{"SdifTypes.STYP", extra}}, [] {
        // Runs after the change of folder, so it finds the type file written there; the lookup of
        // "XEXT" then succeeds where the plain folder's failed.
        oldsdif::SdifGenInit("");
        return OlderSdifMatrixTypeKnown("XEXT");
    }));
}

}  // namespace
