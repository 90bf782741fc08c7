// Type declarations, their completion of predefined types, and the predefined types themselves.
#include "sdif/testing/SdifTestSupport_test.h"

#include "files/ZspFileTestSupport.h"

#include <cstring>
#include <fstream>

using zsp::testing::SdifTest;
using zsp::testing::SdifTestWriter;
using zsp::testing::TemporarySdifFile;

namespace
{

// Reads type declarations from files and compares the resulting tables with the shared predefined
// record, which the tests expect to be loaded. The look-up helpers search only the table of the
// file they are given, without falling back to predefined types, so a null result shows that this
// file did not get the type. Column names, numbers and console messages then show which parts of a
// declaration were accepted.
SdifMatrixTypeS* MatrixTypeOf(sdif::SdifFileS* file, char const (&signature)[5])
{
    SdifSignature const s = sdif::MakeSignature(signature);
    return static_cast<SdifMatrixTypeS*>(sdif::SdifHashTableSearch(file->MatrixTypesTable, &s, 4));
}

// The array parameter only takes literals of four characters plus terminator. Unlike
// SdifTestFrameType, a miss raises no error and creates nothing.
SdifFrameTypeS* FrameTypeOf(sdif::SdifFileS* file, char const (&signature)[5])
{
    SdifSignature const s = sdif::MakeSignature(signature);
    return static_cast<SdifFrameTypeS*>(sdif::SdifHashTableSearch(file->FrameTypesTable, &s, 4));
}

// Gives the names in list order, so a comparison checks the order of the columns as well as the
// names.
std::vector<std::string> ColumnsOf(SdifMatrixTypeS* type)
{
    std::vector<std::string> names;
    for (SdifListNodeS* n = type->ColumnUserList->Head; n != nullptr; n = n->Next)
        names.push_back(static_cast<SdifColumnDefS*>(n->Data)->Name);
    return names;
}

} // namespace

TEST_F(SdifTest, PredefinedTypes)
{
    ASSERT_NE(gSdifPredefinedTypes, nullptr);
    sdif::SdifFileS* const before = gSdifPredefinedTypes;
    // With a record already loaded, another conditional initialisation must keep it, since other
    // code may hold pointers to its types.
    SdifGenInitCond("");
    EXPECT_EQ(gSdifPredefinedTypes, before);
    // These totals must be updated whenever a predefined type is added or removed.
    EXPECT_EQ(gSdifPredefinedTypes->MatrixTypesTable->NbOfData, 43u);
    EXPECT_EQ(gSdifPredefinedTypes->FrameTypesTable->NbOfData, 27u);
    EXPECT_EQ(SdifFLastError(gSdifPredefinedTypes), nullptr);
    SdifMatrixTypeS* const fq0 = MatrixTypeOf(gSdifPredefinedTypes, "1FQ0");
    ASSERT_NE(fq0, nullptr);
    EXPECT_EQ(fq0->NbColumnDef, 4u);
    EXPECT_EQ(SdifMatrixTypeGetColumnDef(fq0, "Frequency")->Num, 1u);
    EXPECT_EQ(ColumnsOf(fq0), (std::vector<std::string>{"Frequency", "Confidence", "Score", "RealAmplitude"}));
    EXPECT_EQ(fq0->ModifMode, 0);
    SdifFrameTypeS* const mrk = FrameTypeOf(gSdifPredefinedTypes, "1MRK");
    ASSERT_NE(mrk, nullptr);
    EXPECT_EQ(mrk->NbComponent, 7u);
    SdifComponentS* const itmi = SdifFrameTypeGetComponent(mrk, "TransientMarkerIdentifier");
    ASSERT_NE(itmi, nullptr);
    // Components are numbered from 1, so the last of seven has number 7.
    EXPECT_EQ(itmi->Num, 7u);
    EXPECT_EQ(itmi->MtrxS, sdif::MakeSignature("ITMI"));
    EXPECT_EQ(FrameTypeOf(gSdifPredefinedTypes, "ITFC"), nullptr);
    // This look-up goes by the matrix signature of a component instead of its name.
    EXPECT_EQ(SdifFrameTypeGetComponent_MtrxS(FrameTypeOf(gSdifPredefinedTypes, "1NRG"), sdif::MakeSignature("1WIN"))->Num,
              4u);
}

