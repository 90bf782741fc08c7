/*
 * Serialises SDIF headers, frames and matrices into one growing byte string, so that tests can
 * build well-formed or deliberately broken files in memory. The free functions append big-endian
 * fields; EncodeMatrix joins them into a padded matrix block, Frame puts a frame header before
 * such blocks, and the text chunk methods all end in Frame. Each call appends at the end and
 * nothing checks the sequence, so a well-formed file needs Header first. The appending methods
 * return the writer for chaining.
 */
#include "sdif/testing/ZspSdifTestWriter.h"

#include <cstring>
#include <fstream>

namespace zsp::testing
{

namespace
{

void PutU32(std::string& out, std::uint32_t v)
{
    // Shifting gives the most significant byte first whatever the host's byte order: 0x0301 goes
    // out as 00 00 03 01.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char((v >> shift) & 0xFF));
}

void PutU16(std::string& out, std::uint16_t v)
{
    out.push_back(char(v >> 8));
    out.push_back(char(v & 0xFF));
}

void PutU64(std::string& out, std::uint64_t v)
{
    for (int shift = 56; shift >= 0; shift -= 8)
        out.push_back(char((v >> shift) & 0xFF));
}

void PutSignature(std::string& out, std::string const& signature)
{
    // Exactly four bytes go out, zero-filled or cut, so a signature of the wrong length cannot
    // shift the fields after it.
    for (std::size_t i = 0; i < 4; ++i)
        out.push_back(i < signature.size() ? signature[i] : '\0');
}

void Pad(std::string& out, std::size_t dataLength)
{
    // The outer modulo turns a remainder of 8 into 0: 12 bytes of data get 4 zeros, 16 get none.
    out.append((8 - dataLength % 8) % 8, '\0');
}

void PutValue(std::string& out, std::uint32_t dataType, double value)
{
    // In the cases listed, the low byte of the type code is the element's width in bytes: 0x0102
    // and 0x0202 both write two.
    switch (dataType)
    {
    case 0x0008: {
        std::uint64_t bits;
        std::memcpy(&bits, &value, 8);
        PutU64(out, bits);
        break;
    }
    case 0x0101:
    case 0x0201:
    case 0x0301:
        // The detour through a signed integer makes negative values well defined (−1 becomes
        // 0xFF), which a direct conversion from double to unsigned would not. Fractions are cut
        // towards zero.
        out.push_back(char(static_cast<std::int64_t>(value) & 0xFF));
        break;
    case 0x0102:
    case 0x0202:
        PutU16(out, std::uint16_t(static_cast<std::int64_t>(value) & 0xFFFF));
        break;
    case 0x0104:
    case 0x0204:
        PutU32(out, std::uint32_t(static_cast<std::int64_t>(value) & 0xFFFFFFFF));
        break;
    case 0x0108:
    case 0x0208:
        PutU64(out, std::uint64_t(static_cast<std::int64_t>(value)));
        break;
    // Takes Float4 (code 4) and also every code not listed above, so an unknown type still yields
    // four bytes per value.
    default: {
        float const f = static_cast<float>(value);
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        PutU32(out, bits);
        break;
    }
    }
}

} // namespace

std::string SdifTestWriter::EncodeMatrix(Matrix const& matrix)
{
    std::string out;
    PutSignature(out, matrix.signature);
    // Type, rows and columns are written as given and not compared with the data, so a test can
    // make them disagree.
    PutU32(out, matrix.dataType);
    PutU32(out, matrix.rows);
    PutU32(out, matrix.columns);
    std::size_t const start = out.size();
    if (matrix.raw)
        out += *matrix.raw;
    else
        for (double v : matrix.values)
            PutValue(out, matrix.dataType, v);
    // Only the data length counts; the 16 header bytes are already a multiple of 8. Three Float4
    // values give 12 bytes, 4 of padding and a block of 32.
    Pad(out, out.size() - start);
    return out;
}

SdifTestWriter& SdifTestWriter::Header(std::uint32_t formatVersion, std::int32_t headerSize, std::uint32_t typesVersion)
{
    PutSignature(m_bytes, "SDIF");
    // The size counts the bytes after this field, and the two version words make up 8 of them. A
    // size of 16 adds 8 zeros; one below 8 is written as it is, with both versions still
    // following.
    PutU32(m_bytes, std::uint32_t(headerSize));
    PutU32(m_bytes, formatVersion);
    PutU32(m_bytes, typesVersion);
    if (headerSize > 8)
        m_bytes.append(std::size_t(headerSize - 8), '\0');
    return *this;
}

SdifTestWriter& SdifTestWriter::TextChunk(std::string const& signature, std::string const& text,
                                          std::optional<std::uint32_t> sizeOverride)
{
    Matrix m;
    m.signature = signature;
    m.dataType = 0x0301;
    // One row per byte of text: 10 characters make a 10 x 1 matrix, padded to 16 bytes, in a frame
    // of size 16 + 32 = 48.
    m.rows = std::uint32_t(text.size());
    m.columns = 1;
    m.raw = text;
    return Frame(signature, 0xFFFFFFFFu, 0.0, {m}, sizeOverride);
}

SdifTestWriter& SdifTestWriter::NameValueTable(std::vector<std::pair<std::string, std::string>> const& entries)
{
    std::string text;
    for (auto const& [name, value] : entries)
        text += name + "\t" + value + "\n";
    return TextChunk("1NVT", text);
}

SdifTestWriter& SdifTestWriter::Types(std::string const& declarations)
{
    return TextChunk("1TYP", declarations);
}

SdifTestWriter& SdifTestWriter::StreamIDs(std::string const& declarations)
{
    return TextChunk("1IDS", declarations);
}

SdifTestWriter& SdifTestWriter::Frame(std::string const& signature, std::uint32_t streamID, double time,
                                      std::vector<Matrix> const& matrices, std::optional<std::uint32_t> sizeOverride)
{
    std::string body;
    for (Matrix const& m : matrices)
        body += EncodeMatrix(m);
    // The size leaves out the signature and itself: 16 stands for time (8), stream ID (4) and
    // matrix count (4). An override changes this field alone; the body and the matrix count stay
    // true.
    FrameHeader(signature, sizeOverride.value_or(std::uint32_t(16 + body.size())), time, streamID,
                std::uint32_t(matrices.size()));
    m_bytes += body;
    return *this;
}

SdifTestWriter& SdifTestWriter::FrameHeader(std::string const& signature, std::uint32_t size, double time,
                                            std::uint32_t streamID, std::uint32_t matrixCount)
{
    PutSignature(m_bytes, signature);
    PutU32(m_bytes, size);
    F64(time);
    PutU32(m_bytes, streamID);
    PutU32(m_bytes, matrixCount);
    return *this;
}

SdifTestWriter& SdifTestWriter::MatrixBlock(Matrix const& matrix)
{
    // The frame header already written is not updated, so its size and matrix count must have
    // allowed for this block.
    m_bytes += EncodeMatrix(matrix);
    return *this;
}

SdifTestWriter& SdifTestWriter::Signature(std::string const& signature)
{
    PutSignature(m_bytes, signature);
    return *this;
}

SdifTestWriter& SdifTestWriter::U32(std::uint32_t value)
{
    PutU32(m_bytes, value);
    return *this;
}

SdifTestWriter& SdifTestWriter::F64(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    PutU64(m_bytes, bits);
    return *this;
}

SdifTestWriter& SdifTestWriter::Raw(std::string const& bytes)
{
    m_bytes += bytes;
    return *this;
}

bool SdifTestWriter::WriteTo(std::string const& path) const
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(m_bytes.data(), std::streamsize(m_bytes.size()));
    // A failed open leaves the stream in a failed state in which the write does nothing, so one
    // test covers both.
    return bool(out);
}

