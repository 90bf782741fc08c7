// Frames, matrices and rows: headers, row reads, padding, skips, type lookups, and hostile sizes.
#include "sdif/testing/SdifTestSupport_test.h"

using zsp::testing::SdifTest;
using zsp::testing::SdifTestWriter;
using SdifMatrix = zsp::testing::SdifTestWriter::Matrix;

namespace
{

// A file with its own frame and matrix types: frame XFRM holds XMAT and XINT matrices.
SdifTestWriter WithTypes()
{
    // The types are declared in the file itself, so a test can tell apart a matrix that XFRM
    // lists, one that is defined but foreign to XFRM, and one with no definition at all.
    SdifTestWriter w;
    w.Header().Types(SdifTestWriter::MatrixType("XMAT", {"a", "b", "c", "d", "e"}) +
                     SdifTestWriter::MatrixType("XINT", {"i"}) +
                     SdifTestWriter::FrameType("XFRM", {{"XMAT", "Values"}, {"XINT", "Integers"}}));
    return w;
}

// Values run 0.5, 1.5, 2.5 and so on. In the small sizes used here they are exact in Float4 as
// well as Float8, so what is read back can be compared with plain equality.
std::vector<double> SdifRamp(std::size_t n)
{
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = double(i) + 0.5;
    return v;
}

} // namespace

TEST_F(SdifTest, FloatMatrixRowsPaddingAndSkip)
{
    // Fifteen Float4 values take 60 bytes, which is not a multiple of 8, so each copy of the
    // matrix is followed by 4 bytes of padding. The first copy is read row by row and the second
    // is skipped in one call.
    SdifMatrix const m{"XMAT", sdif::eFloat4, 3, 5, SdifRamp(15), {}};
    sdif::SdifFileS* const file = OpenAtFirstFrame(WithTypes().Frame("XFRM", 1, 0.25, {m, m}));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->LastSignature, sdif::MakeSignature("XFRM"));
    // The signature was consumed on opening, so these 20 bytes are the size (4), the time (8), the
    // ID (4) and the matrix count (4).
    EXPECT_EQ(SdifFReadFrameHeader(file), 20u);
    EXPECT_EQ(SdifFCurrNbMatrix(file), 2u);
    EXPECT_EQ(SdifFCurrID(file), 1u);
    EXPECT_EQ(SdifFCurrTime(file), 0.25);
    EXPECT_EQ(SdifFReadMatrixHeader(file), 16u);
    EXPECT_EQ(SdifFCurrNbRow(file), 3u);
    EXPECT_EQ(SdifFCurrNbCol(file), 5u);
    std::size_t bytes = 0;
    for (int r = 0; r < 3; ++r)
    {
        EXPECT_EQ(SdifFReadOneRow(file), 20u);
        bytes += 20;
        // Columns count from 1 while the ramp counts from 0: row 1, column 1 is element 5, which
        // holds 5.5.
        for (std::uint32_t c = 1; c <= 5; ++c)
            EXPECT_EQ(SdifOneRowGetValue(file->CurrOneRow, c), double(r * 5 + c - 1) + 0.5);
    }
    // Row reads stop at the end of the data. The padding must be consumed separately, or the next
    // matrix header would be read 4 bytes too early.
    EXPECT_EQ(SdifFPaddingCalculate(file->BinaryStream, bytes), 4u);
    EXPECT_EQ(SdifFReadPadding(file, 4), 4u);
    EXPECT_EQ(SdifFReadMatrixHeader(file), 16u);
    // The skip covers data and padding together, 60 bytes rounded up to 64, so no padding read
    // follows it.
    EXPECT_EQ(SdifFSkipMatrixData(file), 64u);
    EXPECT_EQ(SdifFPaddingCalculate(file->BinaryStream, 64), 0u);
    std::size_t counter = 0;
    EXPECT_EQ(SdifFGetSignature(file, &counter), sdif::eEof);
    EXPECT_EQ(SdifFLastError(file), nullptr);
    SdifFClose(file);
}

