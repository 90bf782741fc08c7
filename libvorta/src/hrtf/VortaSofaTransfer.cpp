/*
 * Packs an HRTF set, a refusal message or an out-of-memory notice into reply bytes, and installs a
 * set reply in an HrtfData. WriteSet builds its fields with append and appendText, and
 * installTransferredSet takes them back through a ReplyCursor, so the two must keep the same field
 * order and widths. The cursor's failure flag sticks, which lets a run of reads be tested once at
 * the end. Counts and attributes are read into locals and compared with the bytes left before the
 * object is changed, so a refused reply leaves it as it was.
 */
#include "hrtf/VortaSofaTransfer.h"

#include "hrtf/VortaHrtfData.h"

#include "common/ZspExceptions.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Vorta
{

namespace
{

constexpr char kMagic[8] = {'V', 'S', 'O', 'F', 'A', 'R', '0', '1'};
// Magic plus kind byte, 9 in all: the kind is at index 8 and the payload starts at 9.
constexpr std::size_t kHeaderBytes = sizeof kMagic + 1;
// u32 index and four f64 (position, ITD) before the filter values of a point.
constexpr std::uint64_t kPointHeaderBytes = 4 + 4 * 8;

// Call sites name T, which fixes the width sent: an unsigned long count goes out as a u64 whatever
// its own size.
template <typename T>
void append(std::string& bytes, T value)
{
    // The raw bytes of a type that owns memory would be pointers, meaningless in the receiving
    // process.
    static_assert(std::is_trivially_copyable_v<T>);
    bytes.append(reinterpret_cast<char const*>(&value), sizeof value);
}

void appendText(std::string& bytes, std::string const& text)
{
    append<std::uint64_t>(bytes, text.size());
    bytes += text;
}

std::string header(char kind)
{
    // kMagic has no terminating zero, so its length must be given.
    std::string bytes(kMagic, sizeof kMagic);
    bytes += kind;
    return bytes;
}

// Reads values in order; any read past the end marks the whole reply malformed.
class ReplyCursor
{
public:
    // The reply must outlive the cursor and hold at least kHeaderBytes, or the unsigned
    // subtraction in Remaining() wraps. Both users check the header first.
    explicit ReplyCursor(std::string const& bytes_) : bytes(bytes_), offset(kHeaderBytes) {}

    template <typename T>
    T Take()
    {
        T value{};
        // Compares with what is left instead of adding to the offset, so nothing can overflow.
        // After one failure each later read returns zero and the offset stays put.
        if (!ok || Remaining() < sizeof value)
        {
            ok = false;
            return value;
        }
        // Values follow the 9-byte header unpadded and so can lie at unaligned addresses; memcpy
        // may read them there, a cast pointer may not.
        std::memcpy(&value, bytes.data() + offset, sizeof value);
        offset += sizeof value;
        return value;
    }

    std::string TakeText()
    {
        auto const length = Take<std::uint64_t>();
        // The length comes from the reply and must be tested before substr, which would silently
        // shorten a text that runs past the end.
        if (!ok || length > Remaining())
        {
            ok = false;
            return {};
        }
        std::string text = bytes.substr(offset, length);
        offset += length;
        return text;
    }

    // Copies the next bytes into `into`.
    void TakeBytes(void* into, std::size_t count)
    {
        if (!ok || Remaining() < count)
        {
            ok = false;
            return;
        }
        // A filter without values may have no storage, and memcpy must not be given a null pointer
        // even for zero bytes.
        if (count > 0)
            std::memcpy(into, bytes.data() + offset, count);
        offset += count;
    }

    std::size_t Remaining() const noexcept { return bytes.size() - offset; }
    bool Ok() const noexcept { return ok; }

private:
    std::string const& bytes;
    std::size_t offset;
    bool ok = true;
};

[[noreturn]] void malformed(zsp::String const& file)
{
    throw zsp::Exception(file.Quoted('"') + " could not be read: the SOFA reader's reply is malformed", ZSP_HERE);
}

} // namespace

namespace SofaTransfer
{

// A piece is valid only during the call to sink, because the buffer behind it is reused for the
// next point.
void WriteSet(HrtfData const& set, std::function<void(char const* bytes, std::size_t count)> const& sink)
{
    HrtfMetadata const& m = set.metadata;
    unsigned long const count = set.GetNumPoints();
    std::uint64_t const rows = count > 0 ? set.GetPoint(0).filters.GetNumRows() : 0;
    std::uint64_t const columns = count > 0 ? set.GetPoint(0).filters.GetNumColumns() : 0;
    // The layout states one shape for the whole set. Checking before the first sink call means
    // that a refused set sends no bytes at all.
    for (unsigned long i = 0; i < count; ++i)
        if (set.GetPoint(i).filters.GetNumRows() != rows || set.GetPoint(i).filters.GetNumColumns() != columns)
            throw zsp::Exception("points of different shapes cannot be sent", ZSP_HERE);

    std::string bytes = header('S');
    append<std::uint32_t>(bytes, m.numMeasurements);
    append<std::uint32_t>(bytes, m.numReceivers);
    append<std::uint32_t>(bytes, m.numDataSamples);
    append<double>(bytes, m.samplerate);
    append<std::int32_t>(bytes, static_cast<std::int32_t>(m.architecture));
    append<std::int32_t>(bytes, static_cast<std::int32_t>(m.filterType));
    append<std::uint64_t>(bytes, m.attributes.Size());
    for (unsigned long i = 0; i < m.attributes.Size(); ++i)
    {
        appendText(bytes, m.attributes.GetAllKeys()[i].GetStdString());
        appendText(bytes, m.attributes.GetAllValues()[i].GetStdString());
    }
    append<std::uint64_t>(bytes, count);
    append<std::uint64_t>(bytes, rows);
    append<std::uint64_t>(bytes, columns);
    sink(bytes.data(), bytes.size());
    for (unsigned long i = 0; i < count; ++i)
    {
        HrtfPoint const& point = set.GetPoint(i);
        bytes.clear();
        append<std::uint32_t>(bytes, point.index);
        for (double v : {point.position.x, point.position.y, point.position.z, point.itd})
            append<double>(bytes, v);
        sink(bytes.data(), bytes.size());
        // Goes to the sink straight from the matrix storage as one block: 2 × 12 values are 192
        // bytes.
        if (rows * columns > 0)
            sink(reinterpret_cast<char const*>(point.filters.Data()), rows * columns * sizeof(double));
    }
}

std::string EncodeSet(HrtfData const& set)
{
    std::string bytes;
    WriteSet(set, [&](char const* piece, std::size_t count) { bytes.append(piece, count); });
    return bytes;
}

std::string EncodeError(std::string const& message)
{
    std::string bytes = header('E');
    appendText(bytes, message);
    return bytes;
}

std::string EncodeOutOfMemory() { return header('M'); }

// For a set only the magic and the kind are examined here; installTransferredSet checks the body.
Kind KindOf(std::string const& reply)
{
    if (reply.size() < kHeaderBytes || std::memcmp(reply.data(), kMagic, sizeof kMagic) != 0)
        return Kind::Malformed;
    switch (reply[sizeof kMagic])
    {
    case 'S':
        return Kind::Set;
    case 'E':
        // An error without a readable message, whether empty, cut short or followed by extra
        // bytes, counts as malformed.
        return ErrorMessage(reply).empty() ? Kind::Malformed : Kind::Error;
    case 'M':
        return reply.size() == kHeaderBytes ? Kind::OutOfMemory : Kind::Malformed;
    default:
        return Kind::Malformed;
    }
}

std::string ErrorMessage(std::string const& reply)
{
    if (reply.size() < kHeaderBytes || std::memcmp(reply.data(), kMagic, sizeof kMagic) != 0 ||
        reply[sizeof kMagic] != 'E')
        return {};
    ReplyCursor cursor(reply);
    std::string message = cursor.TakeText();
    // Ok() catches a text that was cut, Remaining() catches bytes after it.
    return cursor.Ok() && cursor.Remaining() == 0 ? message : std::string();
}

} // namespace SofaTransfer

void HrtfData::installTransferredSet(std::string const& reply, zsp::String const& file)
{
    if (SofaTransfer::KindOf(reply) != SofaTransfer::Kind::Set)
        malformed(file);
    ReplyCursor cursor(reply);
    auto const numMeasurements = cursor.Take<std::uint32_t>();
    auto const numReceivers = cursor.Take<std::uint32_t>();
    auto const numDataSamples = cursor.Take<std::uint32_t>();
    auto const samplerate = cursor.Take<double>();
    auto const architecture = cursor.Take<std::int32_t>();
    auto const filterType = cursor.Take<std::int32_t>();
    auto const attributeCount = cursor.Take<std::uint64_t>();
    // Each attribute takes at least its two lengths.
    if (!cursor.Ok() || attributeCount > cursor.Remaining() / 16)
        malformed(file);
    // Collected apart from metadata.attributes, since the checks further down can still refuse the
    // reply.
    zsp::StringPairArray attributes(metadata.attributes.GetKeyCase());
    for (std::uint64_t i = 0; i < attributeCount && cursor.Ok(); ++i)
    {
        std::string const key = cursor.TakeText();
        std::string const value = cursor.TakeText();
        attributes.Set(zsp::String(key), zsp::String(value));
    }
    auto const count = cursor.Take<std::uint64_t>();
    auto const rows = cursor.Take<std::uint64_t>();
    auto const columns = cursor.Take<std::uint64_t>();
    // The counts agree with each other and with the bytes that arrived, exactly.
    std::uint64_t values = 0;
    std::uint64_t pointBytes = 0;
    std::uint64_t total = 0;
    // The order matters: each product is formed only if the one before it did not overflow. For 3
    // points of 2 × 12, values is 24, pointBytes is 192 + 36 = 228 and total is 684, which must be
    // exactly what remains.
    bool const consistent =
        cursor.Ok() && count == numMeasurements && rows == numReceivers && columns == numDataSamples &&
        architecture >= 0 && architecture <= static_cast<std::int32_t>(Hrtfs::Architecture::Unspecified) &&
        filterType >= 0 && filterType <= static_cast<std::int32_t>(Hrtfs::FilterType::Unknown) &&
        !__builtin_mul_overflow(rows, columns, &values) && !__builtin_mul_overflow(values, sizeof(double), &pointBytes) &&
        !__builtin_add_overflow(pointBytes, kPointHeaderBytes, &pointBytes) &&
        !__builtin_mul_overflow(pointBytes, count, &total) && total == cursor.Remaining();
    if (!consistent)
        malformed(file);

    metadata.attributes.AddArray(attributes);
    metadata.SetNumDataSamples(numDataSamples);
    metadata.SetNumReceivers(numReceivers);
    metadata.SetNumMeasurements(numMeasurements);
    metadata.SetSamplerate(samplerate);
    metadata.architecture = static_cast<Hrtfs::Architecture>(architecture);
    metadata.filterType = static_cast<Hrtfs::FilterType>(filterType);
    // TakeBytes below writes directly into the filters' storage, so the points and their shapes
    // must be in place before the loop.
    resizePoints(count);
    shapeFilters();
    // These reads cannot run short, because total matched the remaining bytes; hence no Ok() test
    // afterwards.
    for (auto& point : points)
    {
        point->index = cursor.Take<std::uint32_t>();
        point->position.x = cursor.Take<double>();
        point->position.y = cursor.Take<double>();
        point->position.z = cursor.Take<double>();
        point->itd = cursor.Take<double>();
        cursor.TakeBytes(point->filters.Data(), values * sizeof(double)); // rows × columns, checked above
    }
}

} // namespace Vorta
