// File records: opening, the general header, signatures and the error system's messages.
#include "sdif/testing/SdifTestSupport_test.h"

#include <cstring>

using zsp::testing::SdifOutputCapture;
using zsp::testing::SdifTest;
using zsp::testing::SdifTestWriter;
using zsp::testing::TemporarySdifFile;

// Drives opening, header and signature reading on small byte sequences built by SdifTestWriter,
// and checks return values, the error kept in the file record and the exact text printed. The read
// calls share the state in that record, so they run in file order: general header, signature,
// frame header, matrix header. Captures made inside a test come after the set-up calls, so that
// they hold just the message under test. Tests that alter a global switch or hook put it back
// before they end, so that later tests start from the normal setting.
TEST_F(SdifTest, GeneralHeaderCasesGiveTheirMessages)
{
    struct Case
    {
        std::string bytes;
        std::size_t result;
        // A tag of -1 means that no error was recorded, and then no message is compared.
        int tag;
        std::string user; // user part of the message
    };
    // One wrong letter in the signature is enough: the read returns 0 and records error 10.
    std::string const notSdif = SdifTestWriter().Signature("SDIG").U32(8).U32(3).U32(1).Bytes();
    std::vector<Case> const cases = {
        {SdifTestWriter().Header().Bytes(), 16, -1, ""},
        {notSdif, 0, 10, "Bad Sdif Header : SDIF not correctly read\n"},
        {SdifTestWriter().Header(4).Bytes(), 0, 18,
         "Bad Format Version : file is in a newer SDIF format version (4) than the library (3)"},
        {SdifTestWriter().Header(2).Bytes(), 0, 18,
         "Bad Format Version : File is in an old SDIF format version (2).  The library (version 3) is not backwards "
         "compatible."},
    };
    for (Case const& c : cases)
    {
        TemporarySdifFile const path(c.bytes);
        sdif::SdifFileS* const file = SdifFOpen(path.Path().c_str(), sdif::eReadFile);
        ASSERT_NE(file, nullptr);
        SdifOutputCapture local;
        EXPECT_EQ(SdifFReadGeneralHeader(file), c.result);
        EXPECT_EQ(LastErrorTag(file), c.tag);
        if (c.tag >= 0)
        {
            std::string const level = c.tag == 10 || c.tag == 18 ? "Error" : "";
            // The position is 16 for both kinds of failure, so a rejected header has still been
            // read through its 16 bytes. It is printed in decimal, hex and octal.
            EXPECT_EQ(local.Text(), "*Sdif* " + level + " " + std::to_string(c.tag) + ":\n  SdifFile: " + path.Path() +
                                        " (byte:    16=0x0010=0000020)\n--> " + c.user + "\n");
            EXPECT_EQ(SdifFLastError(file)->Level, sdif::eError);
        }
        SdifFClose(file);
    }
}

TEST_F(SdifTest, LongerHeaderIsSkippedAndTheNextSignatureFollows)
{
    sdif::SdifFileS* const file = Open(SdifTestWriter().Header(3, 16).Signature("1FQ0"));
    ASSERT_NE(file, nullptr);
    // The result is 16, as for the plain header in the test above, so the return value does not
    // show that the header was longer. The signature read next proves that the position is right.
    EXPECT_EQ(SdifFReadGeneralHeader(file), 16u);
    std::size_t counter = 0;
    EXPECT_EQ(SdifFGetSignature(file, &counter), 1);
    EXPECT_EQ(file->LastSignature, sdif::MakeSignature("1FQ0"));
    EXPECT_EQ(counter, 4u);
    // Running out of data where a signature would begin is the normal end of a file: the signature
    // becomes 0, the counter stays at 4 and no error is recorded.
    EXPECT_EQ(SdifFGetSignature(file, &counter), sdif::eEof);
    EXPECT_EQ(file->LastSignature, 0u);
    EXPECT_EQ(counter, 4u);
    EXPECT_EQ(SdifFLastError(file), nullptr);
    SdifFClose(file);
}

