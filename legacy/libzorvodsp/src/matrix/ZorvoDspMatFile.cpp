/*
 * Writes one double matrix as a MAT-file element, either into a new file or after the contents of
 * an existing one. The file-level helper prepares a replacement file, puts the header or the
 * earlier bytes into it, calls the element writer and commits only if every step succeeded. The
 * element writer lays down flags, dimensions, name and values in that order, then goes back to
 * fill in the total size. Real and complex matrices share this path and differ in the flag and in
 * the number of value passes.
 */
#include "matrix/ZorvoDspMatFile.h"

#include <string>

#include "files/ZorvoDspFile.h"
#include "math/ZorvoDspExceptions.h"
#include "text/ZorvoDspTimeStamp.h"

namespace legacy {
namespace zorvodsp {

namespace {

// Type codes for the first word of a tag; the second word is the byte count of the data that
// follows.
constexpr int32_t kMatMatrix = 14, kMatUInt32 = 6, kMatInt32 = 5, kMatInt8 = 1, kMatDouble = 9;
constexpr int32_t kDoubleClass = 6, kComplexFlag = 0x0800;

// Values column by column, as MATLAB stores them.
template <typename Part>
bool writeColumns(FileWriter& writer, uint32_t rows, uint32_t columns, Part part) {
    // The count covers 8-byte doubles, so 3 x 2 values give 48; it is a multiple of 8 by nature
    // and needs no padding.
    bool ok = writer.WriteInt32LittleEndian(kMatDouble) &&
              writer.WriteInt32LittleEndian(static_cast<int32_t>(rows * columns * 8u));
    // The write stands before "&& ok", so a failure is remembered while the remaining values are
    // still attempted.
    for (uint32_t c = 0; c < columns; ++c)
        for (uint32_t r = 0; r < rows; ++r) ok = writer.WriteDouble(part(r, c)) && ok;
    return ok;
}

template <typename M, typename Values>
bool writeElement(FileWriter& writer, const M& m, const String& name, bool complex, Values values) {
    // The size word lies 4 bytes into the tag, after the type code; its place is noted now because
    // the size is known only at the end.
    const uint64_t sizeField = writer.GetPosition() + 4;
    bool ok = writer.WriteInt32LittleEndian(kMatMatrix) && writer.WriteInt32LittleEndian(0);
    ok = writer.WriteInt32LittleEndian(kMatUInt32) && writer.WriteInt32LittleEndian(8) && ok;
    // Class and complex bit share one word: 6 for a real matrix, 0x0806 for a complex one.
    ok = writer.WriteInt32LittleEndian(kDoubleClass | (complex ? kComplexFlag : 0)) &&
         writer.WriteInt32LittleEndian(0) && ok;
    ok = writer.WriteInt32LittleEndian(kMatInt32) && writer.WriteInt32LittleEndian(8) && ok;
    ok = writer.WriteInt32LittleEndian(static_cast<int32_t>(m.GetNumRows())) &&
         writer.WriteInt32LittleEndian(static_cast<int32_t>(m.GetNumColumns())) && ok;
    const uint32_t nameBytes = WriteMatArrayName(writer, name);
    // An 8-byte tag plus the name rounded up to 8: "gain" takes 16 bytes, nine characters take 24
    // and an empty name 8. Any other count means a short write.
    ok = nameBytes == 8 + 8 * ((static_cast<uint32_t>(name.GetLength()) + 7) / 8) && ok;
    ok = values() && ok;
    const uint64_t end = writer.GetPosition();
    ok = writer.SetPosition(sizeField) && ok;
    // The size leaves out the element's own 8-byte tag. A real 2 x 2 matrix named "A" at position
    // 128 has its size word at 132 and ends at 224, so 224 - 132 - 4 = 88 is stored.
    ok = writer.WriteInt32LittleEndian(static_cast<int32_t>(end - sizeField - 4)) && ok;
    // Back to the end, so that whatever is written next follows this element.
    ok = writer.SetPosition(end) && ok;
    return ok;
}

// The file is written beside its name and moved over it once complete (the earlier file goes to
// the trash): an element added to an existing file (overwrite off) is added to a copy of it, so a
// failure halfway leaves the earlier file as it was. Its folder must exist.
template <typename M, typename Write>
bool writeMatFile(const String& path, const M& m, const String& name, bool overwrite, Write write) {
    const File file(path);
    // With overwrite off, a file that does not exist yet is still created, header included.
    const bool append = file.IsExistingFile() && !overwrite;
    std::string earlier, reason;
    if (append && !outside::ReadWhole(path.ToStdString(), outside::formats::AnyFile, earlier, reason)) return false;
    outside::Replacement replacement;
    if (!replacement.Begin(path.ToStdString(), reason)) return false;
    try {
        FileWriter writer(replacement);
        // The earlier contents already begin with a header, so a second one must not be written.
        if (append) {
            if (!writer.Write(earlier.data(), earlier.size())) return false;
        } else if (WriteMatFileHeader(writer) != 128) {
            return false;
        }
        const bool ok = write(writer, m, name);
        writer.Close();
        // Commit comes last and runs only when the element and the writer both report success; the
        // other ways out leave the replacement uncommitted.
        return ok && !writer.HasFailed() && replacement.Commit(reason);
    } catch (const Exception&) {
        return false;
    }
}

}  // namespace

// A complete header is 116 + 8 + 2 + 2 = 128 bytes, the count the caller tests for.
uint32_t WriteMatFileHeader(FileWriter& writer) {
    if (!writer.SetPosition(0)) return 0;
    std::string text = (String("Created by Zorvo - ") + GetPlatformName() + " - " +
                        CurrentTimeStamp(true, true, true, false, false))
                           .ToStdString();
    // Pads short text with spaces and cuts longer text, so the fields after it keep their fixed
    // offsets.
    text.resize(116, ' ');
    const uint64_t start = writer.GetPosition();
    writer.Write(text.data(), text.size());
    writer.Write("        ", 8);
    writer.WriteUInt16LittleEndian(0x0100);
    // Stored low byte first, this reads "IM" in the file, which tells a reader that the data is
    // little-endian.
    writer.WriteUInt16LittleEndian(0x4D49);
    return static_cast<uint32_t>(writer.GetPosition() - start);
}

uint32_t WriteMatArrayName(FileWriter& writer, const String& name) {
    const uint64_t start = writer.GetPosition();
    const uint32_t length = static_cast<uint32_t>(name.GetLength());
    writer.WriteInt32LittleEndian(kMatInt8);
    writer.WriteInt32LittleEndian(static_cast<int32_t>(length));
    if (length > 0) writer.Write(name.c_str(), length);
    // The tag holds the length without padding; five characters get three spaces, while eight or
    // none get no padding.
    writer.WriteRepeatedByte(' ', 8 * ((length + 7) / 8) - length);
    return static_cast<uint32_t>(writer.GetPosition() - start);
}

bool WriteMatMatrix(FileWriter& writer, const Matrix<double>& m, const String& name) {
    return writeElement(writer, m, name, false, [&] {
        return writeColumns(writer, m.GetNumRows(), m.GetNumColumns(), [&](uint32_t r, uint32_t c) { return m(r, c); });
    });
}

bool WriteMatComplexMatrix(FileWriter& writer, const MatrixComplex<double>& m, const String& name) {
    return writeElement(writer, m, name, true, [&] {
        // Real and imaginary parts are two separate blocks, each with its own tag, real first.
        // Both are written before the results are combined.
        const bool re = writeColumns(writer, m.GetNumRows(), m.GetNumColumns(),
                                     [&](uint32_t r, uint32_t c) { return m(r, c).re; });
        const bool im = writeColumns(writer, m.GetNumRows(), m.GetNumColumns(),
                                     [&](uint32_t r, uint32_t c) { return m(r, c).im; });
        return re && im;
    });
}

// The element writer is passed in as a function, so both overloads share the same
// replace-and-commit steps.
bool WriteMatFile(const String& path, const Matrix<double>& m, const String& name, bool overwrite) {
    return writeMatFile(path, m, name, overwrite, WriteMatMatrix);
}

bool WriteMatFile(const String& path, const MatrixComplex<double>& m, const String& name, bool overwrite) {
    return writeMatFile(path, m, name, overwrite, WriteMatComplexMatrix);
}

}  // namespace zorvodsp
}  // namespace legacy
