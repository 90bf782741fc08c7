// The selection after "::": element lists, integer masks, messages and refused values.
#include "sdif/testing/SdifTestSupport_test.h"

#include <cstdlib>

using zsp::testing::SdifTest;
using zsp::testing::SdifTestWriter;
using zsp::testing::TemporarySdifFile;

namespace
{

// Plain copy of what the checks need, so it can outlive the selection, which Parse frees before
// returning.
struct Parsed
{
    int result = 0;
    std::string messages;
    std::vector<int> streamFlags; // indices set in the stream mask
    std::uint32_t streamMax = 0;
    std::uint32_t streamSelected = 0;
    int streamOpen = 1;
    std::size_t frames = 0, matrices = 0, times = 0, streams = 0;
    std::vector<SdifSignature> frameSignatures;
};

// Runs one selection through its whole life: initialise, parse with stderr captured, copy the
// results out, free.
Parsed Parse(char const* text)
{
    sdif::SdifSelectionT selection{};
    SdifInitSelection(&selection, "a.sdif", 6);
    Parsed p;
    ::testing::internal::CaptureStderr();
    p.result = sdif::SdifParseSelection(&selection, text);
    p.messages = ::testing::internal::GetCapturedStderr();
    SdifSelectIntMaskS const& m = selection.streammask;
    p.streamMax = m.Max;
    p.streamSelected = m.NumSelected;
    p.streamOpen = m.OpenMask;
    // An open mask has no flag array, hence the null test. The bound is inclusive because the
    // array holds Max + 1 flags.
    for (std::uint32_t i = 0; m.Mask != nullptr && i <= m.Max; ++i)
        if (m.Mask[i] != 0)
            p.streamFlags.push_back(int(i));
    p.frames = selection.frame->NbData;
    p.matrices = selection.matrix->NbData;
    p.times = selection.time->NbData;
    p.streams = selection.stream->NbData;
    // Has to happen before SdifFreeSelection, which kills the list nodes.
    for (SdifListNodeS* n = selection.frame->Head; n != nullptr; n = n->Next)
        p.frameSignatures.push_back(static_cast<SdifSelectElementS*>(n->Data)->value.signature);
    SdifFreeSelection(&selection);
    return p;
}

} // namespace

// Checks the return value, stream mask and message for each text. Failing selections may still
// have flags, because elements read before the error stay in the list.
TEST_F(SdifTest, SelectionCases)
{
    struct Case
    {
        char const* text;
        int result;
        std::vector<int> flags;
        std::uint32_t max;
        // Looked for as a substring, so a case may give the whole message or a part; an empty one
        // requires that nothing at all is printed.
        char const* message; // part of the printed message, or "" for none
    };
    std::vector<Case> const cases = {
        {"", 2, {}, 0, ""},
        {"1FQ0", 1, {}, 0, ""},
        {"#1,3-5", 1, {1, 3, 4, 5}, 5, ""},
        {"#2+1", 1, {1, 2, 3}, 3, ""},
        {"#1+3", 1, {}, 4, ""},
        {"#1:", 1, {1}, 1, ""},
        {":1FQ0-2", 0, {}, 0,
         "ERROR: SDIF selection: can't parse frame from '-2'\n(recently read: ':1FQ0'):\nRange only permitted with "
         "numerical values\n\n\n"},
        {"#1-2-3", 0, {1, 2}, 2,
         "ERROR: SDIF selection: can't parse stream from '-3'\n(recently read: '#1-2'):\nAnother range symbol '-' after "
         "complete range\n\n"},
        {".Frequency", 0, {}, 0, "can't parse column from"},
        {"#1x", 0, {1}, 1, "No separator after value 'x'\n\n\n"},
        {"#1-2x", 0, {1, 2}, 2, "No separator after value 'x'\n\n\n"},
        // Values that would size a mask beyond reason, or below 0, are refused like malformed ones.
        {"#4294967295", 0, {}, 0, "Can't read value from '4294967295'\n\n\n"},
        {"#-1", 0, {}, 0, "Can't read value from '-1'\n\n\n"},
        {"#65536", 0, {}, 0, "Can't read value from '65536'"},
        {"#1-70000", 0, {}, 0, "Malformed range expression"},
        {"#65535", 1, {65535}, 65535, ""},
    };
    for (Case const& c : cases)
    {
        Parsed const p = Parse(c.text);
        EXPECT_EQ(p.result, c.result) << c.text;
        EXPECT_EQ(p.streamFlags, c.flags) << c.text;
        EXPECT_EQ(p.streamMax, c.max) << c.text;
        // The selected count must equal the number of flags. "#1+3" tests this with no flags
        // although the highest index is 4.
        EXPECT_EQ(p.streamSelected, c.flags.size()) << c.text;
        if (c.message[0] == '\0')
            EXPECT_EQ(p.messages, "") << c.text;
        else
            EXPECT_NE(p.messages.find(c.message), std::string::npos) << c.text << ": " << p.messages;
    }
}

TEST_F(SdifTest, SelectionListsOfFramesMatricesAndTimes)
{
    // The first name has no separator and is taken as a frame; the ':' then starts a second frame
    // list that goes into the same SdifListS.
    Parsed const two = Parse("1FQ0:1GAI");
    EXPECT_EQ(two.frameSignatures, (std::vector<SdifSignature>{sdif::MakeSignature("1FQ0"), sdif::MakeSignature("1GAI")}));
    // Only four characters form a signature, so the X is dropped, and parsing still goes on
    // correctly to the matrix after '/'.
    Parsed const cut = Parse(":1FQ0X/1GAI");
    EXPECT_EQ(cut.frameSignatures, (std::vector<SdifSignature>{sdif::MakeSignature("1FQ0")}));
    EXPECT_EQ(cut.matrices, 1u);
    Parsed const time = Parse("@0.5+0.1");
    EXPECT_EQ(time.result, 1);
    EXPECT_EQ(time.times, 1u);
    // A time selection puts nothing in the stream list, so the stream mask has to stay open.
    EXPECT_EQ(time.streamOpen, 1);
    Parsed const none = Parse(nullptr);
    EXPECT_EQ(none.result, 2);
}

// A refused selection value must not stop the file itself from being opened and read.
TEST_F(SdifTest, HostileSelectionsLeaveTheFileOpenable)
{
    TemporarySdifFile const path(SdifTestWriter().Header());
    ::testing::internal::CaptureStderr();
    sdif::SdifFileS* const file = SdifFOpen((path.Path() + "::#4294967295").c_str(), sdif::eReadFile);
    std::string const messages = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(file, nullptr);
    EXPECT_NE(messages.find("Can't read value from '4294967295'"), std::string::npos);
    // The refused number never became a list element, so the mask is open and has no flags, as if
    // no stream had been given.
    EXPECT_EQ(file->Selection->streammask.OpenMask, 1);
    EXPECT_EQ(file->Selection->streammask.Mask, nullptr);
    // Reading the 16-byte header shows that the stream behind the file still works after the parse
    // error.
    EXPECT_EQ(SdifFReadGeneralHeader(file), 16u);
    SdifFClose(file);
}
