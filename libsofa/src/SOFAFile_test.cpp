/*
 * Checks the SOFA readers against small netCDF files compiled from CDL text fixtures. A test reads
 * a fixture, edits its text, compiles the result and opens it with `File`, one of two convention
 * classes or a probe subclass; it then compares the values read or the message thrown. The
 * validation rules are covered by one table of edits and expected messages, which a single test
 * walks through. The remaining tests call the getters, the convention checks and the declared size
 * directly, several of them on one unedited HRIR file that is compiled once and shared.
 */
#include "SOFAFile.h"
#include "SOFASimpleFreeFieldHRIR.h"
#include "SOFASimpleFreeFieldSOS.h"
#include "SOFATestSupport_test.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

using sofa::Attributes;
using sofa::Coordinates;
using sofa::File;
using sofa::Units;
using sofa::testing::CompileCdl;
using sofa::testing::MessageOf;
using sofa::testing::ReadCdl;
using sofa::testing::Replace;
using sofa::testing::WithoutData;
using sofa::testing::WithoutLines;
using sofa::testing::WithoutVariable;
using ::testing::Each;
using ::testing::ElementsAre;

namespace
{
using Edit = std::function<std::string(std::string const&)>;

// Selects the class that opens a row's file in validate(). The choice can change the outcome for
// the same text: the HRIR fixture without ListenerUp and ListenerView is valid for File but gives
// "missing 'ListenerUp' variable" for HRIR.
enum class Reader
{
    // Runs the general rules alone, so rows for TF and FIRE, which have no convention class here,
    // use it.
    File,
    HRIR,
    SOS
};

// One row of the rule table. The edit receives the fixture's CDL text with its data already
// removed, so its search strings must match the declarations and attributes, not the values.
struct RuleCase
{
    // Shown through SCOPED_TRACE when the row fails.
    char const* label;
    char const* base; // fixture of libsofa/testdata
    Reader reader;
    Edit edit;
    char const* message; // nullptr: the file is valid
};

// A new dimension X of length 2 that no rule accepts in place of I or M.
std::string withX(std::string const& cdl)
{
    // The HRIR fixture has I = 1 and M = 3, so a length of 2 matches neither. It does equal R, and
    // since shapes are compared by length, X would pass wherever R is expected. The new line goes
    // in front of M so that it lands among the dimensions.
    return Replace(cdl, "\tM = ", "\tX = 2 ;\n\tM = ");
}

// Builds an edit that runs later, when the table is walked.
Edit replace(std::string from, std::string to)
{
    // Both strings are captured by copy because the parameters are gone by the time the edit is
    // called.
    return [from, to](std::string const& cdl) { return Replace(cdl, from, to); };
}

// Like replace(), but dimension X is declared first, so that the replacement text may use it in a
// shape. Without the declaration the CDL would name an unknown dimension.
Edit withXIn(std::string from, std::string to)
{
    return [from, to](std::string const& cdl) { return Replace(withX(cdl), from, to); };
}

// Takes a fragment of the line, such as ":Version =", so a row need not repeat the attribute's
// value.
Edit dropLines(std::string containing)
{
    return [containing](std::string const& cdl) { return WithoutLines(cdl, containing); };
}

Edit dropVariable(std::string name)
{
    return [name](std::string const& cdl) { return WithoutVariable(cdl, name); };
}

// Chains two edits: the second works on the output of the first, so its search text must still be
// present after the first has run. Nesting gives three edits, as in the row that drops ListenerUp,
// then the units of ListenerView, then changes its shape.
Edit both(Edit first, Edit second)
{
    return [first, second](std::string const& cdl) { return second(first(cdl)); };
}

// The edit of rows that test a fixture as it stands. The test calls the edit without a check, and
// an empty std::function would throw std::bad_function_call there.
std::string unchanged(std::string const& cdl)
{
    return cdl;
}

// Renames the TF fixture's frequency variable, leaving the dimension N alone.
std::string renameFrequencies(std::string const& cdl)
{
    // The attributes are attached to a variable by its name, so they have to be renamed along with
    // the declaration. The dimension must stay because the data variables use it; the file then
    // has an N dimension but no N variable, which is what the rule reports.
    return Replace(Replace(Replace(cdl, "double N(N)", "double Freq(N)"), "N:LongName", "Freq:LongName"), "N:Units",
                   "Freq:Units");
}

// Opens the file and validates it in one expression. An exception from the constructor reaches the
// caller just as one from IsValid does, so a file that fails to open shows up as an unexpected
// message.
bool validate(Reader reader, std::string const& path)
{
    switch (reader)
    {
    case Reader::File:
        return File(path).IsValid();
    case Reader::HRIR:
        return sofa::SimpleFreeFieldHRIR(path).IsValid();
    case Reader::SOS:
        return sofa::SimpleFreeFieldSOS(path).IsValid();
    }
    // Reached only for a value outside the enumerators; the cases above all return.
    return false;
}

// Every rule, in the order in which the validation checks them: each fixture breaks one rule of a
// valid file (or two, to show which is checked first) and gets that rule's exact message.
std::vector<RuleCase> const& ruleCases()
{
    // Built on the first call and kept for the whole run. Rows with two faults pin the order:
    // without Version and Title the message names Version, and a float Data.IR is reported before
    // a second emitter, so the general rules come before those of the convention. Valid rows pin
    // what is tolerated: Data.IR (M, N, R) has lengths (3, 4, 2) instead of (3, 2, 4) and fails,
    // but with N = 2 both orders are (3, 2, 2) and it passes.
    static std::vector<RuleCase> const cases = {
        // Required global attributes, first missing in list order.
        {"valid HRIR set", "hrir", Reader::HRIR, unchanged, nullptr},
        {"no Conventions", "hrir", Reader::HRIR, dropLines(":Conventions ="), "Missing SOFA attribute : Conventions"},
        {"no Version nor Title", "hrir", Reader::HRIR, both(dropLines(":Version ="), dropLines(":Title =")),
         "Missing SOFA attribute : Version"},
        {"no DataType nor APIName", "hrir", Reader::HRIR, both(dropLines(":DataType ="), dropLines(":APIName =")),
         "Missing SOFA attribute : APIName"},
        {"no DataType", "hrir", Reader::HRIR, dropLines(":DataType ="), "Missing SOFA attribute : DataType"},
        {"no RoomType", "hrir", Reader::HRIR, dropLines(":RoomType ="), "Missing SOFA attribute : RoomType"},
        {"numeric Title", "hrir", Reader::HRIR, replace(":Title = \"small HRIR set\"", ":Title = 5"), nullptr},
        // Conventions.
        {"Conventions sofa", "hrir", Reader::HRIR, replace("\"SOFA\"", "\"sofa\""), "invalid SOFA Conventions"},
        {"Conventions with a blank", "hrir", Reader::HRIR, replace("\"SOFA\"", "\"SOFA \""),
         "invalid SOFA Conventions"},
        {"numeric Conventions", "hrir", Reader::HRIR, replace("\"SOFA\"", "1"), "invalid SOFA Conventions"},
        // Dimensions, one message for all.
        {"C of length 2", "hrir", Reader::HRIR, replace("C = 3 ;", "C = 2 ;"), "invalid SOFA dimension(s)"},
        {"no dimension E", "hrir", Reader::HRIR,
         both(replace("\tE = 1 ;\n", ""), replace("EmitterPosition(E, C, I)", "EmitterPosition(I, C, I)")),
         "invalid SOFA dimension(s)"},
        {"I of length 2", "hrir", Reader::HRIR, replace("I = 1 ;", "I = 2 ;"), "invalid SOFA dimension(s)"},
        // Listener.
        {"listener in degrees", "hrir", Reader::HRIR,
         replace("ListenerPosition:Units = \"metre\"", "ListenerPosition:Units = \"degree, degree, metre\""),
         "invalid 'Listener' variables"},
        {"listener up without view", "hrir", Reader::HRIR, dropVariable("ListenerView"),
         "invalid 'Listener' variables"},
        {"listener position (X, C)", "hrir", Reader::HRIR, withXIn("ListenerPosition(I, C)", "ListenerPosition(X, C)"),
         "invalid 'ListenerPosition' dimensions"},
        {"listener up (X, C)", "hrir", Reader::HRIR, withXIn("ListenerUp(I, C)", "ListenerUp(X, C)"),
         "invalid 'ListenerUp' dimensions"},
        {"listener view (X, C)", "hrir", Reader::HRIR, withXIn("ListenerView(I, C)", "ListenerView(X, C)"),
         "invalid 'ListenerView' dimensions"},
        {"valid view (X, C) without up", "hrir", Reader::File,
         both(dropVariable("ListenerUp"), withXIn("ListenerView(I, C)", "ListenerView(X, C)")),
         "invalid 'ListenerView' dimensions"},
        {"view without units nor up is ignored", "hrir", Reader::File,
         both(dropVariable("ListenerUp"),
              both(dropLines("ListenerView:Units"), withXIn("ListenerView(I, C)", "ListenerView(X, C)"))),
         nullptr},
        {"listener position (M, C)", "hrir", Reader::HRIR, replace("ListenerPosition(I, C)", "ListenerPosition(M, C)"),
         nullptr},
        // Source.
        {"spherical source in metres", "hrir", Reader::HRIR,
         replace("SourcePosition:Units = \"degree, degree, metre\"", "SourcePosition:Units = \"metre\""),
         "invalid 'Source' variables"},
        {"source position (X, C)", "hrir", Reader::HRIR, withXIn("SourcePosition(M, C)", "SourcePosition(X, C)"),
         "invalid 'SourcePosition' dimensions"},
        {"source up (X, C)", "hrir", Reader::HRIR,
         withXIn("\tdouble EmitterPosition", "\tdouble SourceUp(X, C) ;\n\tdouble SourceView(I, C) ;\n"
                                             "\t\tSourceView:Type = \"cartesian\" ;\n"
                                             "\t\tSourceView:Units = \"metre\" ;\n\tdouble EmitterPosition"),
         "invalid 'SourceUp' dimensions"},
        {"source view (X, C)", "hrir", Reader::HRIR,
         withXIn("\tdouble EmitterPosition", "\tdouble SourceUp(M, C) ;\n\tdouble SourceView(X, C) ;\n"
                                             "\t\tSourceView:Type = \"cartesian\" ;\n"
                                             "\t\tSourceView:Units = \"metre\" ;\n\tdouble EmitterPosition"),
         "invalid 'SourceView' dimensions"},
        // Receiver and emitter.
        {"no receiver position", "hrir", Reader::HRIR, dropVariable("ReceiverPosition"),
         "invalid 'Receiver' variables"},
        {"receiver position (R, C, X)", "hrir", Reader::HRIR,
         withXIn("ReceiverPosition(R, C, I)", "ReceiverPosition(R, C, X)"), "invalid 'ReceiverPosition' dimensions"},
        {"receiver position (R, C, M)", "hrir", Reader::HRIR,
         replace("ReceiverPosition(R, C, I)", "ReceiverPosition(R, C, M)"), nullptr},
        {"receiver up (R, C, X)", "hrir", Reader::HRIR,
         withXIn("\tdouble SourcePosition", "\tdouble ReceiverUp(R, C, X) ;\n\tdouble ReceiverView(R, C, I) ;\n"
                                            "\t\tReceiverView:Type = \"cartesian\" ;\n"
                                            "\t\tReceiverView:Units = \"metre\" ;\n\tdouble SourcePosition"),
         "invalid 'ReceiverUp' dimensions"},
        {"float emitter position", "hrir", Reader::HRIR, replace("double EmitterPosition", "float EmitterPosition"),
         "invalid 'Emitter' variables"},
        {"emitter position (E, C, X)", "hrir", Reader::HRIR,
         withXIn("EmitterPosition(E, C, I)", "EmitterPosition(E, C, X)"), "invalid 'EmitterPosition' dimensions"},
        {"emitter view (E, C, X)", "hrir", Reader::HRIR,
         withXIn("\tdouble Data.IR", "\tdouble EmitterUp(E, C, I) ;\n\tdouble EmitterView(E, C, X) ;\n"
                                     "\t\tEmitterView:Type = \"cartesian\" ;\n"
                                     "\t\tEmitterView:Units = \"metre\" ;\n\tdouble Data.IR"),
         "invalid 'EmitterView' dimensions"},
        // Data type and the impulse responses.
        {"DataType fir", "hrir", Reader::HRIR, replace(":DataType = \"FIR\"", ":DataType = \"fir\""),
         "invalid 'DataType'"},
        {"no Data.IR", "hrir", Reader::HRIR, dropVariable("Data.IR"), "missing 'Data.IR' variable"},
        {"float Data.IR", "hrir", Reader::HRIR, replace("double Data.IR", "float Data.IR"), "invalid 'Data.IR' variable"},
        {"float Data.IR and two emitters", "hrir", Reader::HRIR,
         both(replace("double Data.IR", "float Data.IR"), replace("E = 1 ;", "E = 2 ;")), "invalid 'Data.IR' variable"},
        {"Data.IR (M, N, R)", "hrir", Reader::HRIR, replace("Data.IR(M, R, N)", "Data.IR(M, N, R)"),
         "invalid dimensions for 'Data.IR'"},
        {"Data.IR (M, N, R) with N = R", "hrir", Reader::HRIR,
         both(replace("N = 4 ;", "N = 2 ;"), replace("Data.IR(M, R, N)", "Data.IR(M, N, R)")), nullptr},
        {"no sampling rate", "hrir", Reader::HRIR, dropVariable("Data.SamplingRate"),
         "missing 'Data.SamplingRate' variable"},
        {"float sampling rate", "hrir", Reader::HRIR, replace("double Data.SamplingRate", "float Data.SamplingRate"),
         "invalid 'Data.SamplingRate' variable"},
        {"sampling rate (R)", "hrir", Reader::HRIR, replace("Data.SamplingRate(I)", "Data.SamplingRate(R)"),
         "invalid dimensions for 'Data.SamplingRate'"},
        {"sampling rate (M)", "hrir", Reader::HRIR, replace("Data.SamplingRate(I)", "Data.SamplingRate(M)"), nullptr},
        {"sampling rate in Hz", "hrir", Reader::HRIR, replace("\"hertz\"", "\"Hz\""),
         "invalid 'Data.SamplingRate:Units'"},
        {"sampling rate in HERTZ", "hrir", Reader::HRIR, replace("\"hertz\"", "\"HERTZ\""), nullptr},
        {"sampling rate in samples", "hrir", Reader::HRIR, replace("\"hertz\"", "\"samples\""),
         "invalid 'Data.SamplingRate:Units'"},
        {"numeric sampling rate units", "hrir", Reader::HRIR, replace("\"hertz\"", "44100"),
         "invalid 'Data.SamplingRate:Units'"},
        {"sampling rate without units", "hrir", Reader::HRIR, dropLines("Data.SamplingRate:Units"),
         "invalid 'Data.SamplingRate:Units'"},
        {"no delay", "hrir", Reader::HRIR, dropVariable("Data.Delay"), "missing 'Data.Delay' variable"},
        {"float delay", "hrir", Reader::HRIR, replace("double Data.Delay", "float Data.Delay"),
         "invalid 'Data.Delay' variable"},
        {"delay (R, I)", "hrir", Reader::HRIR, replace("Data.Delay(I, R)", "Data.Delay(R, I)"),
         "invalid dimensions for 'Data.Delay'"},
        {"delay (M, R)", "hrir", Reader::HRIR, replace("Data.Delay(I, R)", "Data.Delay(M, R)"), nullptr},
        // SimpleFreeFieldHRIR's own rules.
        {"no DatabaseName", "hrir", Reader::HRIR, dropLines(":DatabaseName ="), "Missing 'DatabaseName' global attribute"},
        {"numeric DatabaseName", "hrir", Reader::HRIR, replace("\"fixtures\"", "3"),
         "Missing 'DatabaseName' global attribute"},
        {"SOS set read as HRIR", "sos", Reader::HRIR, unchanged, "'DataType' shall be FIR"},
        {"other convention", "hrir", Reader::HRIR, replace("\"SimpleFreeFieldHRIR\"", "\"GeneralFIR\""),
         "Not a 'SimpleFreeFieldHRIR' SOFAConvention"},
        {"RoomType in capitals", "hrir", Reader::HRIR, replace("\"free field\"", "\"Free Field\""), "invalid 'RoomType'"},
        {"no ListenerShortName", "hrir", Reader::HRIR, dropLines(":ListenerShortName ="),
         "Missing SOFA attribute 'ListenerShortName'"},
        {"numeric ListenerShortName", "hrir", Reader::HRIR, replace("\"dummy\"", "1"), nullptr},
        {"two emitters", "hrir", Reader::HRIR, replace("E = 1 ;", "E = 2 ;"), "invalid number of emitters"},
        {"no listener up nor view", "hrir", Reader::HRIR, both(dropVariable("ListenerUp"), dropVariable("ListenerView")),
         "missing 'ListenerUp' variable"},
        {"listener up and view per measurement", "hrir", Reader::HRIR,
         both(replace("ListenerUp(I, C)", "ListenerUp(M, C)"), replace("ListenerView(I, C)", "ListenerView(M, C)")),
         nullptr},
        {"HRIR rules pass the general validation", "hrir", Reader::File,
         both(dropVariable("ListenerUp"), dropVariable("ListenerView")), nullptr},
        // SimpleFreeFieldSOS.
        {"valid SOS set", "sos", Reader::SOS, unchanged, nullptr},
        {"HRIR set read as SOS", "hrir", Reader::SOS, unchanged, "'DataType' shall be SOS"},
        {"SOS with N = 10", "sos", Reader::SOS, replace("N = 12 ;", "N = 10 ;"),
         "invalid 'N' (should be a multiple of 6)"},
        {"SOS with N = 10 and two emitters", "sos", Reader::SOS,
         both(replace("N = 12 ;", "N = 10 ;"), replace("E = 1 ;", "E = 2 ;")), "invalid number of emitters"},
        {"no Data.SOS", "sos", Reader::SOS, dropVariable("Data.SOS"), "missing 'Data.SOS' variable"},
        {"float Data.SOS", "sos", Reader::SOS, replace("double Data.SOS", "float Data.SOS"),
         "invalid 'Data.SOS' variable"},
        {"Data.SOS (M, N, R)", "sos", Reader::SOS, replace("Data.SOS(M, R, N)", "Data.SOS(M, N, R)"),
         "invalid dimensions for 'Data.SOS'"},
        {"SOS convention name", "sos", Reader::SOS, replace("\"SimpleFreeFieldSOS\"", "\"SimpleFreeFieldHRIR\""),
         "Not a 'SimpleFreeFieldSOS' SOFAConvention"},
        {"SOS without up and view", "sos", Reader::SOS, both(dropVariable("ListenerUp"), dropVariable("ListenerView")),
         "missing 'ListenerUp' variable"},
        // TF.
        {"valid TF set", "tf", Reader::File, unchanged, nullptr},
        {"no Data.Real", "tf", Reader::File, dropVariable("Data.Real"), "invalid 'Data.Real' variable"},
        {"float Data.Imag", "tf", Reader::File, replace("double Data.Imag", "float Data.Imag"),
         "invalid 'Data.Imag' variable"},
        {"Data.Real (M, N, R)", "tf", Reader::File, replace("Data.Real(M, R, N)", "Data.Real(M, N, R)"),
         "invalid dimensions for 'Data.Real'"},
        {"Data.Imag (M, N, R)", "tf", Reader::File, replace("Data.Imag(M, R, N)", "Data.Imag(M, N, R)"),
         "invalid dimensions for 'Data.Imag'"},
        {"no frequencies", "tf", Reader::File, renameFrequencies, "missing 'N' variable"},
        {"float frequencies", "tf", Reader::File, replace("double N(N)", "float N(N)"), "invalid 'N' variable"},
        {"frequencies (M)", "tf", Reader::File, replace("double N(N)", "double N(M)"), "invalid dimensions for 'N'"},
        {"frequencies in samples", "tf", Reader::File, replace("N:Units = \"hertz\"", "N:Units = \"samples\""),
         "invalid 'N:Units'"},
        {"frequencies without units", "tf", Reader::File, dropLines("N:Units"), "invalid 'N:Units'"},
        {"no LongName", "tf", Reader::File, dropLines("N:LongName"), "invalid 'LongName'"},
        {"numeric LongName", "tf", Reader::File, replace("\"frequency\"", "1"), "invalid 'LongName'"},
        {"any LongName text", "tf", Reader::File, replace("\"frequency\"", "\"Hz bins\""), nullptr},
        // FIRE.
        {"valid FIRE set", "fire", Reader::File, unchanged, nullptr},
        {"FIRE data (M, R, N)", "fire", Reader::File, replace("Data.IR(M, R, E, N)", "Data.IR(M, R, N)"),
         "invalid dimensions for 'Data.IR'"},
        {"FIRE delay (I, R)", "fire", Reader::File, replace("Data.Delay(I, R, E)", "Data.Delay(I, R)"),
         "invalid dimensions for 'Data.Delay'"},
        {"FIRE delay (M, R, E)", "fire", Reader::File, replace("Data.Delay(I, R, E)", "Data.Delay(M, R, E)"), nullptr},
        {"FIRE without sampling rate", "fire", Reader::File, dropVariable("Data.SamplingRate"),
         "missing 'Data.SamplingRate' variable"},
    };
    return cases;
}
} // namespace