TEST_F(SdifTest, Int2RowsAndAGrowingRowBuffer)
{
    // Three Int2 values take 6 bytes and leave 2 bytes of padding. The -1 checks that the sign
    // survives, since Int2 rows go through the unsigned 16-bit reader and are only interpreted as
    // signed when a value is fetched.
    SdifMatrix const ints{"XINT", sdif::eInt2, 1, 3, {-1, 2, 300}, {}};
    SdifMatrix const wide{"XMAT", sdif::eFloat8, 1, 200, SdifRamp(200), {}};
    sdif::SdifFileS* const file = OpenAtFirstFrame(WithTypes().Frame("XFRM", 1, 0, {ints, wide}));
    SdifFReadFrameHeader(file);
    SdifFReadMatrixHeader(file);
    EXPECT_EQ(SdifFReadOneRow(file), 6u);
    EXPECT_EQ(SdifOneRowGetValue(file->CurrOneRow, 1), -1.0);
    EXPECT_EQ(SdifOneRowGetValue(file->CurrOneRow, 3), 300.0);
    SdifFReadPadding(file, SdifFPaddingCalculate(file->BinaryStream, 6));
    EXPECT_EQ(file->CurrOneRow->NbGranuleAlloc, 1u);
    SdifFReadMatrixHeader(file);
    // The header read grows the buffer, before any row is read: 200 Float8 values need 1600 bytes,
    // and (1600 + 1023) / 1024 gives 2 granules.
    EXPECT_EQ(file->CurrOneRow->NbGranuleAlloc, 2u);
    EXPECT_EQ(SdifFReadOneRow(file), 1600u);
    EXPECT_EQ(SdifOneRowGetValue(file->CurrOneRow, 200), 199.5);
    EXPECT_EQ(SdifFLastError(file), nullptr);
    SdifFClose(file);
}

TEST_F(SdifTest, FrameSkipsByKnownAndUnknownSize)
{
    SdifMatrix const a{"XMAT", sdif::eFloat4, 3, 5, SdifRamp(15), {}};
    SdifMatrix const b{"XINT", sdif::eInt1, 1, 3, {1, 2, 3}, {}};
    SdifTestWriter w = WithTypes();
    // The three frames cover a known size with no matrices, an unknown size with two matrices, and
    // a known size with one. Each skip must land exactly on the next signature, or the following
    // SdifFGetSignature would not find a frame.
    w.Frame("XFRM", 1, 0, {}).Frame("XFRM", 1, 1, {a, b}, sdif::eUnknownFrameSize).Frame("XFRM", 1, 2, {a});
    sdif::SdifFileS* const file = OpenAtFirstFrame(w);
    SdifFReadFrameHeader(file);
    EXPECT_EQ(SdifFSkipFrameData(file), 0u);
    std::size_t counter = 0;
    ASSERT_EQ(SdifFGetSignature(file, &counter), 1);
    SdifFReadFrameHeader(file);
    // With no frame size to rely on, the distance must come from the matrices: two headers of 16
    // bytes, 60 bytes padded to 64, and 3 bytes padded to 8.
    EXPECT_EQ(SdifFSkipFrameData(file), 32u + 64u + 8u);
    ASSERT_EQ(SdifFGetSignature(file, &counter), 1);
    SdifFReadFrameHeader(file);
    EXPECT_EQ(SdifFCurrTime(file), 2.0);
    EXPECT_EQ(SdifFSkipFrameData(file), 16u + 64u);
    EXPECT_EQ(SdifFGetSignature(file, &counter), sdif::eEof);
    EXPECT_EQ(SdifFLastError(file), nullptr);
    EXPECT_EQ(output.Text().find("Skip"), std::string::npos);
    SdifFClose(file);
}

TEST_F(SdifTest, Int8MatricesFallBackToFloat4WithAWarning)
{
    SdifMatrix const m{"XINT", sdif::eInt8, 1, 1, {5}, {}};
    sdif::SdifFileS* const file = OpenAtFirstFrame(WithTypes().Frame("XFRM", 1, 0, {m}));
    SdifFReadFrameHeader(file);
    SdifFReadMatrixHeader(file);
    // SdifFTestDataType rewrites the type in the current header, so code that looks at the header
    // afterwards sees Float4 and not the type stored in the file.
    EXPECT_EQ(file->CurrMatrixHeader->DataType, sdif::eFloat4);
    EXPECT_EQ(LastErrorTag(file), 2);
    EXPECT_EQ(LastErrorText(file), " 0x0108, then Float4 used");
    std::string const text = output.Text();
    EXPECT_NE(text.find("*Sdif* standard datatypes Int8, UInt8 not yet handled\n"), std::string::npos);
    EXPECT_NE(text.find("Warning 2:"), std::string::npos);
    SdifFClose(file);
}

