/*
 * Captures standard error around scoped exceptions to check both the report text and the moment it
 * is written. Further tests cover the file-name splitter, the guarded vector operations and the
 * Point3 constructor. A vector whose allocator throws on every allocation drives the branches of
 * the failure translation.
 */
#include "math/ZorvoDspExceptions.h"

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/ZorvoDspPoint3.h"
#include "math/ZorvoDspVectorImplementation.h"

namespace legacy::zorvodsp {
namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

TEST(LegacyExceptions, ReportTexts) {
    // Written when the exception (its last copy) ends.
    CaptureStderr();
    {
        const Exception longForm(String("no snapshot"), "/src/geometry/ZorvoDspCoordinatesSnapshot.cpp", 545, true,
                                 false);
        EXPECT_STREQ(longForm.what(), "no snapshot");
        EXPECT_EQ(longForm.GetLine(), 545);
    }
    // The last three line ends are two from the composed text and one from the Report destructor.
    EXPECT_EQ(GetCapturedStderr(),
              "Exception occured in : ZorvoDspCoordinatesSnapshot.cpp at line 545 : \n"
              "  no snapshot\n\n\n");
    CaptureStderr();
    { const Exception shortForm(String("no snapshot"), "x.cpp", 545, false, false); }
    EXPECT_EQ(GetCapturedStderr(), "Exception occured : no snapshot\n\n\n");

    // Copies share the one report, written when the last goes.
    CaptureStderr();
    {
        std::vector<Exception> copies;
        {
            const Exception original(String("shared"), "x.cpp", 1, false, false);
            copies.push_back(original);
            // Growing the vector also copies and destroys elements, as Exception has no move
            // constructor. None of those is the last copy, so nothing may be written yet.
            copies.push_back(copies.back());
        }
        // The original has ended, but the vector's copies still hold the report. Reading ends this
        // capture, so a new one starts before the vector itself goes.
        EXPECT_EQ(GetCapturedStderr(), "");
        EXPECT_EQ(copies.front().GetFileName(), "x.cpp");
        CaptureStderr();
    }
    EXPECT_EQ(GetCapturedStderr(), "Exception occured : shared\n\n\n");

    // A report a handler posted leaves no copy on standard error, through any copy; re-raised
    // from another exception, the outer one carries the report.
    CaptureStderr();
    try {
        throw Exception(String("posted"), "x.cpp", 2, true, false);
    } catch (const std::exception& e) {
        // The handler knows only std::exception, so the free function has to find the library
        // type. The thrown object ends with the handler and must stay silent.
        MarkReported(e);
    }
    {
        const Exception inner(String("inner"), "x.cpp", 3, false, false);
        // Takes the std::exception overload, which marks inner as reported. Both objects end at
        // the brace, yet the text may appear once, written by outer.
        const Exception outer(inner, "y.cpp", 4, false, false);
        EXPECT_STREQ(outer.what(), "inner");
    }
    EXPECT_EQ(GetCapturedStderr(), "Exception occured : inner\n\n\n");

    CaptureStderr();
    {
        // A null path is allowed and gives an empty file name.
        const Exception fromStandard(std::runtime_error("bad"), nullptr, 0, false, false);
        const UnknownException unknown("a/b.cpp", 3, false, false);
        EXPECT_STREQ(fromStandard.what(), "bad");
        EXPECT_EQ(fromStandard.GetFileName(), "");
        EXPECT_STREQ(unknown.what(), "unknown exception");
    }
    // Ends the capture; the two reports written above are discarded unchecked.
    GetCapturedStderr();
}

// The cases cover both separators, a relative path, trailing separators behind white space, a bare
// name and an empty path.
TEST(LegacyExceptions, FileNameIsTheLastComponent) {
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"../lib/../text/ZorvoDspString.cpp", "ZorvoDspString.cpp"},
        {"C:\\src\\text\\ZorvoDspString.cpp", "ZorvoDspString.cpp"},
        {"  /a/b/file.h//  ", "file.h"},
        {"plain.cpp", "plain.cpp"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SourceFileName(c.path), c.name) << c.path;
}

TEST(LegacyExceptions, StandardErrorWriter) {
    CaptureStderr();
    WriteToStandardError("unknwon method : x");
    EXPECT_EQ(GetCapturedStderr(), "unknwon method : x\n\n");
    EXPECT_TRUE(GetCallerLocation().IsEmpty());
}

