// ASCII chunks: name-value tables, stream IDs and type blocks in binary, intermediate and text form.
#include "sdif/testing/SdifTestSupport_test.h"

#include <cstring>

using zsp::testing::SdifTest;
using zsp::testing::SdifTestWriter;
using zsp::testing::TemporarySdifFile;
using SdifMatrix = zsp::testing::SdifTestWriter::Matrix;

namespace
{

// Feeds binary files built by the test writer, and small text files, to the reader and checks the
// name-value tables, stream IDs and errors that result. Binary cases mostly go through
// OpenAtFirstFrame, while text cases load through the predefined types reader. Errors recorded on
// the file and messages on the console are checked separately, because some problems show up in
// only one of them.
std::string ValueOf(SdifNameValueTableS* table, char const* name)
{
    SdifNameValueS const* const pair = SdifNameValueTableGetNV(table, name);
    return pair != nullptr ? pair->Value : "<none>";
}

// The index starts at 0, although NumTable starts at 1. An index past the end gives null.
SdifNameValueTableS* Table(sdif::SdifFileS* file, std::size_t index)
{
    SdifListNodeS* n = file->NameValues->NVTList->Head;
    for (std::size_t i = 0; i < index && n != nullptr; ++i)
        n = n->Next;
    return n != nullptr ? static_cast<SdifNameValueTableS*>(n->Data) : nullptr;
}

// A mode-4 record that has read a text-format file.
sdif::SdifFileS* ReadTextFile(std::string const& text, TemporarySdifFile*& keep)
{
    // The temporary file is handed to the caller, who deletes it after closing the record.
    keep = new TemporarySdifFile(text, ".txt");
    sdif::SdifFileS* const file = SdifFOpen("text", sdif::ePredefinedTypes);
    SdifFLoadPredefinedTypes(file, keep->Path().c_str());
    return file;
}

} // namespace

TEST_F(SdifTest, NameValueTablesAreNumberedInReadingOrder)
{
    SdifTestWriter w;
    w.Header()
        .NameValueTable({{"TableName", "First"}, {"a", "1"}})
        .NameValueTable({{"TableName", "Second"}, {"b", "with spaces "}, {"empty", ""}})
        .StreamIDs("1 source:a/b c;")
        .Frame("1GAI", 0, 0, {});
    sdif::SdifFileS* const file = OpenAtFirstFrame(w);
    ASSERT_EQ(file->NameValues->NVTList->NbData, 2u);
    // Numbers follow the order of the chunks and start at 1.
    EXPECT_EQ(Table(file, 0)->NumTable, 1u);
    EXPECT_EQ(Table(file, 1)->NumTable, 2u);
    EXPECT_EQ(Table(file, 1)->StreamID, 0xFFFFFFFDu);
    // The table read last stays the current one.
    EXPECT_EQ(file->NameValues->CurrNVT, Table(file, 1));
    // Blanks at the end of a value are kept, and an empty value is stored as an empty string, not
    // dropped.
    EXPECT_EQ(ValueOf(Table(file, 1), "b"), "with spaces ");
    EXPECT_EQ(ValueOf(Table(file, 1), "empty"), "");
    // The reader has already taken the signature of the first frame, which is how it knows that
    // the chunks are over.
    EXPECT_EQ(file->LastSignature, sdif::MakeSignature("1GAI"));
    std::uint32_t const one = 1;
    // Stream IDs are keyed by their number, passed as the address of a 4-byte integer.
    auto* const id = static_cast<SdifStreamIDS*>(sdif::SdifHashTableSearch(file->StreamIDsTable->SIDHT, &one, 4));
    ASSERT_NE(id, nullptr);
    EXPECT_STREQ(id->Source, "source");
    // The tree part may hold blanks and stops before the ";".
    EXPECT_STREQ(id->TreeWay, "a/b c");
    EXPECT_EQ(file->StreamIDsRead, 1);
    EXPECT_EQ(SdifFLastError(file), nullptr);
    EXPECT_EQ(output.Text(), "");
    SdifFClose(file);
}

