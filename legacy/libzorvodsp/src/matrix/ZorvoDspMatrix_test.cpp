/*
 * Pins down the matrix class by exact results: printed text compared character by character,
 * products of small whole numbers compared with EXPECT_EQ, and saved files compared byte by byte.
 * Most cases start from the matrix twoByThree builds. The file cases run in a fixture that gives
 * the process its own temporary folder and points XDG_DATA_HOME into it, so replaced files can be
 * found and checked there. Expected binary content is assembled by int32s and doubles, then set
 * against what bytesOf reads back.
 */
#include "matrix/ZorvoDspMatrix.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "matrix/ZorvoDspMatFile.h"

namespace legacy::zorvodsp {
namespace {

namespace fs = std::filesystem;

// The single index runs along rows, so this is [[1, 2, 3], [4, 5, 6]]. Small whole numbers are
// exact in float, which is what lets the tests compare for equality.
Matrix<float> twoByThree() {
    Matrix<float> m(2, 3);
    for (uint32_t k = 0; k < 6; ++k) m[k] = static_cast<float>(k + 1);
    return m;
}

template <typename Print>
std::string textOf(Print print) {
    std::ostringstream os;
    print(os);
    return os.str();
}

TEST(LegacyMatrix, TextForms) {
    const Matrix<float> m = twoByThree();
    // An integer second argument gives the number of decimals.
    EXPECT_EQ(textOf([&](std::ostream& os) { m.Print(os, 1, "m"); }),
              "matrix 2 x 3\nm = \n1.0 2.0 3.0 \n4.0 5.0 6.0 \n");
    // A String second argument is a printf format instead, and an empty name drops the "m = "
    // line.
    EXPECT_EQ(textOf([&](std::ostream& os) { m.Print(os, String("%g"), ""); }), "matrix 2 x 3\n1 2 3 \n4 5 6 \n");
    // The size line becomes a % comment and each line inside the brackets ends in a continuation,
    // so the output can be pasted as one statement.
    EXPECT_EQ(textOf([&](std::ostream& os) { m.PrintMatlabLike(os, 1, ""); }),
              "% matrix 2 x 3\n[ ...\n1.0 2.0 3.0 ; ...\n4.0 5.0 6.0 ; ...\n...\n]; \n");
    EXPECT_EQ(textOf([&](std::ostream& os) { m.PrintMatlabLike(os, String("%.2f"), "a"); }),
              "% matrix 2 x 3\na = [ ...\n1.00 2.00 3.00 ; ...\n4.00 5.00 6.00 ; ...\n...\n]; \n");
    // The array gets one "c" for each column. The first row is padded with blanks to the width of
    // the \noalign prefix, so the rows line up in the source.
    EXPECT_EQ(textOf([&](std::ostream& os) { m.PrintLatexLike(os, 0, "m"); }),
              "\\begin{equation}\n\\begin{pmatrix}\nm = \n\\begin{array}{ccc}\n"
              "                     1  & 2  & 3  \\\\ \n"
              "\\noalign{\\smallskip} 4  & 5  & 6  \\\\ \n"
              "\\end{array}\n\\end{pmatrix}\n\\end{equation}\n");

    // A default-constructed matrix is 0 x 0: the header and frame still print, with no rows
    // between them.
    const Matrix<float> empty;
    EXPECT_EQ(textOf([&](std::ostream& os) { empty.Print(os, 2, "e"); }), "matrix 0 x 0\ne = \n");
    EXPECT_EQ(textOf([&](std::ostream& os) { empty.PrintMatlabLike(os, 2, ""); }), "% matrix 0 x 0\n[ ...\n...\n]; \n");

    Matrix<Complex<float>> c(1, 2);
    c[0] = Complex<float>(1.0f, 2.0f);
    c[1] = Complex<float>(0.0f, -1.5f);
    // An element with both parts prints in parentheses, while a zero real part leaves only the
    // imaginary part, without them.
    EXPECT_EQ(textOf([&](std::ostream& os) { c.Print(os, 2, ""); }), "matrix 1 x 2\n( 1.00 + 2.00j ) -1.50j \n");
}

TEST(LegacyMatrix, ShapesAndProducts) {
    Matrix<float> m = twoByThree();
    const Matrix<float> t = Matrix<float>::Transposed(m);
    ASSERT_EQ(t.GetNumRows(), 3u);
    // t(2, 1) is m(1, 2), the last element, 6.
    EXPECT_EQ(t(2, 1), 6.0f);
    EXPECT_EQ(t(1, 0), 2.0f);

    const Matrix<float> p = m.Multiply(t);  // [[14, 32], [32, 77]]
    ASSERT_EQ(p.GetNumRows(), 2u);
    ASSERT_EQ(p.GetNumColumns(), 2u);
    EXPECT_EQ(p.GetData(), (std::vector<float>{14, 32, 32, 77}));

    // A non-square matrix must swap its dimensions as well as move its elements. The square case
    // below keeps its shape, so it is checked separately: 1 2 3 4 becomes 1 3 2 4.
    m.TransposeInPlace();
    EXPECT_EQ(m.GetNumRows(), 3u);
    EXPECT_EQ(m.GetData(), t.GetData());
    Matrix<double> square(2, 2);
    square[0] = 1, square[1] = 2, square[2] = 3, square[3] = 4;
    square.TransposeInPlace();
    EXPECT_EQ(square.GetData(), (std::vector<double>{1, 3, 2, 4}));

    // Matrix-vector products; an output of the right shape keeps its storage.
    const Matrix<float> a = twoByThree();
    std::vector<float> y;
    // y starts empty, so Multiply has to size it. The rows give 1 - 3 = -2 and 4 - 6 = -2.
    a.Multiply(y, {1.0f, 0.0f, -1.0f});
    EXPECT_EQ(y, (std::vector<float>{-2.0f, -2.0f}));
    Matrix<float> column(2, 1);
    // Taken before the call, so that a reallocation would show up as a different pointer.
    const float* storage = column.Data();
    a.Multiply(column, std::vector<float>{1.0f, 1.0f, 1.0f});
    EXPECT_EQ(column.Data(), storage);
    EXPECT_EQ(column.GetData(), (std::vector<float>{6.0f, 15.0f}));
    // The opposite case: a 4 x 4 output has the wrong shape and must come back as 2 x 1.
    Matrix<float> other(4, 4);
    a.Multiply(other, std::vector<float>{1.0f, 1.0f, 1.0f});
    EXPECT_EQ(other.GetNumRows(), 2u);
    EXPECT_EQ(other.GetNumColumns(), 1u);
    std::vector<Complex<float>> zc;
    a.Multiply(zc, {Complex<float>(1, 1), Complex<float>(0, 2), Complex<float>(1, 0)});
    EXPECT_EQ(zc[0].re, 4.0f);  // 1 + 0 + 3
    EXPECT_EQ(zc[0].im, 5.0f);  // 1 + 4
    // Second row: 4(1 + i) + 5(2i) + 6 = 10 + 14i.
    EXPECT_EQ(zc[1].re, 10.0f);
    EXPECT_EQ(zc[1].im, 14.0f);

    Matrix<float> d(3, 3);
    d.SetDiagonal(2.0f);
    EXPECT_EQ(d.GetData(), (std::vector<float>{2, 0, 0, 0, 2, 0, 0, 0, 2}));
    Matrix<float> small(1, 2);
    small[0] = 7, small[1] = 8;
    // The offsets are row, then column, so the 1 x 2 block lands on (2, 1) and (2, 2) and replaces
    // the diagonal 2 there by 8.
    d.SetSubMatrix(small, 2, 1);
    EXPECT_EQ(d(2, 1), 7.0f);
    EXPECT_EQ(d(2, 2), 8.0f);
    EXPECT_EQ(d.MultiplyByScalar(0.5f)(0, 0), 1.0f);
    // MultiplyByScalar returns a new matrix and leaves d alone, so this is 8 - 4 = 4.
    EXPECT_EQ(d.ElementwiseDifference(d.MultiplyByScalar(0.5f))(2, 2), 4.0f);
    // This one changes d itself, here with d also as the operand: 7 * 7 = 49.
    d.ElementwiseMultiply(d);
    EXPECT_EQ(d(2, 1), 49.0f);

    Matrix<Complex<double>> z(1, 1), w(1, 1);
    z[0] = Complex<double>(1, 2);
    w[0] = Complex<double>(3, -4);
    z.ElementwiseMultiply(w);  // (1 + 2i)(3 - 4i) = 11 + 2i
    EXPECT_EQ(z[0].re, 11.0);
    EXPECT_EQ(z[0].im, 2.0);
    const MatrixComplex<double> copy(z);
    EXPECT_EQ(copy(0, 0).re, 11.0);
}

// Gives each test an empty folder and its own trash location. The environment variable is
// process-wide, so SetUp remembers the old value and TearDown puts it back before deleting the
// folder.
class LegacyMatrixFiles : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("legacy_matrix_" + std::to_string(getpid()));
        // Clears leftovers of an earlier run that had the same process id.
        fs::remove_all(root_);
        fs::create_directories(root_);
        // Replaced files go to the test's own trash.
        if (const char* data = std::getenv("XDG_DATA_HOME")) previousData_ = data;
        setenv("XDG_DATA_HOME", (root_ / ".data").c_str(), 1);
    }
    void TearDown() override {
        // An empty previousData_ is taken to mean that the variable was not set, so it is removed.
        if (previousData_.empty()) unsetenv("XDG_DATA_HOME");
        else setenv("XDG_DATA_HOME", previousData_.c_str(), 1);
        fs::remove_all(root_);
    }
    String at(const char* name) const { return String((root_ / name).string()); }
    static std::string bytesOf(const String& path) {
        // Binary mode keeps the bytes unchanged; a file that cannot be opened reads as an empty
        // string, which no size or content check here accepts.
        std::ifstream in(path.c_str(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    fs::path root_;
    std::string previousData_;
};

// The data element as the format lays it out, from the published layout.
std::string int32s(std::initializer_list<int32_t> values) {
    // Lowest byte first, whatever the host's byte order: 2054 is 0x0806 and gives 06 08 00 00. The
    // cast to unsigned keeps the shift well defined for negative values.
    std::string bytes;
    for (int32_t v : values)
        for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * b)) & 0xff));
    return bytes;
}
std::string doubles(std::initializer_list<double> values) {
    std::string bytes;
    for (double v : values) {
        uint64_t bits;
        // Copies the bit pattern into an integer, so that it can be shifted out lowest byte first
        // like the integers above.
        std::memcpy(&bits, &v, 8);
        for (int b = 0; b < 8; ++b) bytes.push_back(static_cast<char>((bits >> (8 * b)) & 0xff));
    }
    return bytes;
}