// Compiles, opens and validates one file per row. A failed row does not stop the loop, since the
// checks are EXPECT and not ASSERT, so one run lists all the rows that differ.
TEST(SofaFileRules, EachBrokenRuleGivesItsMessageInCheckOrder)
{
    // Held for the whole loop because most rows throw on purpose.
    sofa::testing::QuietExceptions quiet;
    for (RuleCase const& c : ruleCases())
    {
        // The rows share the same assertion lines, so the label is what tells which one failed.
        SCOPED_TRACE(c.label);
        // The data is removed before the edit because many edits change lengths or shapes, and the
        // listed values would no longer fit: with C = 2 instead of 3, for example, each position
        // would have one value too many. Validation does not need the values. Compiling stays
        // outside MessageOf, so an error there cannot pass for a rule's message.
        std::string const path = CompileCdl(c.edit(WithoutData(ReadCdl(c.base))));
        // The inner check separates the two ways to fail: a plain false return fails here,
        // although the message would still read "(no exception)".
        std::string const message = MessageOf([&] { EXPECT_TRUE(validate(c.reader, path)); });
        // A null message stands for a valid file and is turned into the text MessageOf gives when
        // nothing is thrown. The left side is a std::string, so the texts are compared, not the
        // pointers.
        EXPECT_EQ(message, c.message != nullptr ? c.message : "(no exception)");
    }
}