// An allocator whose allocations fail in a chosen way, to reach every translation path.
enum class Failure { outOfMemory, standard, other };
// The converting constructor carries the chosen failure over when a container rebinds the
// allocator to another type. No allocation ever succeeds, so deallocate has nothing to free.
template <typename T>
struct FailingAllocator {
    using value_type = T;
    Failure failure = Failure::outOfMemory;
    FailingAllocator() = default;
    explicit FailingAllocator(Failure f) : failure(f) {}
    template <typename U>
    FailingAllocator(const FailingAllocator<U>& other) : failure(other.failure) {}
    T* allocate(std::size_t) {
        switch (failure) {
            case Failure::outOfMemory: throw std::bad_alloc();
            case Failure::standard: throw std::length_error("too long");
            // An int is not a std::exception, so the translation has no what() to quote and must
            // use its "unknown exception" text.
            case Failure::other: throw 42;
        }
        // Reached by none of the three enumerators; it gives the function a return on the
        // remaining path.
        return nullptr;
    }
    void deallocate(T*, std::size_t) {}
    template <typename U>
    bool operator==(const FailingAllocator<U>&) const { return true; }
};

TEST(LegacyGuardedOperations, ResizeFailureTexts) {
    struct Case {
        Failure failure;
        const char* message;
    } cases[] = {
        {Failure::outOfMemory, "out of memory occured in "},
        {Failure::standard, "exception too long occured in "},
        {Failure::other, "unknown exception occured in "},
    };
    for (const Case& c : cases) {
        // The braces pass the allocator, not an element: the vector starts empty, and the failure
        // comes from the growth in ResizeOrThrow.
        std::vector<float, FailingAllocator<float>> values{FailingAllocator<float>(c.failure)};
        CaptureStderr();
        try {
            ResizeOrThrow(values, 10);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            // The expected messages end in "in " because the caller location appended after it is
            // empty.
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.GetLine(), 0);
        }
        // Read after the handler, once the caught exception has ended and written its report.
        EXPECT_EQ(GetCapturedStderr(), std::string("Exception occured : ") + c.message + "\n\n\n");
    }
}

TEST(LegacyGuardedOperations, AppendFailures) {
    std::vector<int, FailingAllocator<int>> values{FailingAllocator<int>(Failure::other)};
    CaptureStderr();
    // A failure of unknown type must arrive as the derived class. Its report goes into the same
    // capture as the one below, hence the search with find at the end.
    EXPECT_THROW(PushBackOrThrow(values, 1), UnknownException);
    std::vector<int, FailingAllocator<int>> others{FailingAllocator<int>(Failure::outOfMemory)};
    try {
        PushBackOrThrow(others, 1);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "out of memory occured");
        // The location is that of the header holding PushBackOrThrow, not of this test; the line
        // number is left out of the check.
        EXPECT_EQ(e.GetFileName(), "ZorvoDspVectorImplementation.h");
    }
    const std::string report = GetCapturedStderr();
    EXPECT_NE(report.find("Exception occured in : ZorvoDspVectorImplementation.h at line "),
              std::string::npos);
}

TEST(LegacyGuardedOperations, ResizesFillWithZeros) {
    // The existing element is nonzero, so new elements filled with copies of it would be noticed.
    std::vector<Point3> points(1, Point3(90.0f, 0.0f, 1.0f));
    ResizeOrThrow(points, 3);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[2], Point3());
    std::vector<String> texts;
    ResizeOrThrow(texts, 2);
    EXPECT_TRUE(texts[1].IsEmpty());
    std::vector<float> floats;
    SafeResize(floats, 4);
    EXPECT_EQ(floats[3], 0.0f);
    std::vector<float> appended;
    PushBackOrThrow(appended, 2.0f);
    EXPECT_EQ(appended.back(), 2.0f);
}

// The expected values follow x = d cos(e) sin(a), y = d cos(e) cos(a), z = d sin(e). For azimuth
// 45, elevation 30 and distance 2 the horizontal part is 1.7320508, so x and y are 1.2247449 and z
// is 1.
TEST(LegacyPoint3, DegreesConstructorFollowsTheViewerConvention) {
    struct Case {
        float azimuth, elevation, distance;
        float x, y, z;
    } cases[] = {
        {0, 0, 1, 0, 1, 0},          // in front
        {90, 0, 1, 1, 0, 0},         // to the right
        {-30, 0, 1, -0.5f, 0.8660254f, 0},
        {180, 0, 2, 0, -2, 0},
        {0, 90, 3, 0, 0, 3},
        {45, 30, 2, 1.2247449f, 1.2247449f, 1},
    };
    for (const Case& c : cases) {
        const Point3 p(c.azimuth, c.elevation, c.distance);
        // A tolerance is needed because pi / 2 has no exact floating-point value, so the cosine of
        // 90 degrees may come out slightly off zero.
        EXPECT_NEAR(p.x, c.x, 1e-6f) << c.azimuth << " " << c.elevation;
        EXPECT_NEAR(p.y, c.y, 1e-6f) << c.azimuth << " " << c.elevation;
        EXPECT_NEAR(p.z, c.z, 1e-6f) << c.azimuth << " " << c.elevation;
    }
    const Point3 q = Point3::Cartesian(1, 2, 3);
    EXPECT_EQ(q.Copy(), q);
}

}  // namespace
}  // namespace legacy::zorvodsp
