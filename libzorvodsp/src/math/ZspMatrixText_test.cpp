#include "math/ZspMatrix.h"

#include "common/ZspConsoleLogCapture.h"
#include "common/ZspExceptions.h"
#include "files/ZspFileTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using zsp::Complex;
using zsp::File;
using zsp::Matrix;
using zsp::Overwrite;
using zsp::String;

namespace fs = std::filesystem;

template <typename T>
Matrix<T> Make(unsigned long rows, unsigned long columns, std::vector<T> const& values)
{
    Matrix<T> m(rows, columns);
    for (unsigned long k = 0; k < values.size(); ++k)
        m.GetElements()[k] = values[k];
    return m;
}

enum class Layout
{
    Plain,
    Matlab,
    Latex
};

template <typename T, typename Style>
std::string Printed(Matrix<T> const& m, Layout layout, Style const& style, String const& name)
{
    std::ostringstream os;
    switch (layout)
    {
    case Layout::Plain:
        m.Print(os, style, name);
        break;
    case Layout::Matlab:
        m.PrintMatlabLike(os, style, name);
        break;
    case Layout::Latex:
        m.PrintLatexLike(os, style, name);
        break;
    }
    return os.str();
}

TEST(MatrixText, LayoutsOfANamedMatrix)
{
    Matrix<double> const a = Make<double>(2, 2, {1, 2, 3, 4});
    struct Case
    {
        Layout layout;
        char const* name;
        char const* text;
    };
    Case const cases[] = {
        {Layout::Plain, "A", "matrix 2 x 2\nA = \n1.00 2.00 \n3.00 4.00 \n"},
        {Layout::Plain, "", "matrix 2 x 2\n1.00 2.00 \n3.00 4.00 \n"},
        {Layout::Matlab, "A", "% matrix 2 x 2\nA = [ ...\n1.00 2.00 ; ...\n3.00 4.00 ; ...\n...\n]; \n"},
        {Layout::Matlab, "", "% matrix 2 x 2\n[ ...\n1.00 2.00 ; ...\n3.00 4.00 ; ...\n...\n]; \n"},
        {Layout::Latex, "A",
         "\\begin{equation}\n\\begin{pmatrix}\nA = \n\\begin{array}{cc}\n"
         "                     1.00  & 2.00  \\\\ \n"
         "\\noalign{\\smallskip} 3.00  & 4.00  \\\\ \n"
         "\\end{array}\n\\end{pmatrix}\n\\end{equation}\n"},
        {Layout::Latex, "",
         "\\begin{equation}\n\\begin{pmatrix}\n\\begin{array}{cc}\n"
         "                     1.00  & 2.00  \\\\ \n"
         "\\noalign{\\smallskip} 3.00  & 4.00  \\\\ \n"
         "\\end{array}\n\\end{pmatrix}\n\\end{equation}\n"},
    };
    for (Case const& c : cases)
    {
        EXPECT_EQ(Printed(a, c.layout, 2u, c.name), c.text);
        // The format form with the same digits gives the same text.
        EXPECT_EQ(Printed(a, c.layout, String("%.2f"), c.name), c.text);
    }
}

TEST(MatrixText, EmptyAndDegenerateShapes)
{
    Matrix<double> const none;
    EXPECT_EQ(Printed(none, Layout::Plain, 3u, "M"), "matrix 0 x 0\nM = \n");
    EXPECT_EQ(Printed(none, Layout::Matlab, 3u, "M"), "% matrix 0 x 0\nM = [ ...\n...\n]; \n");
    EXPECT_EQ(Printed(none, Layout::Latex, 3u, ""),
              "\\begin{equation}\n\\begin{pmatrix}\n\\begin{array}{}\n\\end{array}\n\\end{pmatrix}\n"
              "\\end{equation}\n");
    // Rows without columns give empty lines.
    EXPECT_EQ(Printed(Matrix<double>(2, 0), Layout::Plain, 3u, ""), "matrix 2 x 0\n\n\n");
    EXPECT_EQ(Printed(Make<double>(1, 3, {1, 2, 3}), Layout::Latex, 0u, ""),
              "\\begin{equation}\n\\begin{pmatrix}\n\\begin{array}{ccc}\n"
              "                     1  & 2  & 3  \\\\ \n"
              "\\end{array}\n\\end{pmatrix}\n\\end{equation}\n");
}