TEST_F(SdifTest, NameValueGrammarErrorsAndRecovery)
{
    // A repeated name keeps its first value; a last line without line feed is lost.
    sdif::SdifFileS* file =
        OpenAtFirstFrame(SdifTestWriter().Header().TextChunk("1NVT", "x\t1\ny\t2\nx\t3\nlost\t4"));
    EXPECT_EQ(ValueOf(Table(file, 0), "x"), "1");
    EXPECT_EQ(ValueOf(Table(file, 0), "lost"), "<none>");
    // The last error is still the one for the repeated x, so the unfinished last line is dropped
    // without an error of its own.
    EXPECT_EQ(LastErrorTag(file), 5);
    EXPECT_EQ(LastErrorText(file), "NameValue : x ");
    SdifFClose(file);

    // A text matrix of two columns is read all the same, with a warning.
    SdifTestWriter two;
    // The second matrix number is the column count, which should be 1 for a text matrix.
    two.Header().Frame("1NVT", 0, 0, {SdifMatrix{"1NVT", sdif::eText, 4, 2, {}, std::string("k\tv\n")}});
    file = OpenAtFirstFrame(two);
    EXPECT_EQ(ValueOf(Table(file, 0), "k"), "v");
    EXPECT_EQ(LastErrorText(file), "Name-Value Table text matrix must have exactly one column!");
    SdifFClose(file);

    // A chunk size one byte off is reported on the console; the table stays.
    std::string const text = "k\tv\n";
    // The reader counts 16 + 16 + 8 = 40 bytes, while the chunk declares one more.
    file = OpenAtFirstFrame(SdifTestWriter().Header().TextChunk("1NVT", text, 16 + 16 + 8 + 1));
    EXPECT_EQ(ValueOf(Table(file, 0), "k"), "v");
    EXPECT_NE(output.Text().find("*Sdif* erreur size 1NVT: lu: 40  Attendu: 41\n"), std::string::npos);
    SdifFClose(file);
}

TEST_F(SdifTest, IntermediateNameValueTable)
{
    // In this form the braces and lines follow the frame header directly, without a matrix, so the
    // header declares a matrix count of 0.
    std::string const body = "{\nname\tvalue\n}\n";
    SdifTestWriter w;
    w.Header().FrameHeader("1NVT", std::uint32_t(16 + body.size()), 0, 0, 0).Raw(body);
    sdif::SdifFileS* const file = Open(w);
    // The steps are called one by one here, and their order matters: the general header, the chunk
    // signature, a new table, then the reader that fills the current table.
    SdifFReadGeneralHeader(file);
    std::size_t counter = 0;
    SdifFGetSignature(file, &counter);
    sdif::SdifFAddNewNameValueTable(file);
    sdif::SdifFReadNameValueLCurrNVT(file);
    EXPECT_EQ(ValueOf(Table(file, 0), "name"), "value");
    EXPECT_NE(output.Text().find("*Sdif* Warning, this file uses an intermediate format for the Name-Value Table."),
              std::string::npos);
    SdifFClose(file);
}

TEST_F(SdifTest, StreamIDDeclarationsWithoutABlankAreSkipped)
{
    // "1source" has no blank after the number and is skipped. The first declaration of 2 is stored
    // and the second is reported as redefined, so one entry remains.
    sdif::SdifFileS* const file =
        OpenAtFirstFrame(SdifTestWriter().Header().StreamIDs("1source:tree;2 src:t;2 again:t;"));
    std::uint32_t const two = 2;
    EXPECT_NE(sdif::SdifHashTableSearch(file->StreamIDsTable->SIDHT, &two, 4), nullptr);
    EXPECT_EQ(file->StreamIDsTable->SIDHT->NbOfData, 1u);
    std::string const text = output.Text();
    EXPECT_NE(text.find("Syntax error: Wait a space_char after NumId '1source', read char: (58) ':'"), std::string::npos);
    EXPECT_NE(text.find("StreamID : 2  redefined"), std::string::npos);
    SdifFClose(file);
}

TEST_F(SdifTest, TextFilesOfChunks)
{
    TemporarySdifFile* keep = nullptr;
    // The value ends at the ";" but keeps the blank before it, and the blanks after the ";" are
    // ignored. ENDF stops the reading, so the second 1NVT makes no table.
    sdif::SdifFileS* file = ReadTextFile("SDIF\n\n1NVT\n{\nname\tvalue ;   \nother\tx\n}\n"
                                         "1IDS\n{\n3 src:left ear;\n}\nENDF\n1NVT\n{\nnever\tread\n}\n",
                                         keep);
    EXPECT_EQ(ValueOf(Table(file, 0), "name"), "value ");
    EXPECT_EQ(ValueOf(Table(file, 0), "other"), "x");
    EXPECT_EQ(file->NameValues->NVTList->NbData, 1u);
    EXPECT_EQ(file->StreamIDsTable->SIDHT->NbOfData, 1u);
    EXPECT_EQ(SdifFLastError(file), nullptr);
    SdifFClose(file);
    delete keep;

    // After ENDC the reader expects 'SDFC', so a text that ends there records an error.
    file = ReadTextFile("SDIF\n1NVT\n{\na\tb\n}\nENDC\n", keep);
    EXPECT_EQ(LastErrorText(file), "Attempt to read 'SDFC' failed");
    SdifFClose(file);
    delete keep;

    // A wrong header word is only reported on the console. Reading goes on, as the error for the
    // next word shows.
    file = ReadTextFile("SDIX\nXXXX\n", keep);
    EXPECT_EQ(LastErrorText(file), "It is not a chunk name : 'XXXX'");
    EXPECT_NE(output.Text().find("Bad Sdif Header : 'SDIF' not correctly read\t: 'SDIX'."), std::string::npos);
    SdifFClose(file);
    delete keep;
}