// The returned text lives in a shared slot, so a pointer is good for seven further calls. The
// eighth further call hands out the same slot, and the old pointer then reads "1TYP" instead of
// "SDIF".
TEST_F(SdifTest, SignatureTextsComeFromARingOfEight)
{
    char* first = SdifSignatureToString(sdif::eSDIF);
    EXPECT_STREQ(first, "SDIF");
    for (int i = 0; i < 7; ++i)
        EXPECT_NE(SdifSignatureToString(sdif::e1NVT), first);
    char* const ninth = SdifSignatureToString(sdif::e1TYP);
    EXPECT_EQ(ninth, first);
    EXPECT_STREQ(ninth, "1TYP");
}

TEST_F(SdifTest, MessagesShowTheCurrentFrameAndNoFileModes)
{
    char buffer[4096];
    sdif::SdifFsPrintError(buffer, sizeof buffer, nullptr, sdif::eBadMode, "x");
    EXPECT_STREQ(buffer, "*Sdif* Error 15:\n  SdifFile: (no sdiffile)--> Bad mode at sdif file opening (-1), x\n\n");
    sdif::SdifFsPrintError(buffer, sizeof buffer, nullptr, sdif::eNoError, "ignored");
    EXPECT_STREQ(buffer, "*Sdif* Message 1:\n  SdifFile: (no sdiffile)--> No Error\n");
    // A buffer of 20 bytes holds 19 characters and the terminator, so a long message is cut and
    // still ends properly.
    sdif::SdifFsPrintError(buffer, 20, nullptr, sdif::eBadMode, "x");
    EXPECT_EQ(std::strlen(buffer), 19u);

    // The frame announces no matrices, yet a matrix header follows with the undefined type QQQQ.
    // One value of 4 bytes is padded to 8, hence the two zero words at the end.
    sdif::SdifFileS* const file =
        Open(SdifTestWriter().Header().FrameHeader("1FQ0", 16, 0.5, 3, 0).Signature("QQQQ").U32(4).U32(1).U32(1).U32(0).U32(0));
    SdifFReadGeneralHeader(file);
    std::size_t counter = 0;
    // The frame header read takes its signature from LastSignature, so this call has to come
    // first.
    SdifFGetSignature(file, &counter);
    SdifFReadFrameHeader(file);
    SdifOutputCapture local;
    SdifFReadMatrixHeader(file);
    // Byte 56 is the sum of 16 for the general header, 24 for the frame header with its signature
    // and 16 for the matrix header.
    EXPECT_EQ(local.Text(), "*Sdif* Error 6:\n  SdifFile: " + std::string(file->FileName) +
                                " (byte:    56=0x0038=0000070)\n  FramH : 1FQ0   Size: 0x0010   NbMatrix: 0   NumID: 3   "
                                "Time: 0.5\n  MtrxH :   QQQQ   DataWidth: 0004   Rows: 1   Columns: 1\n--> Matrix Type : "
                                "'QQQQ' (0x51515151) undefined\n\n");
    SdifFClose(file);
}

TEST_F(SdifTest, OpenChoosesStandardStreamsByModeAndName)
{
    sdif::SdifFileS* in = SdifFOpen("-", sdif::eReadFile);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->BinaryStream, stdin);
    SdifFClose(in); // standard streams stay open
    sdif::SdifFileS* out = SdifFOpen("-", sdif::eWriteFile);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->BinaryStream, stdout);
    SdifFClose(out);

    // "stderr" cannot be read from, so the open fails with two messages: error 16 about the mode,
    // then warning 24 about the file.
    EXPECT_EQ(SdifFOpen("stderr", sdif::eReadFile), nullptr);
    std::string const text = output.Text();
    EXPECT_NE(text.find("Error 16:\n  SdifFile: stderr\n--> Bad standart file or bad mode (2), stderr\n"), std::string::npos);
    EXPECT_NE(text.find("Warning 24:\n  SdifFile: (no sdiffile)--> File not found or permission denied: \"stderr\"\n"),
              std::string::npos);
    EXPECT_EQ(SdifFOpen("stdin", 3), nullptr);
    // Both the mode and the path are bad here; the check asks for the message about the mode.
    EXPECT_EQ(SdifFOpen("/no/such/file.sdif", 7), nullptr);
    EXPECT_NE(output.Text().find("Bad mode at sdif file opening (7), this mode doesn't exist"), std::string::npos);
    EXPECT_EQ(SdifFOpen("/no/such/file.sdif", sdif::eReadFile), nullptr);
    EXPECT_NE(output.Text().find("File not found or permission denied: \"/no/such/file.sdif\""), std::string::npos);
}