namespace
{
// Makes the protected convention checks callable from the tests. It overrides nothing, so the
// behaviour tested is that of File itself; the constructors are inherited with their default read
// mode.
class FileProbe : public File
{
public:
    using File::ensureDataType;
    using File::ensureGlobalAttribute;
    using File::ensureSOFAConvention;
    using File::File;
};

// The unedited HRIR fixture with its data, for tests that read values. Tests share the file, so
// none may write to it; one that needs a change compiles its own text.
std::string const& hrirPath()
{
    // Compiled on the first call, then reused by path.
    static std::string const path = CompileCdl(ReadCdl("hrir"));
    return path;
}
} // namespace

// Reads the dimension lengths and the data type without calling IsValid first: the getters do not
// depend on a validated file.
TEST(SofaFile, CountsAndDataType)
{
    File const file(hrirPath());
    EXPECT_EQ(file.GetNumMeasurements(), 3u);
    EXPECT_EQ(file.GetNumReceivers(), 2u);
    EXPECT_EQ(file.GetNumEmitters(), 1u);
    EXPECT_EQ(file.GetNumDataSamples(), 4u);
    EXPECT_TRUE(file.IsFIRDataType());
    // "FIR" is the beginning of "FIRE", so this fails if the type is ever compared by prefix
    // instead of as a whole.
    EXPECT_FALSE(file.IsFIREDataType());
    EXPECT_FALSE(file.IsSOSDataType());
    EXPECT_FALSE(file.IsTFDataType());

    // A single dimension and no attributes: far from valid, yet opening it does not throw, and the
    // missing E counts as 0.
    File const noEmitters(CompileCdl("netcdf e {\ndimensions:\n\tM = 2 ;\n}\n"));
    EXPECT_EQ(noEmitters.GetNumEmitters(), 0u);
    EXPECT_EQ(noEmitters.GetNumMeasurements(), 2u);
}