TEST(MatrixText, ElementTextsPerType)
{
    Matrix<Complex<double>> const c =
        Make<Complex<double>>(1, 5, {{1, 2}, {1, -2}, {0, -2}, {3, 0}, {0, 0.5}});
    EXPECT_EQ(Printed(c, Layout::Plain, 1u, ""), "matrix 1 x 5\n( 1.0 + 2.0j ) ( 1.0 - 2.0j ) -2.0j 3.0 0.5j \n");
    EXPECT_EQ(Printed(c, Layout::Plain, String("%g"), ""), "matrix 1 x 5\n( 1 + 2j ) ( 1 - 2j ) -2j 3 0.5j \n");

    Matrix<int> const i = Make<int>(1, 3, {-7, 0, 42});
    EXPECT_EQ(Printed(i, Layout::Plain, 3u, ""), "matrix 1 x 3\n-7 0 42 \n");
    EXPECT_EQ(Printed(i, Layout::Plain, String("%03d"), ""), "matrix 1 x 3\n-07 000 042 \n");
    Matrix<unsigned int> const u = Make<unsigned int>(1, 2, {4000000000u, 1});
    EXPECT_EQ(Printed(u, Layout::Matlab, 2u, "u"), "% matrix 1 x 2\nu = [ ...\n4000000000 1 ; ...\n...\n]; \n");
    EXPECT_EQ(Printed(u, Layout::Plain, String("%x"), ""), "matrix 1 x 2\nee6b2800 1 \n");

    Matrix<float> const f = Make<float>(1, 2, {0.5f, -0.001f});
    EXPECT_EQ(Printed(f, Layout::Plain, 2u, ""), "matrix 1 x 2\n0.50 -0.00 \n");
    EXPECT_EQ(Printed(f, Layout::Plain, String("%.1e"), ""), "matrix 1 x 2\n5.0e-01 -1.0e-03 \n");

    // Precision 0: six significant digits; above 6: fixed with that many decimals.
    Matrix<double> const d = Make<double>(1, 3, {1.0 / 3.0, 1.5e-7, 123456789.0});
    EXPECT_EQ(Printed(d, Layout::Plain, 0u, ""), "matrix 1 x 3\n0.333333 1.5e-07 1.23457e+08 \n");
    EXPECT_EQ(Printed(d, Layout::Plain, 8u, ""), "matrix 1 x 3\n0.33333333 0.00000015 123456789.00000000 \n");
}

// A locale with a comma as decimal point and grouped thousands.
struct CommaPunctuation : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(MatrixText, NumbersIgnoreTheLocale)
{
    std::locale const comma(std::locale::classic(), new CommaPunctuation);
    std::locale const previous = std::locale::global(comma);
    std::ostringstream os;
    os.imbue(comma);
    Make<double>(1, 2, {1.5, 2500.25}).Print(os, 0u, "");
    Matrix<double>(1234, 0).PrintMatlabLike(os, 2u, "");
    std::locale::global(previous);
    std::string const text = os.str();
    EXPECT_EQ(text.substr(0, 28), "matrix 1 x 2\n1.5 2500.25 \n% ");
    EXPECT_NE(text.find("% matrix 1234 x 0\n"), std::string::npos);
}

// A subclass's own plain layout is the one SaveAs writes.
class Tagged : public Matrix<double>
{
public:
    using Matrix<double>::Matrix;
    using Matrix<double>::Print;
    void Print(std::ostream& os, unsigned int, String const& name) const override { os << "tagged " << name; }
};

class MatrixFileTest : public zsp::testing::TemporaryHomeTest
{
protected:
    zsp::testing::ConsoleLogCapture m_log;
};