TEST_F(SdifTest, DeclarationsCreateCompleteAndRefuseTypes)
{
    // Each line tests one rule: a new type, a second declaration of it, a predefined type with one
    // new and one known column, a frame type naming an undefined matrix, and components with wrong
    // separators.
    std::string const declarations = SdifTestWriter::MatrixType("XNEW", {"Frequency", "Amplitude"}) +
                                     "1MTD XNEW {Other}\n" + "1MTD 1FQ0 {Extra, Frequency}\n" +
                                     "1FTD XFRM {XNEW New; QQQQ Missing; 1FQ0 Pitch;}\n" +
                                     "1FTD XCOM {XNEW A, 1GAI B; 1FQ0 C}\n";
    sdif::SdifFileS* const file = OpenAtFirstFrame(SdifTestWriter().Header().Types(declarations));
    SdifMatrixTypeS* const fresh = MatrixTypeOf(file, "XNEW");
    ASSERT_NE(fresh, nullptr);
    // "Other" is absent, so the second declaration of XNEW added nothing.
    EXPECT_EQ(ColumnsOf(fresh), (std::vector<std::string>{"Frequency", "Amplitude"}));
    EXPECT_EQ(SdifMatrixTypeGetColumnDef(fresh, "Amplitude")->Num, 2u);
    EXPECT_EQ(fresh->ModifMode, 0);
    SdifMatrixTypeS* const completed = MatrixTypeOf(file, "1FQ0");
    ASSERT_NE(completed, nullptr);
    // The file's type points to the predefined one and does not replace it.
    EXPECT_EQ(completed->Pre, MatrixTypeOf(gSdifPredefinedTypes, "1FQ0"));
    // Four predefined columns plus Extra make 5. The repeated Frequency is refused and uses up no
    // number.
    EXPECT_EQ(completed->NbColumnDef, 5u);
    EXPECT_EQ(SdifMatrixTypeGetColumnDef(completed, "Extra")->Num, 5u);
    SdifFrameTypeS* const frame = FrameTypeOf(file, "XFRM");
    ASSERT_NE(frame, nullptr);
    // Three components are declared, but QQQQ is undefined and dropped. Pitch therefore gets
    // number 2, not 3: only accepted components are counted.
    EXPECT_EQ(frame->NbComponent, 2u);
    EXPECT_EQ(SdifFrameTypeGetComponent(frame, "Pitch")->Num, 2u);
    EXPECT_EQ(frame->ModifMode, 0);
    SdifFrameTypeS* const commas = FrameTypeOf(file, "XCOM");
    ASSERT_NE(commas, nullptr);
    EXPECT_NE(SdifFrameTypeGetComponent(commas, "A"), nullptr); // ended by ",": added all the same
    EXPECT_NE(SdifFrameTypeGetComponent(commas, "B"), nullptr);
    EXPECT_EQ(SdifFrameTypeGetComponent(commas, "C"), nullptr); // ended by "}": not added
    std::string const text = output.Text();
    EXPECT_NE(text.find("Warning 14:"), std::string::npos);
    EXPECT_NE(text.find("--> Matrix Type 'XNEW'  has been completed in this file yet\n"), std::string::npos);
    EXPECT_NE(text.find("--> Object Exists Yet : 'Frequency'\n"), std::string::npos);
    // 0x51 is the code of 'Q', so the number repeats the name in hexadecimal.
    EXPECT_NE(text.find("--> Matrix Type : 'QQQQ' (0x51515151) undefined\n"), std::string::npos);
    // The numbers in brackets are character codes: 59 is ';', 44 is ',' and, in the next message,
    // 125 is '}'.
    EXPECT_NE(text.find("In Component must be finished by ';', Attempt to read ';' (59): actually read 'A,' (44) "),
              std::string::npos);
    EXPECT_NE(text.find("In Component must be finished by ';', Attempt to read ';' (59): actually read 'C}' (125) "),
              std::string::npos);
    SdifFClose(file);
}

