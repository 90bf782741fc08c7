// The reply of the SOFA reader program (vorta-sofa-reader) to the process that asked for a set:
// the HRTF set it read, or the error that refused the file, as bytes on its standard output.
// Both ends are the same build, so numbers travel in the machine's own representation; the
// receiving side still trusts nothing: every count and length is checked against the bytes that
// actually arrived before anything is sized from it (HrtfData::installTransferredSet).
//
// Layout: the 8 bytes "VSOFAR01", one kind byte, then
//   'E' (error):         u64 length, the message (a loader's message, naming the file);
//   'M' (out of memory): nothing;
//   'S' (set):           u32 numMeasurements, numReceivers, numDataSamples; f64 samplerate;
//                        i32 architecture, filterType; u64 attribute count, then per attribute
//                        u64 length and bytes of the key, then of the value; u64 points, rows,
//                        columns; per point u32 index, f64 x, y, z, itd, rows × columns f64.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace Vorta
{

class HrtfData;

namespace SofaTransfer
{

enum class Kind
{
    Set,
    Error,
    OutOfMemory,
    Malformed, // not a reply of this layout
};

// Hands the set reply to `sink` piece by piece, in order (the reader program writes each piece
// straight to its output: no copy of the whole set is made).
void WriteSet(HrtfData const& set, std::function<void(char const* bytes, std::size_t count)> const& sink);
// The same reply as one string.
std::string EncodeSet(HrtfData const& set);
std::string EncodeError(std::string const& message);
std::string EncodeOutOfMemory();

Kind KindOf(std::string const& reply);
// The message of an 'E' reply; empty for any other or a malformed one.
std::string ErrorMessage(std::string const& reply);

} // namespace SofaTransfer
} // namespace Vorta