TEST_F(SdifTest, UndefinedTypesAndForeignMatricesAreRecorded)
{
    SdifMatrix const unknown{"QQQQ", sdif::eFloat4, 1, 1, {1}, {}};
    SdifMatrix const foreign{"1GAI", sdif::eFloat4, 1, 1, {1}, {}};
    // QQQQ is defined nowhere, so the type lookup fails. The error text shows the signature both
    // as characters and in hexadecimal, where 'Q' is 0x51.
    sdif::SdifFileS* file = OpenAtFirstFrame(WithTypes().Frame("XFRM", 1, 0, {unknown}));
    SdifFReadFrameHeader(file);
    SdifFReadMatrixHeader(file);
    EXPECT_EQ(LastErrorTag(file), 6);
    EXPECT_EQ(LastErrorText(file), "Matrix Type : 'QQQQ' (0x51515151)");
    SdifFClose(file);

    file = OpenAtFirstFrame(WithTypes().Frame("XFRM", 1, 0, {foreign}).Frame("ZZZZ", 1, 0, {}));
    SdifFReadFrameHeader(file);
    SdifFReadMatrixHeader(file);
    EXPECT_EQ(LastErrorTag(file), 20);
    // A matrix type that exists but is not listed for the frame is recorded as error 20, yet the
    // row buffer is still prepared, so its single Float4 value gives 4 bytes.
    EXPECT_EQ(SdifFReadOneRow(file), 4u); // read normally
    SdifFReadPadding(file, 4);
    std::size_t counter = 0;
    SdifFGetSignature(file, &counter);
    SdifFReadFrameHeader(file);
    EXPECT_EQ(LastErrorText(file), "Frame Type 'ZZZZ' (0x5a5a5a5a)");
    SdifFClose(file);
}

TEST_F(SdifTest, FrameHeaderCutByTheEndOfTheFile)
{
    // After the signature only the size (4 bytes) and the time (8 bytes) are complete, hence the
    // 12. The 2 bytes left cannot fill the ID, so the ID and the matrix count must read as 0.
    sdif::SdifFileS* const file = OpenAtFirstFrame(WithTypes().Signature("XFRM").U32(40).F64(1.0).Raw(std::string(2, '\0')));
    EXPECT_EQ(SdifFReadFrameHeader(file), 12u);
    EXPECT_EQ(LastErrorTag(file), 4);
    EXPECT_EQ(LastErrorText(file).rfind("Sdiffread ", 0), 0u);
    EXPECT_EQ(SdifFCurrID(file), 0u);
    EXPECT_EQ(SdifFCurrNbMatrix(file), 0u);
    SdifFClose(file);
}

// ---- hostile sizes ----

TEST_F(SdifTest, ColumnCountsWhoseByteSizeWrapsIn32BitsNeverOverrunTheRowBuffer)
{
    // 0x40000001 Float4 columns "need" 4 bytes in 32 bits; the file holds 4 KiB after the header.
    SdifMatrix m{"XMAT", sdif::eFloat4, 1, 0x40000001u, {}, std::string(4096, '\x41')};
    // The size check multiplies in 128 bits, so it sees 4294967300 bytes against about 4 KiB left.
    // It records the error before the row buffer is touched, which is why the buffer still has one
    // granule below.
    sdif::SdifFileS* const file = OpenAtFirstFrame(WithTypes().Frame("XFRM", 1, 0, {m}));
    SdifFReadFrameHeader(file);
    SdifFReadMatrixHeader(file);
    EXPECT_EQ(LastErrorTag(file), 4);
    EXPECT_NE(LastErrorText(file).find("matrix 'XMAT' declares 1 x 1073741825 values of width 4"), std::string::npos);
    EXPECT_EQ(file->CurrOneRow->NbGranuleAlloc, 1u);
    EXPECT_LE(SdifFReadOneRow(file), 1024u); // the former row width, within the buffer
    SdifFClose(file);
}

TEST_F(SdifTest, AnUnpreparedRowBufferIsNeverOverrun)
{
    // A full granule of Float4, then an unknown Float8 matrix of as many columns: the buffer keeps
    // 1024 bytes while the row would need 2048.
    SdifMatrix const full{"XMAT", sdif::eFloat4, 1, 256, SdifRamp(256), {}};
    SdifMatrix const unknown{"QQQQ", sdif::eFloat8, 1, 256, SdifRamp(256), {}};
    // QQQQ has no type, so its header does not re-initialise the row: the count stays at 256 from
    // the first matrix, while the row's data type already becomes Float8. The capacity checks in
    // the row read and in the value getter both have to catch that mix.
    sdif::SdifFileS* const file = OpenAtFirstFrame(WithTypes().Frame("XFRM", 1, 0, {full, unknown}));
    SdifFReadFrameHeader(file);
    SdifFReadMatrixHeader(file);
    EXPECT_EQ(SdifFReadOneRow(file), 1024u);
    SdifFReadMatrixHeader(file);
    EXPECT_EQ(LastErrorTag(file), 6);
    EXPECT_EQ(SdifFReadOneRow(file), 0u);
    // This is the value SdifOneRowGetValue returns for a column it refuses; column 256 would end
    // at byte 2048.
    EXPECT_EQ(SdifOneRowGetValue(file->CurrOneRow, 256), 4294967295.0);
    SdifFClose(file);
}

