/*
 * Collects descriptions of OSC addresses into lists and turns them into text lines, plain or
 * padded into columns. An entry settles its texts once, in its constructor, so the later tests for
 * duplicates compare expanded types and final titles. Adding and merging drop entries that are
 * empty or already listed, while copying a list takes its entries over untested. Sorting and
 * prefixing build a new list and leave the source as it was. The reference-page text at the end
 * uses none of these lists.
 */
#include "osc/ZspOscDocumentation.h"

#include "common/ZspCase.h"
#include "osc/ZspCommonPatterns.h"

#include <memory>

namespace zsp
{

namespace
{

constexpr unsigned long kLongestDescriptionUsedAsTitle = 199;

// The brackets in an expanded text such as "[number]" are outside the letter set, so text that is
// already expanded passes through unchanged. A plain word made only of these letters counts as
// type letters: "bus" becomes "[boolean][int][string]".
bool IsTypeLetterText(String const& types) noexcept
{
    return types.IsNotEmpty() && types.ContainsOnly(String("ifnsbu"));
}

} // namespace

// ---- entries ----

OscDocumentation::Entry::Entry(OscAddressPattern const& pattern_, String const& types_, String const& description_,
                               String const& title_)
    : pattern(pattern_), types(types_), description(description_), title(title_)
{
    if (IsTypeLetterText(types))
    {
        String expanded;
        for (unsigned long i = 0; i < types_.Length(); ++i)
            expanded += expandType(types_[i]);
        types = expanded;
    }
    // The fallback comes before the full stop is removed, so a title taken from "Set x." becomes
    // "Set x" while the description keeps its stop. A longer description leaves the title empty.
    if (title.IsEmpty() && description.Length() <= kLongestDescriptionUsedAsTitle)
        title = description;
    if (title.EndsWith('.'))
        title.RemoveLastCharacter();
}

// The cases must cover the letters accepted by IsTypeLetterText: a letter added only there would
// reach the default and vanish from the expanded text.
String OscDocumentation::Entry::expandType(char type)
{
    switch (type)
    {
    case 'b':
        return "[boolean]";
    case 'f':
    case 'n':
        return "[number]";
    case 'i':
    case 'u':
        return "[int]";
    case 's':
        return "[string]";
    default:
        return String();
    }
}

// Types and title play no part, so an address without arguments still counts as a full entry.
bool OscDocumentation::Entry::IsEmpty() const noexcept { return pattern.IsRoot() || description.IsEmpty(); }

// Types are compared after expansion, so an entry given "nn" equals one given "[number][number]"
// when the rest agrees.
bool OscDocumentation::Entry::operator==(Entry const& other) const noexcept
{
    return pattern == other.pattern && types == other.types && description == other.description &&
           title == other.title;
}

String OscDocumentation::Entry::ToString() const
{
    String text(pattern.ToString());
    if (types.IsNotEmpty())
        text << " " << types;
    text << " : " << description;
    return text;
}

// ---- lists ----

OscDocumentation::OscDocumentation(OscDocumentation const& other)
{
    m_entries.Reserve(other.m_entries.Size());
    for (Entry const* entry : other.m_entries)
        append(*entry);
}

OscDocumentation& OscDocumentation::operator=(OscDocumentation const& other)
{
    if (this != &other)
    {
        // The copy is complete before this list changes, so an exception while copying leaves the
        // old entries in place. The self-assignment test only saves work.
        OscDocumentation copy(other);
        *this = std::move(copy);
    }
    return *this;
}

bool OscDocumentation::contains(Entry const& entry) const noexcept
{
    for (Entry const* listed : m_entries)
        if (*listed == entry)
            return true;
    return false;
}

void OscDocumentation::append(Entry const& entry)
{
    // The unique_ptr keeps hold of the new entry until the vector has stored the pointer. If
    // PushBack throws, the entry is freed; releasing earlier would leak it.
    auto copy = std::make_unique<Entry>(entry);
    m_entries.PushBack(copy.get());
    copy.release();
}

void OscDocumentation::Add(OscAddressPattern const& pattern, String const& types, String const& description,
                           String const& title)
{
    // The entry is built before the tests because they need its final texts. Only an exact repeat
    // is dropped: the same pattern with another description stays as a second entry.
    Entry const entry(pattern, types, description, title);
    if (!entry.IsEmpty() && !contains(entry))
        append(entry);
}

void OscDocumentation::Add(OscAddressPattern const& pattern, char type, String const& description, String const& title)
{
    Add(pattern, String::FromCharacter(type), description, title);
}

void OscDocumentation::Add(OscAddressPattern const& pattern, char type, String const& description, String const& title,
                           String const& possibleValues)
{
    // "set mode" with "a, b" becomes "set mode. Possible values: a, b". The extended text is never
    // empty, so even an empty description gives an entry that is listed unless its pattern is the
    // root. An empty title falls back on this extended text.
    String extended(description);
    if (!extended.EndsWith('.'))
        extended += '.';
    extended << " Possible values: " << possibleValues.Trimmed();
    Add(pattern, type, extended, title);
}

void OscDocumentation::Add(OscDocumentation const& other)
{
    if (&other == this)
        return; // every entry is already listed
    for (Entry const* entry : other.m_entries)
        if (!entry->IsEmpty() && !contains(*entry))
            append(*entry);
}

// Position i holds the pattern of entry i, with nothing skipped; the sort relies on this to use
// the resulting indices on m_entries.
StringArray OscDocumentation::GetAllPatterns() const
{
    StringArray patterns;
    for (Entry const* entry : m_entries)
        patterns.PushBack(entry->GetPattenAsString());
    return patterns;
}

OscDocumentation OscDocumentation::SortedAlphabeticallyByPattern() const
{
    // Indices are sorted instead of the entries: "/z", "/a", "/M" give the order 1, 2, 0, and the
    // entries are then copied in that order.
    Vector<unsigned long> const order = GetAllPatterns().GetIndicesToSortIntoAlphabeticalOrder(Case::Insensitive);
    OscDocumentation sorted;
    for (unsigned long index : order)
    {
        Entry const& entry = *m_entries[index];
        if (!entry.IsEmpty() && !sorted.contains(entry))
            sorted.append(entry);
    }
    return sorted;
}

OscDocumentation OscDocumentation::WithPatternPrepended(String const& prefix) const
{
    OscDocumentation prefixed;
    // Add makes copies of the entries, so changing their patterns below does not touch this list.
    // If Prepend throws, only the local list is lost.
    prefixed.Add(*this);
    for (Entry* entry : prefixed.m_entries)
        entry->pattern.Prepend(prefix);
    return prefixed;
}

unsigned long OscDocumentation::getMaximumPatternAndArgsLength() const noexcept
{
    unsigned long width = 0;
    for (Entry const* entry : m_entries)
    {
        // The 1 stands for the blank before the types and is counted even when there are none. A
        // list holding only "/dump" without types therefore has width 6, and its aligned line
        // shows two blanks before the colon.
        unsigned long const length = entry->GetPattenAsString().Length() + 1 + entry->types.Length();
        if (length > width)
            width = length;
    }
    return width;
}

StringArray OscDocumentation::ToStringArray(bool aligned) const
{
    StringArray lines;
    if (!aligned)
    {
        for (Entry const* entry : m_entries)
            lines.PushBack(entry->ToString());
        return lines;
    }
    unsigned long const width = getMaximumPatternAndArgsLength();
    for (Entry const* entry : m_entries)
    {
        String line(entry->GetPattenAsString());
        if (entry->types.IsNotEmpty())
            line << " " << entry->types;
        // The width is the maximum over these same entries, so no line exceeds it and the unsigned
        // subtraction cannot wrap. With "/xyz [number][number][number]" as the widest at 29, "/az
        // [number]" has 12 characters and gets 17 blanks.
        if (line.Length() < width)
            line.GetStdString().append(width - line.Length(), ' ');
        line << " : " << entry->description;
        lines.PushBack(line);
    }
    return lines;
}

// ---- standard lists ----

OscDocumentation OscDocumentation::GetSourcePositionDoc()
{
    String const title("set source position");
    OscDocumentation doc;
    doc.Add(CommonPatterns::xyz(), "nnn", "set the position of the i-th source using cartesian coordinates", title);
    doc.Add(CommonPatterns::aed(), "nnn",
            "set the position of the i-th source using navigation coordinates (azimuth/elevation/distance)", title);
    doc.Add(CommonPatterns::xy(), "nn", "set the xy-coordinate of the i-th source, and use default z (=0)", title);
    doc.Add("/az", 'n', "set the azimuth of the i-th source, using default distance (=1) and elevation (=0)", title);
    doc.Add("/x", "nn", "set the x-coordinate of the i-th source, and keep y and z unchanged", title);
    doc.Add("/y", "nn", "set the y-coordinate of the i-th source, and keep x and z unchanged", title);
    doc.Add("/z", "nn", "set the z-coordinate of the i-th source, and keep x and y unchanged", title);
    doc.Add("/ade", "nnn",
            "set the position of the i-th source using navigation coordinates (azimuth/distance/elevation)", title);
    doc.Add("/ae", "nn", "set the azimuth/elevation of the i-th source, using default distance (=1)", title);
    doc.Add("/ad", "nn", "set the azimuth/distance of the i-th source, using default elevation (=0)", title);
    doc.Add(CommonPatterns::azim(), 'n', "set the azimuth of the i-th source. Elevation and distance remain unchanged",
            title);
    doc.Add(CommonPatterns::elev(), 'n', "set the elevation of the i-th source. Azimuth and distance remain unchanged",
            title);
    doc.Add(CommonPatterns::dist(), 'n', "set the distance of the i-th source. Azimuth and elevation remain unchanged",
            title);
    doc.Add("/azimelev", "nn", "set the azimuth and elevation of the i-th source. Distance remains unchanged", title);
    doc.Add("/azimdist", "nn", "set the azimuth and distance of the i-th source. Elevation remains unchanged", title);
    // The patterns above are written relative to one source; the prefix goes on once, turning
    // "/xyz" into "/source/[index]/xyz".
    return doc.WithPatternPrepended("/source/[index]");
}

OscDocumentation OscDocumentation::GetSpeakerPositionDoc()
{
    // Brackets and dots keep this text from being read as type letters, so the open-ended list is
    // stored exactly as written.
    String const list("[number][number][number]...");
    String const positions("set speaker positions");
    String const position("set speaker position");
    // This prefix is spelt into the single-speaker patterns because the list also holds
    // "/speakers/..." entries, which WithPatternPrepended would change as well.
    String const speaker("/speaker/[index]");
    OscDocumentation doc;
    doc.Add("/speakers/aed", list, "set the list of speaker coordinates (aed)", positions);
    doc.Add("/speakers/xyz", list, "set the list of speaker coordinates (xyz)", positions);
    doc.Add("/speakers/xy", list, "set the list of speaker coordinates (xy)", positions);
    doc.Add("/speakers/ae", list, "set the list of speaker coordinates (ae)", positions);
    doc.Add(speaker + "/aed", "nnn",
            "set the position of the i-th loudspeaker sing navigation coordinates (azimuth/elevation/distance)",
            position);
    doc.Add(speaker + "/xyz", "nnn", "set the position of the i-th loudspeaker using cartesian coordinates", position);
    doc.Add(speaker + "/xy", "nn", "set the xy-coordinate of the i-th loudspeaker, and use default z (=0)", position);
    doc.Add(speaker + "/ae", "nn", "set the azimuth/elevation of the i-th loudspeaker, using default distance (=1)",
            position);
    doc.Add(speaker + "/az", 'n',
            "set the azimuth of the i-th loudspeaker, using default distance (=1) and elevation (=0)", position);
    return doc;
}

// ---- reference-page texts ----

String MaxMspDocumentation::GetCompleteDescription() const
{
    // Works on copies, so the members keep their texts without added stops. The texts are inserted
    // unescaped, which lets inline markup through. With both empty, the result is still
    // "<br/><br/>", not an empty text.
    String text(description);
    String refs(references);
    if (text.IsNotEmpty() && !text.EndsWith('.'))
        text += '.';
    if (refs.IsNotEmpty() && !refs.EndsWith('.'))
        refs += '.';
    if (refs.IsNotEmpty())
        text << "<br/><br/>Reference(s) : <br/>" << refs << "<br/><br/>";
    else
        text << "<br/><br/>";
    return text;
}

} // namespace zsp