// Covers the three outcomes for a listed attribute: text is stored, a value of another type is
// skipped, and an absent one goes back to its default.
TEST(SofaFile, GlobalAttributesOverDefaults)
{
    // Inserts a numeric Comment in front of an attribute the fixture already has, which places it
    // among the global attributes.
    std::string const cdl = Replace(Replace(ReadCdl("hrir"), ":RoomType = \"free field\"", ":RoomType = \"studio\""),
                                    ":abc =", ":Comment = 5 ;\n\t\t:abc =");
    File const file(CompileCdl(cdl));
    EXPECT_TRUE(file.HasAttribute(Attributes::ATTR_Title));
    EXPECT_TRUE(file.HasAttribute(Attributes::ATTR_Comment)); // any type
    EXPECT_FALSE(file.HasAttribute(Attributes::ATTR_History));

    Attributes attributes;
    // Without this old value, the empty History expected below would also be found if the getter
    // never reset the set.
    attributes.Set(Attributes::ATTR_History, "stale");
    file.GetGlobalAttributes(attributes);
    EXPECT_EQ(attributes.Get(Attributes::ATTR_RoomType), "studio");
    EXPECT_EQ(attributes.Get(Attributes::ATTR_APIName), "test fixture");
    // HasAttribute reports this attribute as present, yet no text is stored: presence alone does
    // not promise a value.
    EXPECT_EQ(attributes.Get(Attributes::ATTR_Comment), ""); // numeric
    EXPECT_EQ(attributes.Get(Attributes::ATTR_History), "");  // absent: reset
    // ncgen stores an empty text as one NUL byte, which is kept exactly as stored.
    EXPECT_EQ(attributes.Get(Attributes::ATTR_Organization), std::string(1, '\0'));
}