TEST_F(LegacyMatrixFiles, TextFileAndMatFile) {
    const Matrix<float> m = twoByThree();
    EXPECT_TRUE(m.SaveAs(at("m.txt"), 1, "m"));
    EXPECT_EQ(bytesOf(at("m.txt")), "matrix 2 x 3\nm = \n1.0 2.0 3.0 \n4.0 5.0 6.0 \n");
    EXPECT_FALSE(m.SaveAs(at("missing/m.txt"), 1, "m"));
    EXPECT_FALSE(fs::exists(root_ / "missing"));

    Matrix<float> four(2, 2);
    four[0] = 1, four[1] = 2, four[2] = 3, four[3] = 4;
    const String path = at("mat/m.mat");
    EXPECT_FALSE(four.SaveAsMatFile(path, "m", false));  // no folder is made
    EXPECT_FALSE(fs::exists(root_ / "mat"));
    fs::create_directory(root_ / "mat");
    ASSERT_TRUE(four.SaveAsMatFile(path, "m", false));
    const std::string file = bytesOf(path);
    // 128 bytes of header, an 8-byte tag and the 88 bytes that the tag announces.
    ASSERT_EQ(file.size(), 224u);
    EXPECT_EQ(file.substr(0, 27), "Created by Zorvo - Windows ");
    EXPECT_EQ(file.substr(116, 8), "        ");
    // The explicit length is needed because the literal begins with a zero byte and would
    // otherwise end there.
    EXPECT_EQ(file.substr(124, 4), std::string("\x00\x01\x49\x4d", 4));
    // The 88 counts what follows it: 16 + 16 + 16 + 8 + 32. The one-letter name is padded to 8
    // bytes, and the float values are stored as doubles, column by column, hence 1 3 2 4.
    const std::string element = int32s({14, 88, 6, 8, 6, 0, 5, 8, 2, 2, 1, 1}) + "m       " + int32s({9, 32}) +
                                doubles({1, 3, 2, 4});
    EXPECT_EQ(file.substr(128), element);

    // Appending a second variable: no second header.
    Matrix<double> one(1, 1);
    one[0] = 0.5;
    ASSERT_TRUE(one.SaveAsMatFile(path, "", false));
    const std::string appended = bytesOf(path);
    // An empty name has length 0 and no padding bytes, so the count is 16 + 16 + 8 + 8 + 8 = 56.
    EXPECT_EQ(appended.substr(224), int32s({14, 56, 6, 8, 6, 0, 5, 8, 1, 1, 1, 0, 9, 8}) + doubles({0.5}));
    // Overwriting replaces the file; the earlier one is in the trash.
    ASSERT_TRUE(one.SaveAsMatFile(path, "", true));
    EXPECT_EQ(bytesOf(path).size(), 128u + 64u);
    // (The append put the first version there as m.mat.)
    EXPECT_EQ(bytesOf(String((root_ / ".data/Trash/files/m.mat.2").string())), appended);

    Matrix<Complex<float>> z(1, 1);
    z[0] = Complex<float>(1.0f, 2.0f);
    ASSERT_TRUE(z.SaveAsMatFile(at("z.mat"), "z", true));
    // The complex element has 2048 added to the 6 of the real one, and carries two data blocks,
    // all real parts before the imaginary ones: 16 + 16 + 16 + 16 + 16 = 80.
    EXPECT_EQ(bytesOf(at("z.mat")).substr(128), int32s({14, 80, 6, 8, 2054, 0, 5, 8, 1, 1, 1, 1}) + "z       " +
                                                      int32s({9, 8}) + doubles({1.0}) + int32s({9, 8}) + doubles({2.0}));

    // A file that cannot be written reports false.
    fs::create_directories(root_ / "folder.mat");
    // A directory already occupies this path, so it cannot be opened for writing.
    EXPECT_FALSE(four.SaveAsMatFile(at("folder.mat"), "m", false));
}

}  // namespace
}  // namespace legacy::zorvodsp