std::string SdifTestWriter::MatrixType(std::string const& signature, std::vector<std::string> const& columns)
{
    std::string text = "1MTD " + signature + " {";
    // The separator goes before every column but the first: "XCAR" with x and y gives "1MTD XCAR
    // {x, y}" and a line feed.
    for (std::size_t i = 0; i < columns.size(); ++i)
        text += (i != 0 ? ", " : "") + columns[i];
    return text + "}\n";
}

std::string SdifTestWriter::FrameType(std::string const& signature,
                                      std::vector<std::pair<std::string, std::string>> const& components)
{
    std::string text = "1FTD " + signature + " {";
    // Unlike the columns of a matrix type, every component ends in its own semicolon, as in "{
    // XCAR Position; XDEL Delay; }".
    for (auto const& [matrix, name] : components)
        text += " " + matrix + " " + name + ";";
    return text + " }\n";
}

std::string SdifTestWriter::SpatialTypes()
{
    // The matrix types come before the frame types that refer to them.
    return MatrixType("XCAR", {"x", "y", "z"}) + MatrixType("XAED", {"azimuth", "elevation", "distance"}) +
           MatrixType("XITD", {"itd"}) + MatrixType("XIIR", {"coefficients"}) + MatrixType("XFIR", {"taps"}) +
           MatrixType("XDEL", {"delay"}) + MatrixType("XGAI", {"gain"}) +
           FrameType("HRTF", {{"XCAR", "Cartesian"}, {"XAED", "Spherical"}, {"XITD", "Itd"}, {"XIIR", "Iir"},
                              {"XFIR", "Fir"}}) +
           FrameType("XWFS", {{"XCAR", "Position"}, {"XDEL", "Delay"}, {"XGAI", "Gain"}, {"XFIR", "Filter"}});
}

} // namespace zsp::testing