// The two forms of ensureGlobalAttribute differ in strictness and in message: the one taking a
// name requires text, the one taking a type accepts any netCDF type.
TEST(SofaFile, ConventionChecksNameWhatTheyFound)
{
    sofa::testing::QuietExceptions quiet;
    // Makes DatabaseName and Comment numeric, one for each form of the check.
    std::string const cdl = Replace(Replace(ReadCdl("sos"), ":DatabaseName = \"fixtures\"", ":DatabaseName = 2"),
                                    ":Title =", ":Comment = 1 ;\n\t\t:Title =");
    FileProbe const file(CompileCdl(cdl));
    EXPECT_EQ(MessageOf([&] { file.ensureDataType("FIR"); }), "Invalid 'DataType' : SOS");
    EXPECT_EQ(MessageOf([&] { file.ensureDataType("SOS"); }), "(no exception)");
    EXPECT_EQ(MessageOf([&] { file.ensureSOFAConvention("SimpleFreeFieldHRIR"); }),
              "Not a 'SimpleFreeFieldHRIR' SOFAConvention");
    // The attribute exists but holds a number, so this form reports it as missing, with the same
    // message as for a name the file does not hold.
    EXPECT_EQ(MessageOf([&] { file.ensureGlobalAttribute(std::string("DatabaseName")); }),
              "Missing 'DatabaseName' global attribute");
    EXPECT_EQ(MessageOf([&] { file.ensureGlobalAttribute(std::string("Nothing")); }),
              "Missing 'Nothing' global attribute");
    EXPECT_EQ(MessageOf([&] { file.ensureGlobalAttribute(Attributes::ATTR_Comment); }), "(no exception)");
    EXPECT_EQ(MessageOf([&] { file.ensureGlobalAttribute(Attributes::ATTR_History); }),
              "Missing SOFA attribute 'History'");

    FileProbe const noDataType(CompileCdl(WithoutLines(ReadCdl("sos"), ":DataType =")));
    // With no DataType the value found is empty, so the message ends after the colon and the
    // blank.
    EXPECT_EQ(MessageOf([&] { noDataType.ensureDataType("SOS"); }), "Invalid 'DataType' : ");
}

