/*
 * Implements an owning tree of OSC messages and its conversions to and from text, coll and binary
 * presets. Additions end in EmplaceBack of an element holding either a message or a nested bundle,
 * and the recursive methods tell the two apart by which pointer is not null. Loading runs from a
 * line reader through one line filter to the message parser. Saving builds the complete text or
 * packet in memory first and only then hands it to a file writer. Forms that cannot express
 * nesting, such as the coll preset, go through flattening, which also settles the message order.
 */
#include "osc/ZspOscBundle.h"

#include "utils/ZspColors.h"

#include "common/ZspExceptions.h"
#include "common/ZspSystemClipboard.h"
#include "files/ZspBinaryFile.h"
#include "files/ZspFileReplacement.h"
#include "files/ZspTextFileReader.h"
#include "osc/ZspOscAddressMap.h"
#include "osc/ZspOscLimits.h"
#include "osc/ZspOscOutputStream.h"

#include <fstream>
#include <optional>

namespace zsp
{

// ---- elements ----

OscBundleElement::OscBundleElement(OscMessage const& message) : m_message(new OscMessage(message)) {}

OscBundleElement::OscBundleElement(OscMessage&& message) : m_message(new OscMessage(std::move(message))) {}

OscBundleElement::OscBundleElement(OscBundle const& bundle) : m_bundle(new OscBundle(bundle)) {}

OscBundleElement::OscBundleElement(OscBundle&& bundle) : m_bundle(new OscBundle(std::move(bundle))) {}

OscBundleElement::OscBundleElement(OscBundleElement const& other)
{
    if (other.m_message)
        m_message = new OscMessage(*other.m_message);
    else if (other.m_bundle)
        m_bundle = new OscBundle(*other.m_bundle);
}

// OscBundle is only forward-declared where the header defines this class, so the members that move
// or destroy a ScopedPointer<OscBundle> are defaulted here, where the type is complete.
OscBundleElement::OscBundleElement(OscBundleElement&& other) noexcept = default;

OscBundleElement& OscBundleElement::operator=(OscBundleElement const& other)
{
    if (this != &other)
    {
        // The deep copy is finished before anything is released, so a copy that throws leaves this
        // element as it was, and a source nested inside this element is still alive while it is
        // read. std::move selects the move assignment; without it this operator would call itself
        // without end.
        OscBundleElement copy(other);
        *this = std::move(copy);
    }
    return *this;
}

OscBundleElement& OscBundleElement::operator=(OscBundleElement&& other) noexcept = default;

OscBundleElement::~OscBundleElement() = default;

// ---- bundles ----

OscBundle::OscBundle(OscMessage const& message) { Add(message); }

OscBundle::~OscBundle() { Clear(); }

void OscBundle::Clear() noexcept
{
    // Popping a nested bundle runs its destructor, which clears in the same way, so the last-first
    // order holds at every depth.
    while (!m_data.empty())
        m_data.pop_back();
}

void OscBundle::Add(OscMessage&& message) { EmplaceBack(Element(std::move(message))); }

void OscBundle::Add(OscMessage const& message) { EmplaceBack(Element(message)); }

void OscBundle::AddBundle(OscBundle const& bundle) { EmplaceBack(Element(bundle)); }

void OscBundle::AddBundle(OscBundle&& bundle) { EmplaceBack(Element(std::move(bundle))); }

void OscBundle::AddElement(Element&& element) { EmplaceBack(std::move(element)); }

void OscBundle::AddFlattening(OscBundle const& other)
{
    // Appending to the vector being walked could invalidate the loop's iterators, so a self-append
    // reads from a copy. A bundle of 9 messages ends with 18.
    if (&other == this)
    {
        OscBundle const copy(other);
        AddFlattening(copy);
        return;
    }
    for (Element const& element : other)
    {
        if (OscMessage const* message = element.GetMessage())
            Add(*message);
        else if (OscBundle const* bundle = element.GetBundle())
            AddFlattening(*bundle);
    }
}

// Moves the messages instead of copying them. A source other than this bundle keeps its elements,
// but their messages are left moved-from, so callers should drop or clear it rather than read it.
void OscBundle::AddFlattening(OscBundle&& other)
{
    if (&other == this)
    {
        OscBundle copy(std::move(other));
        AddFlattening(std::move(copy));
        return;
    }
    for (Element& element : other)
    {
        if (OscMessage* message = element.GetMessage())
            Add(std::move(*message));
        else if (OscBundle* bundle = element.GetBundle())
            AddFlattening(std::move(*bundle));
    }
}

OscBundle OscBundle::Flattened() const
{
    // The top level is enough to look at, because deeper nesting needs a bundle here first. An
    // empty nested bundle counts too: it leaves no trace in the result, which then carries time
    // tag 1 instead of this bundle's own.
    bool nested = false;
    for (Element const& element : *this)
        nested = nested || element.GetBundle() != nullptr;
    if (!nested)
        return *this;
    OscBundle flat;
    flat.AddFlattening(*this);
    return flat;
}

void OscBundle::PrependPattern(OscAddress const& address)
{
    if (address.IsRoot())
        return;
    callMethodForEach([&address](OscMessage& message) { message.PrependPattern(address); });
}

OscBundle OscBundle::WithPatternPrepended(OscAddress const& address) const
{
    OscBundle prefixed(*this);
    prefixed.PrependPattern(address);
    return prefixed;
}

OscBundle OscBundle::WithPatternPrepended(String const& address) const
{
    return WithPatternPrepended(OscAddress(address));
}

// The reference points into the process-wide map, and addNewMessage builds its own pattern from
// it. A bad text throws here, before a message exists, so the bundle stays as it was.
OscAddress const& OscBundle::lookUp(char const* address) { return OscAddressMap::GetGlobalSymbols()[address]; }

OscAddress const& OscBundle::lookUp(String const& address) { return OscAddressMap::GetGlobalSymbols()[address]; }

// Only the position tells a reader which component is which, so this order is part of the message
// format: the identity goes out as 0 0 0 1.
void OscBundle::appendValue(OscMessage& message, Quaternion const& value)
{
    message.Add(value.x);
    message.Add(value.y);
    message.Add(value.z);
    message.Add(value.w);
}

void OscBundle::appendValue(OscMessage& message, ColorRGBA const& value)
{
    message.Add(value.red);
    message.Add(value.green);
    message.Add(value.blue);
    message.Add(value.alpha);
}

unsigned long OscBundle::RemoveMessageIfPatternMatches(String const& address)
{
    unsigned long removed = 0;
    // Walks backwards because Remove shifts the later elements down, and those have been visited
    // already. With matches at 0, 2 and 4 of five elements it removes 4, then 2, then 0. The test
    // before the decrement keeps the unsigned index from being used after 0 and skips an empty
    // bundle.
    for (unsigned long i = Size(); i-- > 0;)
    {
        OscMessage const* const message = (*this)[i].GetMessage();
        if (message != nullptr && message->PatternMatches(address))
        {
            Remove(i);
            ++removed;
        }
    }
    return removed;
}

// ---- text form ----

StringArray OscBundle::ToStringArray() const
{
    StringArray lines;
    for (Element const& element : *this)
    {
        if (OscMessage const* message = element.GetMessage())
            lines.PushBack(message->ToString());
        else if (OscBundle const* bundle = element.GetBundle())
            lines.PushBack(bundle->ToString(String::NewLine()));
    }
    return lines;
}

// The separator stands only between this bundle's own entries; the lines of a nested bundle are
// joined by String::NewLine() whatever is passed.
String OscBundle::ToString(String const& separator) const { return ToStringArray().Flattened(separator); }

// Unlike ToString, hands the separator down to nested bundles, so the same one stands between
// messages at every depth.
String OscBundle::ToPresetText(String const& separator) const
{
    StringArray lines;
    for (Element const& element : *this)
    {
        if (OscMessage const* message = element.GetMessage())
            lines.PushBack(message->ToPresetText());
        else if (OscBundle const* bundle = element.GetBundle())
            lines.PushBack(bundle->ToPresetText(separator));
    }
    return lines.Flattened(separator);
}

void OscBundle::CopyToClipboard(String const& separator) const { SystemClipboard::CopyTextToClipboard(ToString(separator)); }

OscBundle OscBundle::CreateFromText(StringArray const& lines)
{
    OscBundle bundle;
    for (String const& line : lines)
    {
        String text(line);
        char const last = text.GetLastCharacter();
        // Just one terminator goes, and only as the very last character: "/a 1;;" becomes "/a 1;",
        // whose argument is the text "1;". Dropping it before the blank check means that a line
        // holding only ";" is skipped.
        if (last == ',' || last == ';')
            text.RemoveLastCharacter();
        if (!text.ContainsNonWhitespaceCharacters())
            continue;
        bundle.Add(OscMessage::CreateFromText(text));
    }
    return bundle;
}

// ---- preset files ----

namespace
{

// The text of a text or coll preset's line that holds a message (a final ',' or ';' dropped; in
// a coll what follows the first comma), or nothing: a blank line, a coll line without a comma.
std::optional<String> PresetLineText(String text, bool coll)
{
    char const last = text.GetLastCharacter();
    if (last == ',' || last == ';')
        text.RemoveLastCharacter();
    if (coll)
    {
        // For "1, /a 2;" the ';' is gone by now and the cut after the comma leaves " /a 2". A line
        // "1," has already lost its only comma above and therefore counts as no entry.
        long const comma = text.IndexOfFirstOccurence(',');
        if (comma < 0)
            return std::nullopt; // not a coll entry
        text = text.SubString(static_cast<unsigned long>(comma) + 1);
        // The part after the comma gets its own terminator check, so "1, /a 2;;" also ends as " /a
        // 2".
        char const end = text.GetLastCharacter();
        if (end == ',' || end == ';')
            text.RemoveLastCharacter();
    }
    if (!text.ContainsNonWhitespaceCharacters())
        return std::nullopt;
    return text;
}

void OpenPresetLines(TextFileReader& reader, File const& file)
{
    std::string refusal;
    if (!reader.Open(file, outside::formats::Preset, refusal))
        throw exceptions::UnsupportedFile(exceptions::InWords{String(refusal)}, ZSP_HERE);
}

// The messages of a text or coll preset's lines, as CreateFromText reads them, one line at a
// time; a line the parser refuses is named with the file, and so is the message beyond the bound
// of a preset load.
OscBundle ParsePresetLines(File const& file, bool coll)
{
    TextFileReader reader;
    OpenPresetLines(reader, file);
    OscBundle bundle;
    // Skipped lines are counted as well, since the increment also runs on continue, so the number
    // in an error is the line's real place in the file.
    for (unsigned long number = 1; !reader.IsExhausted(); ++number)
    {
        std::optional<String> const text = PresetLineText(reader.GetNextLine(true), coll);
        if (!text)
            continue;
        auto const where = [&file, number] {
            return file.GetFullPathName().Quoted('"') + ", line " + String(number) + ": ";
        };
        // Checked before parsing and only for lines that hold a message, so blank lines after the
        // last permitted message do no harm, and a surplus line is reported as surplus even if it
        // is malformed too.
        if (bundle.Size() >= OscLimits::kMaximumPresetMessages)
            throw Exception(where() + "more than " + String(OscLimits::kMaximumPresetMessages) +
                                " messages in one preset",
                            ZSP_HERE);
        try
        {
            bundle.Add(OscMessage::CreateFromText(*text));
        }
        catch (Exception const& refused)
        {
            // Rethrown as a plain Exception: the text survives behind the file and line, but the
            // parser's more specific type does not.
            throw Exception(where() + String(refused.what()), ZSP_HERE);
        }
    }
    return bundle;
}

} // namespace

std::optional<unsigned long> OscBundle::FindPresetLineBeyond(File const& file, bool coll, unsigned long messages)
{
    TextFileReader reader;
    OpenPresetLines(reader, file);
    unsigned long found = 0;
    // Uses the same line filter as ParsePresetLines, so both agree on what counts as a message.
    // The counter moves only on such lines: with messages = 2 and the lines "/a 1", "", "/b 2",
    // "/c 3" the result is 4.
    for (unsigned long number = 1; !reader.IsExhausted(); ++number)
        if (PresetLineText(reader.GetNextLine(true), coll) && ++found > messages)
            return number;
    return std::nullopt;
}

OscBundle OscBundle::CreateFromTextFile(File const& file) { return ParsePresetLines(file, false); }

OscBundle OscBundle::CreateFromCollFile(File const& file) { return ParsePresetLines(file, true); }

bool OscBundle::SaveAsTextFile(File const& file, Overwrite const& overwrite, String const& separator) const
{
    File target(file);
    if (!target.HasAnExtension())
    {
        CheckNameForWriting(target); // a device is not the stem of a new name
        target.AppendExtension(".txt");
    }
    // The view passed below borrows this string, which therefore has to outlive the write.
    String const text = ToPresetText(separator);
    return WriteWholeFile(target, overwrite, std::string_view(text.c_str(), text.Length()),
                          WhenNotWritten::ReturnsFalse, WhenNotWritten::ReturnsFalse, Folders::Made);
}

String OscBundle::ToCollFileText() const
{
    // One nested bundle is enough to restart on a flattened copy. That copy holds only messages,
    // so the recursion goes one level deep at most.
    for (Element const& element : *this)
        if (element.GetBundle() != nullptr)
            return Flattened().ToCollFileText();
    String text;
    unsigned long position = 0;
    // The numbers start at 1 and contain no comma, so the first comma of each line is the one
    // written here, which is where CreateFromCollFile cuts.
    for (Element const& element : *this)
        if (OscMessage const* message = element.GetMessage())
            text << String(++position) << ", " << message->ToPresetText() << ";\n";
    return text;
}

bool OscBundle::SaveAsCollFile(File const& file, Overwrite const& overwrite) const
{
    String const text = ToCollFileText();
    return WriteWholeFile(file, overwrite, std::string_view(text.c_str(), text.Length()), WhenNotWritten::ReturnsFalse,
                          WhenNotWritten::ReturnsFalse);
}

std::optional<std::string> OscBundle::ToBinaryFileBytes() const
{
    OscOutputStream stream(256);
    if (!stream.WriteBundle(*this))
        return std::nullopt;
    // Built from pointer and size because a packet contains zero bytes, which would end a C string
    // early. The bytes are copied out since the stream is local.
    return std::string(stream.GetData(), stream.GetDataSize());
}

bool OscBundle::SaveAsBinaryFile(File const& file, Overwrite const& overwrite) const
{
    OscOutputStream stream(256);
    // Encoding comes first, so a bundle that cannot be encoded returns before the file is touched.
    if (!stream.WriteBundle(*this))
        return false;
    return BinaryFile::WriteData(stream, file, overwrite);
}

} // namespace zsp
