// Why a message that no handler took was refused, for the console line that reports it: the
// address is unknown, or the arguments do not have the shape the object documents (or that its
// state shows) for that address.
//
// The shapes are read once from the object's documentation and state into OscRefusalShapes,
// where allocating is allowed; a report made on the audio thread then writes the line into text
// storage made beforehand (AppendRefusalLine), without allocating.
#pragma once

#include "common/ZspBoundedText.h"
#include "common/ZspString.h"

#include <string>
#include <string_view>
#include <vector>

namespace zsp
{

class OscArgument;
class OscBundle;
class OscDocumentation;
class OscMessage;

// The argument shape of every documented address, then of every address the state reports.
class OscRefusalShapes
{
public:
    // The argument kinds that documentation types name.
    enum class Kind
    {
        Number,
        Boolean,
        Integer,
        Text
    };
    struct Shape
    {
        std::vector<Kind> kinds;
        bool more = false;  // "..." at the end: the last group may repeat
        bool known = false; // every part of the type text was understood
        std::string text;   // as the documentation (or the state) writes it
    };
    struct Entry
    {
        std::string pattern;
        Shape shape;
    };

    OscRefusalShapes() = default;
    OscRefusalShapes(OscDocumentation const& documentation, OscBundle const& state);

    std::vector<Entry> const& Documented() const noexcept { return documented; }
    std::vector<Entry> const& Stated() const noexcept { return stated; }

private:
    std::vector<Entry> documented;
    std::vector<Entry> stated;
};

// "unknown address"; "wrong number of arguments (N given), expects [number][number]";
// "not a number: "foo" (expects ...)", "not a boolean (true, false, 1 or 0): ...", "not an
// integer: ...", "not a string: ..."; "not a finite number: inf"; or, when the shape fits and
// the value still was not taken, "value not accepted (expects ...)" ("index out of range or
// value not accepted (expects ...)" when an "[index]" part of the address took a part of the
// message). A documented address is compared with the documentation's types (an "[index]" part
// stands for any part), an undocumented one with the arguments of the same address in the state.
// Allocates (builds the shapes): where allocating is allowed.
String RefusalReason(OscMessage const& message, OscDocumentation const& documentation, OscBundle const& state);

// The same reason, appended to `text` within the capacity `text` has (what does not fit is
// cut): allocates nothing.
void AppendRefusalReason(OscMessage const& message, OscRefusalShapes const& shapes, String& text) noexcept;

// Why the arguments do not have the shape `types` names, as the documentation writes it
// ("[number][number]...", "[quaternion]" for four numbers): "wrong number of arguments (3 given),
// expects [number]" or "not a number: "nan" (expects [quaternion])", appended to `out`. False, and
// nothing appended, when they have it (or the text names no shape, or more than 16 kinds).
// Allocates nothing.
bool AppendArgumentsMisfit(OscMessage const& message, std::string_view types, BoundedText& out) noexcept;

// The message's arguments as OscMessage::StringRepresentationWithoutPattern writes them, appended
// to `out` (within its capacity unless it may grow).
void AppendArguments(OscMessage const& message, BoundedText& out) noexcept;

// "when processing "<message as OscMessage::ToString writes it>"", then ". Reason: <reason>"
// (`ownReason` when not empty, else the reason the shapes give when they are given), appended
// to `text` within its capacity: allocates nothing.
void AppendRefusalLine(OscMessage const& message, OscRefusalShapes const* shapes, String& text,
                       std::string_view ownReason = {}) noexcept;

} // namespace zsp