TEST_F(SdifTest, SignatureWordsEndAtReservedCharacters)
{
    // The word is shorter than four characters and ends directly at a reserved one, with no line
    // feed.
    TemporarySdifFile const path("ab}", ".txt");
    std::FILE* const stream = std::fopen(path.Path().c_str(), "rb");
    SdifSignature signature = 0;
    std::size_t counter = 0;
    EXPECT_EQ(SdiffGetSignature(stream, &signature, &counter), '}');
    // The two letters fill the high bytes, 0x61 and 0x62, and the remaining bytes stay zero.
    EXPECT_EQ(signature, 0x61620000u);
    // The counter includes the character that ended the word: 2 + 1 = 3.
    EXPECT_EQ(counter, 3u);
    std::fclose(stream);
    sdif::SdifFileS* const file = SdifFOpen("text", sdif::ePredefinedTypes);
    EXPECT_EQ(SdifTestSignature(file, '}', signature, "Matrix"), 0);
    EXPECT_EQ(LastErrorText(file), std::string("Matrix Invalid character in signature : 'ab'. Last char read : '}' (hex: 7d)"));
    // 'D' would be an acceptable end, so this refusal comes from the zero signature alone.
    EXPECT_EQ(SdifTestSignature(file, 'D', 0, "Matrix"), 0);
    EXPECT_EQ(LastErrorTag(file), 3);
    SdifFClose(file);
}

TEST_F(SdifTest, HostileTextMatrixSizesAreRecordedBeforeAnyAllocation)
{
    // A text matrix declaring nearly 4 GiB of rows in a file of a few bytes.
    SdifTestWriter w;
    // 0xFFFFFFF0 rows of one column make 4294967280 bytes, while only the 4 bytes of "k\tv\n"
    // follow. The declared size must be compared with what is left in the file before it is used.
    w.Header().FrameHeader("1NVT", 100, 0, 0, 1).Signature("1NVT").U32(sdif::eText).U32(0xFFFFFFF0u).U32(1).Raw("k\tv\n");
    sdif::SdifFileS* file = OpenAtFirstFrame(w);
    ASSERT_NE(SdifFLastError(file), nullptr);
    EXPECT_EQ(LastErrorTag(file), 4);
    EXPECT_EQ(LastErrorText(file), "text matrix of 4294967280 bytes, 4 bytes left");
    SdifFClose(file);
    SdifTestWriter t;
    // Type chunks have to apply the same limit as name-value chunks.
    t.Header().FrameHeader("1TYP", 100, 0, 0, 1).Signature("1TYP").U32(sdif::eText).U32(0xFFFFFFF0u).U32(1).Raw("1MTD");
    file = OpenAtFirstFrame(t);
    EXPECT_NE(LastErrorText(file).find("text matrix of 4294967280 bytes"), std::string::npos);
    SdifFClose(file);
}

TEST_F(SdifTest, IntermediateStreamIDBlock)
{
    // Both declarations stand on one line inside the braces, so the ";" separates them and not a
    // line feed.
    std::string const body = "{ 1 src:a/b; 2 x:y; }";
    SdifTestWriter w;
    w.Header().FrameHeader("1IDS", std::uint32_t(16 + body.size()), 0, 0, 0).Raw(body).Frame("1GAI", 0, 0, {});
    sdif::SdifFileS* const file = OpenAtFirstFrame(w);
    EXPECT_EQ(file->StreamIDsTable->SIDHT->NbOfData, 2u);
    EXPECT_EQ(file->StreamIDsRead, 1);
    // Reaching the next frame signature shows that the block was consumed up to its end.
    EXPECT_EQ(file->LastSignature, sdif::MakeSignature("1GAI"));
    EXPECT_EQ(SdifFLastError(file), nullptr);
    EXPECT_NE(output.Text().find("*Sdif* Warning, this file uses an intermediate format for the stream ID table."),
              std::string::npos);
    // The bytes counted must match the declared 16 plus the body length, or a size message would
    // appear.
    EXPECT_EQ(output.Text().find("erreur size"), std::string::npos);
    SdifFClose(file);
}
