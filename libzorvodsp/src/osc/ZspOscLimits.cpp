/*
 * Decides whether an OSC message or a whole preset state keeps within the size bounds, and words
 * the reason when it does not; an empty string means it passes. For a preset, one walk through the
 * bundle and its nested bundles adds up the bytes of the text, coll and packet forms in one shared
 * record. The first refusal ends the walk, so the totals count only when there is none.
 */
#include "osc/ZspOscLimits.h"

#include "osc/ZspOscBundle.h"
#include "osc/ZspOscOutputStream.h"

#include "outsidefiles.h"

namespace zsp
{

String OscLimits::Preview(std::string_view text)
{
    constexpr std::size_t kShown = 64;
    if (text.size() <= kShown)
        return "\"" + String(text) + "\"";
    // Cut before a character, not inside one.
    std::size_t cut = kShown;
    // In UTF-8 the bytes 10xxxxxx continue a character. With a two-byte character at bytes 63 and
    // 64, text[64] is such a byte, so the cut moves back to 63 and drops the character whole.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return "\"" + String(text.substr(0, cut)) + " ...\"";
}

String OscLimits::MessageTextRefusal(std::string_view text, unsigned long words)
{
    if (text.size() > kMaximumMessageBytes)
        return "OSC message too long: " + String(static_cast<unsigned long>(text.size())) + " bytes (at most " +
               String(kMaximumMessageBytes) + ") in " + Preview(text);
    // The address is one of the words: 65537 words pass, 65538 are refused.
    if (words > kMaximumArguments + 1)
        return "OSC message with too many arguments: more than " + String(kMaximumArguments) + " in " + Preview(text);
    return String();
}

namespace
{

// What the three forms of a preset take, counted over the messages of a state.
struct PresetForms
{
    unsigned long messages = 0;
    // 4194304 messages of 1048576 bytes each would come to 2^42 bytes, more than 32 bits hold.
    std::uint64_t textBytes = 0;
    std::uint64_t collBytes = 0;
    std::uint64_t packetBytes = 16; // "#bundle", its time tag
    String refusal;
};

unsigned long DecimalDigits(unsigned long value)
{
    unsigned long digits = 1;
    while (value >= 10)
    {
        value /= 10;
        ++digits;
    }
    return digits;
}

void CountPresetForms(OscBundle const& bundle, PresetForms& forms, OscOutputStream& packet)
{
    for (OscBundle::Element const& element : bundle)
    {
        // A nested call returns nothing, so its refusal is seen here, before the next element.
        if (!forms.refusal.IsEmpty())
            return;
        if (OscBundle const* nested = element.GetBundle())
        {
            forms.packetBytes += 4 + 16; // its size, its header
            CountPresetForms(*nested, forms, packet);
            continue;
        }
        OscMessage const* message = element.GetMessage();
        if (message == nullptr)
            continue;
        if (++forms.messages > OscLimits::kMaximumPresetMessages)
        {
            forms.refusal = "the state holds more than " + String(OscLimits::kMaximumPresetMessages) +
                            " messages, the most a preset load applies";
            return;
        }
        // (An address beyond its bound is refused where it is made: no message holds one.)
        String const text = message->ToString();
        forms.refusal = OscLimits::MessageTextRefusal(text.ToStringView(), message->GetNumArguments() + 1);
        if (!forms.refusal.IsEmpty())
            return;
        // Rewinding reuses one buffer for the whole walk and makes the position after writing the
        // size of this message alone.
        packet.SetPosition(0);
        if (packet.WriteMessage(*message))
        {
            unsigned long const bytes = static_cast<unsigned long>(packet.GetPosition());
            if (bytes > OscLimits::kMaximumMessageBytes)
            {
                forms.refusal = "OSC message too long as a packet: " + String(bytes) + " bytes (at most " +
                                String(OscLimits::kMaximumMessageBytes) + ") in " +
                                OscLimits::Preview(text.ToStringView());
                return;
            }
            forms.packetBytes += 4 + bytes;
        }
        std::uint64_t const length = text.Length();
        forms.textBytes += length + (forms.messages > 1 ? 1 : 0);
        // For "/a" as the first message, the digit, the comma and space, the text, and the
        // semicolon and newline take 1 + 2 + 2 + 2 = 7 bytes.
        forms.collBytes += DecimalDigits(forms.messages) + 2 + length + 2; // "N, " ... ";\n"
    }
}

} // namespace

String OscLimits::PresetStateRefusal(OscBundle const& state, std::string_view extension)
{
    PresetForms forms;
    OscOutputStream packet(256);
    CountPresetForms(state, forms, packet);
    // This comes before the extension is looked at, so a message too long as a packet is refused
    // for a text preset too.
    if (!forms.refusal.IsEmpty())
        return forms.refusal;
    std::uint64_t const bytes = extension == ".osc"    ? forms.packetBytes
                                : extension == ".coll" ? forms.collBytes
                                                       : forms.textBytes;
    std::uint64_t const most = outside::formats::Preset.maxBytes;
    if (bytes > most)
        return "the preset would take " + String(static_cast<unsigned long long>(bytes)) + " bytes, more than a " +
               "preset may (" + String(static_cast<unsigned long>(most >> 20)) + " MiB)";
    return String();
}

} // namespace zsp