TEST_F(SdifTest, FrameSizesBelowTheirHeaderAreRecordedNotSkipped)
{
    sdif::SdifFileS* const file = OpenAtFirstFrame(WithTypes().Frame("XFRM", 1, 0, {}, 8u).Frame("XFRM", 1, 1, {}));
    SdifFReadFrameHeader(file);
    EXPECT_EQ(SdifFSkipFrameData(file), 0u);
    EXPECT_EQ(LastErrorTag(file), 10);
    EXPECT_EQ(LastErrorText(file), "frame 'XFRM' of size 8, below the 16 bytes of its header");
    // The position is still right after the frame header, 4 bytes of signature plus 20 of header,
    // so the refused skip did not move the stream.
    EXPECT_EQ(std::ftell(file->BinaryStream), long(WithTypes().Bytes().size() + 24));
    SdifFClose(file);
}

TEST_F(SdifTest, MatrixSkipsAreSizedIn64Bits)
{
    // 65536 x 65536 Float4 values: 16 GiB, which wraps to 0 in 32 bits.
    sdif::SdifFileS* const file = OpenAtFirstFrame(WithTypes()
                                                       .FrameHeader("XFRM", 16 + 16, 0, 1, 1)
                                                       .Signature("XMAT")
                                                       .U32(sdif::eFloat4)
                                                       .U32(65536)
                                                       .U32(65536));
    SdifFReadFrameHeader(file);
    SdifFReadMatrixHeader(file);
    // The header read has already found that this matrix does not fit, but the skip computes its
    // distance from the header fields alone: 2^16 x 2^16 x 4 is 2^34.
    EXPECT_EQ(SdifFSkipMatrixData(file), std::size_t(1) << 34);
    SdifFClose(file);
}

TEST_F(SdifTest, MatrixCountsBeyondTheFileDoNotSizeTheUsedList)
{
    sdif::SdifFileS* const file = OpenAtFirstFrame(WithTypes().FrameHeader("XFRM", 16, 0, 1, 0xFFFFFFF0u));
    SdifFReadFrameHeader(file);
    // The declared count of 4294967280 matrices must not decide the allocation, since the file
    // ends right after this header.
    EXPECT_LT(file->UsedMatrices->NbSignMax, 1024u);
    EXPECT_EQ(SdifFSkipFrameData(file), 0u); // a known size of 16: nothing to skip
    SdifFClose(file);
}

TEST_F(SdifTest, EmptyMatricesOfRowsWiderThanTheFileDoNotGrowTheRowBuffer)
{
    // No rows, but 0x30000000 Float8 columns: the buffer would grow to 6 GiB for rows that
    // cannot exist.
    sdif::SdifFileS* const file = OpenAtFirstFrame(
        WithTypes().Frame("XFRM", 1, 0, {SdifMatrix{"XMAT", sdif::eFloat8, 0, 0x30000000u, {}, {}}}));
    SdifFReadFrameHeader(file);
    // Zero rows make the total size 0, so no error is recorded. The separate test on the width of
    // one row is what keeps the buffer at one granule.
    EXPECT_EQ(SdifFReadMatrixHeader(file), 16u);
    EXPECT_EQ(file->CurrOneRow->NbGranuleAlloc, 1u);
    EXPECT_EQ(SdifFSkipMatrixData(file), 0u);
    EXPECT_EQ(SdifFLastError(file), nullptr);
    SdifFClose(file);
}

TEST_F(SdifTest, UnhandledDataTypesAreBoundedAsTheFloat4TheyAreReadAs)
{
    // Type 0x01000000 has a width byte of 0, but it is read as Float4 once refused: 67 million
    // rows of 3 values cannot fit in a few bytes.
    sdif::SdifFileS* const file = OpenAtFirstFrame(WithTypes()
                                                       .FrameHeader("XFRM", 16 + 16, 0, 1, 1)
                                                       .Signature("XMAT")
                                                       .U32(0x01000000u)
                                                       .U32(0x04000001u)
                                                       .U32(3)
                                                       .U32(0));
    SdifFReadFrameHeader(file);
    SdifFReadMatrixHeader(file);
    // With a width of 0 the product would be 0 and pass the check. Counted as 4 bytes per value,
    // it is 67108865 x 3 x 4 = 805306380 bytes. This error is the last one recorded because a
    // failed size check stops the later tests, including the one on the data type.
    EXPECT_EQ(file->CurrMatrixFits, 0);
    EXPECT_NE(LastErrorText(file).find("declares 67108865 x 3 values of width 4"), std::string::npos);
    SdifFClose(file);
}