// Checks both kinds of position getter: the one for coordinate system and units, and the one for
// values, which must be asked for the exact shape.
TEST(SofaFile, PositionGettersLeaveOutputsOnMismatch)
{
    File const file(hrirPath());
    // The starting values differ from the listener's Cartesian and metre, so the checks below
    // prove that both outputs were written.
    Coordinates::Type coordinates = Coordinates::Spherical;
    Units::Type units = Units::Kelvin;
    ASSERT_TRUE(file.GetListenerPosition(coordinates, units));
    EXPECT_EQ(coordinates, Coordinates::Cartesian);
    EXPECT_EQ(units, Units::Meter);
    ASSERT_TRUE(file.GetSourcePosition(coordinates, units));
    EXPECT_EQ(coordinates, Coordinates::Spherical);
    EXPECT_EQ(units, Units::SphericalUnits);

    File const broken(CompileCdl(Replace(ReadCdl("hrir"), "SourcePosition:Units = \"degree, degree, metre\"",
                                         "SourcePosition:Units = 3")));
    // Cartesian differs from the source's spherical type, which is still readable in this file. A
    // getter that stored the type before it rejected the units would be caught here.
    coordinates = Coordinates::Cartesian;
    units = Units::Kelvin;
    EXPECT_FALSE(broken.GetSourcePosition(coordinates, units));
    EXPECT_EQ(coordinates, Coordinates::Cartesian);
    EXPECT_EQ(units, Units::Kelvin);

    // Room for the largest shape read here, 3 measurements by 3 coordinates.
    std::array<double, 9> values;
    values.fill(-1.0);
    // Source is (3, 3) and listener (1, 3); each is asked for with the other's shape. Both must
    // refuse and leave the -1 values in place.
    EXPECT_FALSE(file.GetSourcePosition(values.data(), 1, 3));
    EXPECT_FALSE(file.GetListenerPosition(values.data(), 3, 3));
    EXPECT_THAT(values, Each(-1.0));
    ASSERT_TRUE(file.GetSourcePosition(values.data(), 3, 3));
    // One row per measurement, in the units degree, degree, metre: the third source lies at 180
    // and 45 degrees, 1.2 m away.
    EXPECT_THAT(values, ElementsAre(0, 0, 1.2, 90, 0, 1.2, 180, 45, 1.2));
    ASSERT_TRUE(file.GetListenerPosition(values.data(), 1, 3));
    EXPECT_EQ(values[0], 0.0);
}