TEST_F(MatrixFileTest, SaveAsWritesThePlainLayout)
{
    Matrix<double> const a = Make<double>(2, 2, {1, 2, 3, 4});
    EXPECT_TRUE(a.SaveAs(File("plain.txt"), 2u, "A"));
    EXPECT_EQ(ReadText(m_work / "plain.txt"), "matrix 2 x 2\nA = \n1.00 2.00 \n3.00 4.00 \n");
    EXPECT_TRUE(a.SaveAs(File("format.txt"), String("%g"), ""));
    EXPECT_EQ(ReadText(m_work / "format.txt"), "matrix 2 x 2\n1 2 \n3 4 \n");
    EXPECT_TRUE(Tagged(1, 1).SaveAs(File("tagged.txt"), 2u, "T"));
    EXPECT_EQ(ReadText(m_work / "tagged.txt"), "tagged T");

    // A folder that does not exist: false, nothing thrown, nothing created.
    EXPECT_FALSE(a.SaveAs(File("missing/plain.txt"), 2u, "A"));
    EXPECT_FALSE(a.SaveAs(File("missing/plain.txt"), String("%g"), "A"));
    EXPECT_FALSE(fs::exists(m_work / "missing"));
}

TEST_F(MatrixFileTest, ExportsNeverDestroyAnExistingFile)
{
    Matrix<double> const a = Make<double>(1, 2, {1, 2});
    for (int form = 0; form < 3; ++form)
    {
        SCOPED_TRACE(form);
        WriteText(m_work / "kept.txt", "precious");
        auto const save = [&](Overwrite overwrite) {
            if (form == 0)
                return a.SaveAs(File("kept.txt"), 1u, "", overwrite);
            if (form == 1)
                return a.SaveAs(File("kept.txt"), String("%g"), "", overwrite);
            return a.SaveAsCollFile(File("kept.txt"), String("%g"), overwrite);
        };
        // SaveAs only says it did not write; the coll file throws the overwrite rule's refusal.
        if (form < 2)
        {
            EXPECT_FALSE(save(Overwrite::Forbidden));
        }
        else
        {
            try
            {
                save(Overwrite::Forbidden);
                ADD_FAILURE() << "no exception";
            }
            catch (zsp::Exception const& e)
            {
                EXPECT_EQ(std::string(e.what()), "File already exists \"" + W + "/kept.txt\"");
            }
        }
        EXPECT_EQ(ReadText(m_work / "kept.txt"), "precious");

        // Allowed: the old file goes to the trash, the new one takes its place.
        EXPECT_TRUE(save(Overwrite::Allowed));
        EXPECT_NE(ReadText(m_work / "kept.txt"), "precious");
        bool found = false;
        for (auto const& entry : fs::directory_iterator(m_home / ".local/share/Trash/files"))
            found = found || ReadText(entry.path()) == "precious";
        EXPECT_TRUE(found);
        fs::remove_all(m_home / ".local/share/Trash");
    }

    // A folder in the way.
    fs::create_directories(m_work / "folder.txt");
    EXPECT_FALSE(a.SaveAs(File("folder.txt"), 1u, "", Overwrite::Allowed));
    EXPECT_THROW(a.SaveAsCollFile(File("folder.txt"), String("%g"), Overwrite::Allowed), zsp::Exception);
}

TEST_F(MatrixFileTest, CollFileHasOneNumberedEntryPerElement)
{
    Matrix<double> const a = Make<double>(2, 3, {1.5, 2, 3, 4, 5, 6.25});
    EXPECT_TRUE(a.SaveAsCollFile(File("m.coll"), String("%g"), Overwrite::Forbidden));
    EXPECT_EQ(ReadText(m_work / "m.coll"),
              "1, 0 0 1.5 ;\n2, 0 1 2 ;\n3, 0 2 3 ;\n4, 1 0 4 ;\n5, 1 1 5 ;\n6, 1 2 6.25 ;\n");

    Matrix<Complex<double>> const c = Make<Complex<double>>(1, 1, {{1, -1}});
    EXPECT_TRUE(c.SaveAsCollFile(File("c.coll"), String("%.1f"), Overwrite::Forbidden));
    EXPECT_EQ(ReadText(m_work / "c.coll"), "1, 0 0 ( 1.0 - 1.0j ) ;\n");

    EXPECT_TRUE(Matrix<int>().SaveAsCollFile(File("empty.coll"), String("%d"), Overwrite::Forbidden));
    EXPECT_EQ(ReadText(m_work / "empty.coll"), "");
    EXPECT_FALSE(a.SaveAsCollFile(File("missing/m.coll"), String("%g"), Overwrite::Forbidden));
}

} // namespace
