// Text layouts of zsp::Matrix and its file exports. Every number goes through zsp::String, so
// nothing depends on the stream's locale.
#include "math/ZspMatrix.h"

#include "common/ZspExceptions.h"
#include "files/ZspFileReplacement.h"

#include <sstream>
#include <ostream>

namespace zsp
{

namespace
{

// One element as text, with a number of decimals or a printf format.
String elementText(double x, unsigned int precision) { return String(x, precision); }
// Widened to double, so float elements share the formatting of double ones.
String elementText(float x, unsigned int precision) { return String(static_cast<double>(x), precision); }
// The precision is accepted only to give every element type the same call, which lets the layout
// templates treat them alike.
String elementText(int x, unsigned int) { return String(x); }
String elementText(unsigned int x, unsigned int) { return String(x); }
String elementText(Complex<double> const& x, unsigned int precision) { return String(x, precision); }

// This set takes a printf format in place of a precision. The type of the second argument selects
// the overload, so each layout below is written once for both styles.
String elementText(double x, String const& format) { return String(x, format); }
String elementText(float x, String const& format) { return String(static_cast<double>(x), format); }
String elementText(int x, String const& format) { return String(x, format); }
String elementText(unsigned int x, String const& format) { return String(x, format); }
String elementText(Complex<double> const& x, String const& format) { return String(x, format); }

// Converting the counts to String first keeps a stream locale from adding digit grouping to them.
String shapeText(unsigned long rows, unsigned long columns)
{
    return String(rows) + " x " + String(columns);
}

// Style is either the unsigned precision or the String format and is handed on untouched to
// elementText.
template <typename T, typename Style>
void printPlain(std::ostream& os, Matrix<T> const& m, Style const& style, String const& name)
{
    os << ("matrix " + shapeText(m.GetNumRows(), m.GetNumColumns())) << std::endl;
    if (name.IsNotEmpty())
        os << (name + " = ") << std::endl;
    // A matrix with rows but no columns still gives one empty line per row; without rows, nothing
    // follows the heading.
    for (unsigned long i = 0; i < m.GetNumRows(); ++i)
    {
        for (unsigned long j = 0; j < m.GetNumColumns(); ++j)
            os << elementText(m(i, j), style) << " ";
        os << std::endl;
    }
}

// An int matrix holding 1 and 2 in one row, named A, gives the lines "% matrix 1 x 2", "A = [
// ...", "1 2 ; ...", "..." and "]; ". The shape line is a MATLAB comment, and each "..." continues
// the statement on the next line, so the text can be run as one assignment.
template <typename T, typename Style>
void printMatlab(std::ostream& os, Matrix<T> const& m, Style const& style, String const& name)
{
    os << ("% matrix " + shapeText(m.GetNumRows(), m.GetNumColumns())) << std::endl;
    if (name.IsNotEmpty())
        os << (name + " = [ ...") << std::endl;
    else
        os << "[ ..." << std::endl;
    for (unsigned long i = 0; i < m.GetNumRows(); ++i)
    {
        for (unsigned long j = 0; j < m.GetNumColumns(); ++j)
            os << elementText(m(i, j), style) << " ";
        // The semicolon ends the matrix row, and the dots carry the statement on to the next line.
        os << "; ..." << std::endl;
    }
    os << "..." << std::endl;
    os << "]; " << std::endl;
}

template <typename T, typename Style>
void printLatex(std::ostream& os, Matrix<T> const& m, Style const& style, String const& name)
{
    os << "\\begin{equation}" << std::endl;
    os << "\\begin{pmatrix}" << std::endl;
    if (name.IsNotEmpty())
        os << (name + " = ") << std::endl;
    // The column specification needs one letter per column, so three columns give "{ccc}".
    os << "\\begin{array}{";
    for (unsigned long j = 0; j < m.GetNumColumns(); ++j)
        os << "c";
    os << "}" << std::endl;
    // Both prefixes are 21 characters wide, so the columns line up.
    char const* const firstRowPrefix = "                     ";
    // Puts a small vertical gap before every row but the first.
    char const* const laterRowPrefix = "\\noalign{\\smallskip} ";
    for (unsigned long i = 0; i < m.GetNumRows(); ++i)
    {
        os << (i == 0 ? firstRowPrefix : laterRowPrefix);
        for (unsigned long j = 0; j < m.GetNumColumns(); ++j)
        {
            os << elementText(m(i, j), style) << " ";
            // A separator goes between cells only; the last cell closes the row with a double
            // backslash and a line break instead.
            if (j + 1 < m.GetNumColumns())
                os << " & ";
            else
                os << " \\\\ " << std::endl;
        }
    }
    os << "\\end{array}" << std::endl;
    os << "\\end{pmatrix}" << std::endl;
    os << "\\end{equation}" << std::endl;
}

// The text becomes the whole file (files/ZspFileReplacement.h). The overwrite rule's refusals
// throw; a file that cannot be opened or written gives false (its reason in the system log).
bool exportText(std::ostringstream const& out, File const& file, Overwrite const& overwrite)
{
    // The text is complete before the file is touched, so formatting never leaves a partly written
    // file. Both failure settings ask for false, which leaves the overwrite refusals as the thrown
    // case.
    return WriteWholeFile(file, overwrite, out.str(), WhenNotWritten::ReturnsFalse, WhenNotWritten::ReturnsFalse);
}

// SaveAs reports only whether the file was written: nothing it meets is thrown.
bool exportTextWithoutThrowing(std::ostringstream const& out, File const& file, Overwrite const& overwrite)
{
    // A refusal of the overwrite rule arrives as an Exception and becomes the same false as a
    // failed write, so the caller cannot tell the two apart.
    try
    {
        return exportText(out, file, overwrite);
    }
    catch (Exception const&)
    {
        return false; // logged when it was made
    }
}

} // namespace

// The public methods only choose a layout and pass on their style argument; the layout functions
// read the matrix through its public access.
template <typename T>
void Matrix<T>::Print(std::ostream& os, unsigned int precision, String const& name) const
{
    printPlain(os, *this, precision, name);
}

template <typename T>
void Matrix<T>::PrintMatlabLike(std::ostream& os, unsigned int precision, String const& name) const
{
    printMatlab(os, *this, precision, name);
}

template <typename T>
void Matrix<T>::PrintLatexLike(std::ostream& os, unsigned int precision, String const& name) const
{
    printLatex(os, *this, precision, name);
}

template <typename T>
void Matrix<T>::Print(std::ostream& os, String const& format, String const& name) const
{
    printPlain(os, *this, format, name);
}

template <typename T>
void Matrix<T>::PrintMatlabLike(std::ostream& os, String const& format, String const& name) const
{
    printMatlab(os, *this, format, name);
}

template <typename T>
void Matrix<T>::PrintLatexLike(std::ostream& os, String const& format, String const& name) const
{
    printLatex(os, *this, format, name);
}

template <typename T>
bool Matrix<T>::SaveAs(File const& file, unsigned int precision, String const& name,
                       Overwrite const& overwrite) const
{
    // The whole text is built in memory first, so the export can put it in place as one piece.
    std::ostringstream out;
    // This is a virtual call, so a derived class that overrides Print also changes what is saved.
    Print(out, precision, name);
    return exportTextWithoutThrowing(out, file, overwrite);
}

template <typename T>
bool Matrix<T>::SaveAs(File const& file, String const& format, String const& name,
                       Overwrite const& overwrite) const
{
    std::ostringstream out;
    // The String argument selects the format overload of Print, again through the virtual call.
    Print(out, format, name);
    return exportTextWithoutThrowing(out, file, overwrite);
}

template <typename T>
bool Matrix<T>::SaveAsCollFile(File const& file, String const& format, Overwrite const& overwrite) const
{
    std::ostringstream out;
    // Keys count from 1 while the row and column stay zero-based: in a 2 × 3 matrix, element (1,
    // 0) has key 1 × 3 + 0 + 1 = 4 and is written as "4, 1 0 value ;".
    for (unsigned long i = 0; i < m_rows; ++i)
        for (unsigned long j = 0; j < m_columns; ++j)
            out << (String(i * m_columns + j + 1) + ", " + String(i) + " " + String(j) + " " +
                    elementText((*this)(i, j), format) + " ;")
                << std::endl;
    // Calls the throwing variant directly, so unlike SaveAs a refused overwrite reaches the caller
    // as an exception.
    return exportText(out, file, overwrite);
}

// The class itself is instantiated in ZspMatrix.cpp; these are its members defined here.
#define ZSP_MATRIX_TEXT_MEMBERS(T)                                                                  \
    template void Matrix<T>::Print(std::ostream&, unsigned int, String const&) const;               \
    template void Matrix<T>::PrintMatlabLike(std::ostream&, unsigned int, String const&) const;     \
    template void Matrix<T>::PrintLatexLike(std::ostream&, unsigned int, String const&) const;      \
    template void Matrix<T>::Print(std::ostream&, String const&, String const&) const;              \
    template void Matrix<T>::PrintMatlabLike(std::ostream&, String const&, String const&) const;    \
    template void Matrix<T>::PrintLatexLike(std::ostream&, String const&, String const&) const;     \
    template bool Matrix<T>::SaveAs(File const&, unsigned int, String const&, Overwrite const&) const; \
    template bool Matrix<T>::SaveAs(File const&, String const&, String const&, Overwrite const&) const; \
    template bool Matrix<T>::SaveAsCollFile(File const&, String const&, Overwrite const&) const;

// The types must match the Matrix instantiations in ZspMatrix.cpp: these members are virtual, so
// the class's virtual table refers to them even if nobody calls them, and a type left out here
// would fail to link. MatrixComplex<double> inherits the Complex<double> set.
ZSP_MATRIX_TEXT_MEMBERS(double)
ZSP_MATRIX_TEXT_MEMBERS(float)
ZSP_MATRIX_TEXT_MEMBERS(int)
ZSP_MATRIX_TEXT_MEMBERS(unsigned int)
ZSP_MATRIX_TEXT_MEMBERS(Complex<double>)

#undef ZSP_MATRIX_TEXT_MEMBERS

} // namespace zsp
