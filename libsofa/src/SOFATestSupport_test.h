// Test support of the SOFA reader: CDL texts compiled into netCDF files with ncgen, edits that
// break one rule of a valid fixture, and a probe that reaches the reader's protected lookups.
#pragma once

#include "SOFAExceptions.h"
#include "SOFANcFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace sofa::testing
{

// The text of a fixture of libsofa/testdata ("hrir", "sos", "tf", "fire").
std::string ReadCdl(std::string const& name);

// Compiles the CDL text with ncgen (kind "nc4" or "classic") into a new file of this process's
// temporary folder and returns its path; the test fails when ncgen does.
std::string CompileCdl(std::string const& cdl, char const* kind = "nc4");

// Edits of a CDL text. Each fails the test when it finds nothing to change, so a fixture never
// silently stays valid.
std::string Replace(std::string text, std::string const& from, std::string const& to);
// Drops every line that contains the text.
std::string WithoutLines(std::string const& text, std::string const& containing);
// Drops the declaration, attributes and data of a variable.
std::string WithoutVariable(std::string const& text, std::string const& name);
// Drops the data section (every variable then holds fill values).
std::string WithoutData(std::string const& text);

// The message of the exception that the call throws, or "(no exception)" / "(other exception)".
std::string MessageOf(std::function<void()> const& call);

// Switches the exception report off for a test and back to what it was afterwards.
class QuietExceptions
{
public:
    QuietExceptions() : m_was(Exception::IsLoggedToCerr()) { Exception::LogToCerr(false); }
    ~QuietExceptions() { Exception::LogToCerr(m_was); }

private:
    bool m_was;
};

// Reaches the protected lookups of a NetCDFFile.
class Probe : public NetCDFFile
{
public:
    using NetCDFFile::NetCDFFile;
    using NetCDFFile::getAttribute;
    using NetCDFFile::getDimension;
    using NetCDFFile::getVariable;
};

} // namespace sofa::testing