// Reading the rate is stricter than validating it: the variable must have length 1, whichever
// dimension gives it that length.
TEST(SofaFile, SamplingRateIsReadOnlyAsAScalar)
{
    sofa::testing::QuietExceptions quiet;
    double rate = -1.0;
    File const file(hrirPath());
    EXPECT_TRUE(file.IsSamplingRateScalar());
    ASSERT_TRUE(file.GetSamplingRate(rate));
    EXPECT_EQ(rate, 48000.0);

    // One rate per measurement passes the validation but cannot be read as one value.
    std::string const perMeasurement = Replace(WithoutData(ReadCdl("hrir")), "Data.SamplingRate(I)", "Data.SamplingRate(M)");
    File const many(CompileCdl(perMeasurement));
    EXPECT_TRUE(many.IsValid());
    EXPECT_FALSE(many.IsSamplingRateScalar());
    rate = -1.0;
    EXPECT_EQ(MessageOf([&] { many.GetSamplingRate(rate); }), "'Data.SamplingRate' is not a scalar");
    // The throw comes before the output is written.
    EXPECT_EQ(rate, -1.0);

    // The same shape (M) as above, but with M = 1 the length is 1 and the rate can be read.
    File const single(CompileCdl(Replace(Replace(ReadCdl("hrir"), "Data.SamplingRate(I)", "Data.SamplingRate(M)"),
                                         "M = 3 ;", "M = 1 ;")));
    EXPECT_TRUE(single.GetSamplingRate(rate));

    // A missing variable and one of the wrong type give the same message as a wrong length,
    // because GetSamplingRate asks one question, IsSamplingRateScalar, that covers all three.
    File const absent(CompileCdl(WithoutVariable(ReadCdl("hrir"), "Data.SamplingRate")));
    EXPECT_EQ(MessageOf([&] { absent.GetSamplingRate(rate); }), "'Data.SamplingRate' is not a scalar");
    File const single32(CompileCdl(Replace(ReadCdl("hrir"), "double Data.SamplingRate", "float Data.SamplingRate")));
    EXPECT_EQ(MessageOf([&] { single32.GetSamplingRate(rate); }), "'Data.SamplingRate' is not a scalar");
}