TEST_F(SdifTest, TypeBlocksInIntermediateAndTextForm)
{
    // Two intermediate blocks: the second draws warning 13 and is read all the same; an unknown
    // keyword is skipped to its "}".
    std::string const block1 = "{ 1MTD XONE {a} 1XYZ XTWO {b} }";
    // This block has its own frame header, so it counts as a second 1TYP chunk.
    std::string const block2 = "{ 1MTD XTRE {c} }";
    SdifTestWriter w;
    w.Header()
        .FrameHeader("1TYP", std::uint32_t(16 + block1.size()), 0, 0, 0)
        .Raw(block1)
        .FrameHeader("1TYP", std::uint32_t(16 + block2.size()), 0, 0, 0)
        .Raw(block2)
        .TextChunk("1TYP", "1MTD XFOR {d}\nJUNK 1MTD XFIV {e}\n")
        .Frame("1GAI", 0, 0, {});
    sdif::SdifFileS* const file = OpenAtFirstFrame(w);
    EXPECT_NE(MatrixTypeOf(file, "XONE"), nullptr);
    // The unknown keyword takes its name and braces with it, while XONE before it stays declared.
    EXPECT_EQ(MatrixTypeOf(file, "XTWO"), nullptr);
    EXPECT_NE(MatrixTypeOf(file, "XTRE"), nullptr);
    EXPECT_NE(MatrixTypeOf(file, "XFOR"), nullptr);
    // In a text matrix only the word JUNK is dropped. The declaration right behind it is still
    // read.
    EXPECT_NE(MatrixTypeOf(file, "XFIV"), nullptr);
    std::string const text = output.Text();
    EXPECT_NE(text.find("*Sdif* Warning, this file uses an intermediate format for the user defined types."),
              std::string::npos);
    EXPECT_NE(text.find("Syntax error: Wait '1MTD' or '1FTD' : '1XYZ'"), std::string::npos);
    EXPECT_NE(text.find("There can be only 0 or 1 '1TYP' chunk."), std::string::npos);
    // The position counts characters read: 14 for the first line with its line feed, plus 4 for
    // JUNK, gives 18.
    EXPECT_NE(text.find("Waiting for signature '1MTD' or '1FTD', read 'JUNK' (end char K=75) at position 18, \nremaining "
                        "input ' 1MTD XFIV {e}\n'"),
              std::string::npos);
    // Even after the syntax errors the reader ends on the first frame.
    EXPECT_EQ(file->LastSignature, sdif::MakeSignature("1GAI"));
    SdifFClose(file);
}

TEST_F(SdifTest, TypesFileChoice)
{
    // Clears any value from the surrounding environment, which would otherwise decide the result
    // of the first check.
    zsp::testing::ScopedEnvironmentVariable unset("SDIFTYPES", std::nullopt);
    EXPECT_EQ(sdif::SdifChooseTypesFile(), "");
    TemporarySdifFile const types("SDIF\n1TYP\n{\n1MTD XTYP {Column}\n}\nENDF\n", ".STYP");
    {
        // The variable may hold several entries separated by ":". The one that does not exist is
        // passed over.
        zsp::testing::ScopedEnvironmentVariable set("SDIFTYPES", "/no/such/dir:" + types.Path());
        EXPECT_EQ(sdif::SdifChooseTypesFile(), types.Path());
    }
    {
        zsp::testing::ScopedEnvironmentVariable set("SDIFTYPES", "/no/such/types.STYP");
        // A single missing name is returned unchanged, which lets the loader name it in its
        // message.
        EXPECT_EQ(sdif::SdifChooseTypesFile(), "/no/such/types.STYP");
        sdif::SdifFileS* const record = SdifFOpen("Predefined", sdif::ePredefinedTypes);
        SdifFLoadPredefinedTypes(record, sdif::SdifChooseTypesFile().c_str());
        // When the file cannot be opened, the loader falls back to the coded types, which give the
        // same 43 matrix types as the shared record.
        EXPECT_EQ(record->MatrixTypesTable->NbOfData, 43u);
        std::string const text = output.Text();
        EXPECT_NE(text.find("File not found or permission denied: \"/no/such/types.STYP\""), std::string::npos);
        EXPECT_NE(text.find("*Sdif* Load Coded Predefinied Types, it can be incomplete (file not found)\n\n"),
                  std::string::npos);
        SdifFClose(record);
    }
    sdif::SdifFileS* const record = SdifFOpen("Predefined", sdif::ePredefinedTypes);
    SdifFLoadPredefinedTypes(record, types.Path().c_str());
    // A file that can be read is used instead of the coded types, not in addition to them: only
    // its one type is present.
    EXPECT_EQ(record->MatrixTypesTable->NbOfData, 1u);
    EXPECT_NE(MatrixTypeOf(record, "XTYP"), nullptr);
    EXPECT_EQ(record->TypesRead, 1);
    SdifFClose(record);
}
