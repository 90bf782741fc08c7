// Test aid: builds binary SDIF files byte by byte (general header, 1NVT/1TYP/1IDS text chunks,
// frames of typed matrices with their padding), for the SDIF library's tests, fuzz seeds and
// benchmarks and for the loaders that read HRTF and WFS sets. Everything is big-endian, as in
// the format; sizes are computed unless a test overrides them to build a hostile file.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zsp::testing
{

class SdifTestWriter
{
public:
    struct Matrix
    {
        std::string signature;      // four characters
        std::uint32_t dataType = 4; // Float4 by default
        std::uint32_t rows = 0;
        std::uint32_t columns = 0;
        std::vector<double> values; // rows x columns, row after row, converted to the data type
        // Raw bytes written instead of the values (text matrices, hostile data); padded too.
        std::optional<std::string> raw;
    };

    // "SDIF", header size, format version, types version, then headerSize - 8 zero bytes.
    SdifTestWriter& Header(std::uint32_t formatVersion = 3, std::int32_t headerSize = 8, std::uint32_t typesVersion = 1);

    // A "1NVT" frame with one text matrix of "name<TAB>value<LF>" lines.
    SdifTestWriter& NameValueTable(std::vector<std::pair<std::string, std::string>> const& entries);
    // A "1TYP" frame with one text matrix holding the declarations.
    SdifTestWriter& Types(std::string const& declarations);
    // A "1IDS" frame with one text matrix holding the declarations ("1 source:tree;").
    SdifTestWriter& StreamIDs(std::string const& declarations);
    // A text chunk frame of the given signature (1NVT, 1TYP, 1IDS) with one text matrix.
    SdifTestWriter& TextChunk(std::string const& signature, std::string const& text,
                              std::optional<std::uint32_t> sizeOverride = std::nullopt);

    // A frame with its matrices; the size is computed unless given.
    SdifTestWriter& Frame(std::string const& signature, std::uint32_t streamID, double time,
                          std::vector<Matrix> const& matrices, std::optional<std::uint32_t> sizeOverride = std::nullopt);

    // Building blocks for hand-made files.
    SdifTestWriter& FrameHeader(std::string const& signature, std::uint32_t size, double time, std::uint32_t streamID,
                                std::uint32_t matrixCount);
    SdifTestWriter& MatrixBlock(Matrix const& matrix); // header, data and padding
    SdifTestWriter& Signature(std::string const& signature);
    SdifTestWriter& U32(std::uint32_t value);
    SdifTestWriter& F64(double value);
    SdifTestWriter& Raw(std::string const& bytes);

    std::string const& Bytes() const { return m_bytes; }
    // Writes the bytes to the path; false when it cannot.
    bool WriteTo(std::string const& path) const;

    // Declaration texts for Types().
    static std::string MatrixType(std::string const& signature, std::vector<std::string> const& columns);
    static std::string FrameType(std::string const& signature,
                                 std::vector<std::pair<std::string, std::string>> const& components);
    // The declarations of the spatial data types (HRTF, XWFS, XCAR, XAED, XITD, XIIR, XFIR, XDEL,
    // XGAI) that the HRTF and WFS sets use.
    static std::string SpatialTypes();

    // Bytes of a matrix (header, data, padding) and of its data alone.
    static std::string EncodeMatrix(Matrix const& matrix);

private:
    std::string m_bytes;
};

} // namespace zsp::testing
