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
//
// A preset holds one object's whole state, and what an object saves it must be able to load:
// the preset bounds are sized from the largest state of an object, which is the editor's
// (vorta5.zorvoverb) with every element kind of its scene at its largest count: 512 multi-channel
// elements of 256 channels (15 messages a channel: 1 967 616 messages), 32768 anchors (12 each:
// 393 216), 512 areas of 256 vertices (135 680), 2048 phones (36 864) and 2048 loudspeakers
// (29 696), 512 sources, stereo pairs, microphones and HOA fields, 128 spherical arrays, 32
// subwoofers: about 2.6 million messages, about 130 MB as text, 150 MB as ".osc" and 165 MB as
// ".coll" (counted from the messages and bytes each element adds to the state, in the editor's
// tests). The
// reverberator's whole state is a few hundred messages. The writer refuses a state beyond the
// bounds with the reason (PresetStateRefusal) rather than write a file its loader would refuse.
#pragma once

#include "common/ZspString.h"

#include <cstdint>
#include <string_view>

namespace zsp
{

class OscBundle;

struct OscLimits
{
    // Arguments of one message.
    static constexpr unsigned long kMaximumArguments = 65536;
    // Bytes of one message: its text line, or its binary form (address, type tags, arguments).
    static constexpr unsigned long kMaximumMessageBytes = 1ul << 20;
    // Bytes of an address or address pattern ("/source/{1,2,...,250}/aed" is under 1000).
    static constexpr unsigned long kMaximumAddressBytes = 4096;
    // Messages of one preset load, its nested presets included: the editor's largest state
    // (about 2.6 million) with half again as much. Counted before any line is parsed or any
    // message of a packet decoded.
    static constexpr unsigned long kMaximumPresetMessages = 4ul << 20;
    // Messages of one preset load whose refusal is reported line by line; the others are counted
    // in one line. Working out a reason costs the main thread up to a few milliseconds (the
    // editor's, under the sanitizers), so the millions of wrong lines that fit in a preset would
    // keep it busy for hours.
    static constexpr unsigned long kMaximumReportedRefusals = 100;

    // The start of a refused text for its refusal: at most 64 bytes, then " ..." when cut.
    static String Preview(std::string_view text);

    // Why the loader refuses the text of one message (a line of a text or coll preset, of a
    // script, "initwith"): more bytes than kMaximumMessageBytes, or `words` (its address and its
    // arguments, as the reader splits them; 0 before splitting) beyond kMaximumArguments + 1;
    // empty when it passes. The text reader (OscMessage::CreateFromText) and the preset writer
    // ask it.
    static String MessageTextRefusal(std::string_view text, unsigned long words);
    // Why a preset must not be written from `state` in the form of `extension` (".txt", ".osc" or
    // ".coll"), or empty: more messages than a load applies, a message that its reader refuses
    // (as text, as a packet), or a file larger than a preset may be (its bytes as that form
    // writes them). The preset writer asks it before it writes, with the bounds the
    // loader refuses with.
    static String PresetStateRefusal(OscBundle const& state, std::string_view extension);
};

} // namespace zsp