TEST_F(SdifTest, SelectionFollowsTheLastDoubleColon)
{
    TemporarySdifFile const path(SdifTestWriter().Header());
    // The part after "::" is cut from the file name and parsed as a selection, here stream 1, so
    // the file opens under its plain path.
    sdif::SdifFileS* const file = SdifFOpen((path.Path() + "::#1").c_str(), sdif::eReadFile);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::string(file->FileName), path.Path());
    ASSERT_EQ(file->Selection->stream->NbData, 1u);
    EXPECT_EQ(static_cast<SdifSelectElementS*>(file->Selection->stream->Head->Data)->value.integer, 1);
    EXPECT_EQ(SdifFReadGeneralHeader(file), 16u);
    SdifFClose(file);

    // This mode gives a file record although the test creates no such file. With two "::" in the
    // name, only "#1" is taken as the selection, and the earlier one stays in FileName.
    sdif::SdifFileS* const predefined = SdifFOpen("a.sdif::x::#1", sdif::ePredefinedTypes);
    EXPECT_STREQ(predefined->FileName, "a.sdif::x");
    EXPECT_STREQ(predefined->Selection->basename, "x");
    EXPECT_EQ(predefined->Selection->stream->NbData, 1u);
    SdifFClose(predefined);
}

TEST_F(SdifTest, SwitchedOffOutputStillRecordsErrors)
{
    // "%s%d" is exactly four characters, so it fills the signature field and also shows that file
    // bytes are not used as a format.
    TemporarySdifFile const path(SdifTestWriter().Signature("%s%d").U32(8).U32(3).U32(1));
    sdif::SdifFileS* const file = SdifFOpen(path.Path().c_str(), sdif::eReadFile);
    // The switch is global and silences printing only; the last error and the counts per level are
    // still kept in the record.
    gSdifErrorOutputEnabled.store(0);
    EXPECT_EQ(SdifFReadGeneralHeader(file), 0u);
    gSdifErrorOutputEnabled.store(1);
    EXPECT_EQ(output.Text(), "");
    EXPECT_EQ(LastErrorTag(file), 10);
    EXPECT_EQ(file->ErrorCounts[sdif::eError], 1);
    SdifFClose(file);
    // A percent sign in a name is printed as it is.
    EXPECT_EQ(SdifFOpen("/no/%s%n", sdif::eReadFile), nullptr);
    EXPECT_NE(output.Text().find("\"/no/%s%n\""), std::string::npos);
}

namespace
{
// The hook takes no arguments, so the count has to live outside the test.
int exitCalls = 0;
void CountExit()
{
    ++exitCalls;
}
} // namespace

TEST_F(SdifTest, FatalErrorsCallTheExitHookAndReturnToTheCaller)
{
    sdif::SdifExitFuncT const previous = sdif::gSdifExitFunc;
    sdif::gSdifExitFunc = CountExit;
    exitCalls = 0;
    // The file ends two bytes into the four-byte size field that follows the signature, which
    // makes the short read a fatal error.
    sdif::SdifFileS* const file = Open(SdifTestWriter().Signature("SDIF").Raw(std::string(2, '\0')));
    SdifFReadGeneralHeader(file);
    sdif::gSdifExitFunc = previous;
    // CountExit returns instead of ending the process, so the read call returns too and the record
    // can still be queried and must be closed.
    EXPECT_EQ(exitCalls, 1);
    EXPECT_EQ(LastErrorTag(file), 4);
    EXPECT_EQ(SdifFLastError(file)->Level, sdif::eFatal);
    EXPECT_EQ(LastErrorText(file), "Sdiffread 6");
    EXPECT_NE(output.Text().find("*Sdif* Fatal Error 4:"), std::string::npos);
    SdifFClose(file);
}