// Follows the declared size from a file that fits, through one too large for its bytes and one
// without M, to extents that overflow.
TEST(SofaFile, DeclaredDataMustFitTheFile)
{
    sofa::testing::QuietExceptions quiet;
    File const file(hrirPath());
    // data 3·2·4, delays 3·2, listener and source 3·3 each, receivers 2·3·3, emitters 1·3·3
    EXPECT_EQ(file.GetDeclaredDataSize(), (24u + 6u + 18u + 18u + 9u) * sizeof(double));
    // The sum is 75 doubles, or 600 bytes, below the 1032 bytes allowed for even a single byte of
    // file.
    EXPECT_TRUE(file.DeclaredDataFits());
    EXPECT_EQ(MessageOf([&] { file.EnsureDeclaredDataFits(); }), "(no exception)");

    // 16 kB cannot hold 48 MB of doubles, even deflated: HDF5 reads unwritten data as fill values.
    File const unwritten(CompileCdl(Replace(WithoutData(ReadCdl("hrir")), "N = 4 ;", "N = 1000000 ;")));
    // Validation does not look at sizes, so this file is valid and a loader has to ask for the
    // size check separately.
    EXPECT_TRUE(unwritten.IsValid());
    // The declaration is 6,000,051 doubles, or 48,000,408 bytes. That is below the fixed limit of
    // 1,073,741,824, so the refusal comes from the compression ratio, which would need a file of
    // at least 46,513 bytes.
    EXPECT_FALSE(unwritten.DeclaredDataFits());
    EXPECT_EQ(MessageOf([&] { unwritten.EnsureDeclaredDataFits(); }), "declared data exceeds what the file can hold");

    // Without M, one-row shapes such as the delays (1, R) still need R values each.
    File const noMeasurements(CompileCdl("netcdf r {\ndimensions:\n\tR = 1000000000 ;\n}\n"));
    // M counts as 1 and N is 0: no data, 1·R delays, 6 values for listener and source, R·3·1 for
    // the receivers. The sum 4,000,000,006 still fits a 32-bit unsigned; sizeof then widens the
    // product to 32,000,000,048 bytes.
    EXPECT_EQ(noMeasurements.GetDeclaredDataSize(), (1000000000u + 6u + 3000000000u) * sizeof(double));
    EXPECT_FALSE(noMeasurements.DeclaredDataFits());

    // Extents whose product overflows 64 bits saturate instead of wrapping to a small size.
    File const huge(CompileCdl("netcdf h {\ndimensions:\n\tM = 2147483647 ;\n\tR = 2147483647 ;\n"
                               "\tN = 2147483647 ;\n\tE = 1 ;\n}\n"));
    // M·R is about 4.6e18 and still fits 64 bits; the multiplication by N overflows and gives the
    // largest value. The later additions and the factor 8 overflow again and keep it there.
    EXPECT_EQ(huge.GetDeclaredDataSize(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_FALSE(huge.DeclaredDataFits());
    // Pins the limit at 1 GiB, so changing the constant means changing this line too.
    EXPECT_EQ(File::kMaxDeclaredDataSize, std::uint64_t(1) << 30);
}
