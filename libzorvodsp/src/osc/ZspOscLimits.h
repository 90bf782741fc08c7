// The largest OSC message taken from outside: a line of a text or coll preset, of a script or of
// "initwith", a message of a binary packet (a ".osc" preset, "FullPacket"), the atoms of a Max
// message. Beyond these it is refused, before any of it is converted, with a text that says which
// bound it passed; docs/file-formats.md and the objects' pages state them.
//
// The largest messages of the vocabularies are lists: a loudspeaker layout ("/speakers/aed", three
// numbers a loudspeaker: 750 for 250 loudspeakers) and the state's lists of delays (one number an
// internal channel); as text they are a few kilobytes. The bounds leave them far behind (64 times
// the arguments of the largest layout, about a hundred times its text), and keep what a message
// costs to parse, hold and report within milliseconds and a few megabytes.
#pragma once

#include "common/ZspString.h"

#include <string_view>

namespace zsp
{

struct OscLimits
{
    // Arguments of one message.
    static constexpr unsigned long kMaximumArguments = 65536;
    // Bytes of one message: its text line, or its binary form (address, type tags, arguments).
    static constexpr unsigned long kMaximumMessageBytes = 1ul << 20;
    // Bytes of an address or address pattern ("/source/{1,2,...,250}/aed" is under 1000).
    static constexpr unsigned long kMaximumAddressBytes = 4096;
    // Messages of one preset load, its nested presets included. The whole state of a box is
    // about 120 messages (64 sources, 64 loudspeakers); a message the object refuses costs the
    // main thread up to a few milliseconds for its reason (the editor's, under the sanitizers),
    // so the five million one-word lines that fit in a preset file would keep it busy for hours,
    // and their messages take gigabytes.
    static constexpr unsigned long kMaximumPresetMessages = 4096;

    // The start of a refused text for its refusal: at most 64 bytes, then " ..." when cut.
    static String Preview(std::string_view text);
};

} // namespace zsp
