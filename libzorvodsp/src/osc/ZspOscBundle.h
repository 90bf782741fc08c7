// An OSC bundle: an ordered list of messages and nested bundles, with an OSC time tag. Processors
// report their state as a bundle, preset files and "initwith" hold bundles, and the packet codec
// reads and writes them. A value: copies are deep and keep the time tag.
#pragma once

#include "common/ZspString.h"
#include "containers/ZspStringArray.h"
#include "containers/ZspVector.h"
#include "files/ZspFile.h"
#include "geometry/ZspQuaternion.h"
#include "memory/ZspScopedPointer.h"
#include "osc/ZspOscAddress.h"
#include "osc/ZspOscMessage.h"

#include <chrono>
#include <optional>
#include <type_traits>
#include <utility>

namespace zsp
{

class OscBundle;
struct ColorRGBA;

// Exactly one of: an owned message, or an owned nested bundle.
class OscBundleElement
{
public:
    explicit OscBundleElement(OscMessage const& message);
    explicit OscBundleElement(OscMessage&& message);
    // Takes over a message already on the heap (a reader builds it there at once); not null.
    explicit OscBundleElement(ScopedPointer<OscMessage>&& message) noexcept : m_message(std::move(message)) {}
    explicit OscBundleElement(OscBundle const& bundle);
    // Takes over the elements and the time tag of an expiring bundle.
    explicit OscBundleElement(OscBundle&& bundle);
    OscBundleElement(OscBundleElement const& other);
    OscBundleElement(OscBundleElement&& other) noexcept;
    OscBundleElement& operator=(OscBundleElement const& other);
    OscBundleElement& operator=(OscBundleElement&& other) noexcept;
    ~OscBundleElement();

    // The message, or null for a bundle element.
    OscMessage const* GetMessage() const noexcept { return m_message.Get(); }
    OscMessage* GetMessage() noexcept { return m_message.Get(); }
    // The nested bundle, or null for a message element.
    OscBundle const* GetBundle() const noexcept { return m_bundle.Get(); }
    OscBundle* GetBundle() noexcept { return m_bundle.Get(); }

private:
    ScopedPointer<OscMessage> m_message;
    ScopedPointer<OscBundle> m_bundle;
};

class OscBundle : public Vector<OscBundleElement>
{
public:
    using Element = OscBundleElement;
    using Milliseconds = std::chrono::duration<double, std::milli>;

    // The OSC time tag meaning "immediately", carried by every bundle built in memory.
    static constexpr unsigned long long kImmediately = 1;

    OscBundle() noexcept = default;
    explicit OscBundle(OscMessage const& message);
    OscBundle(OscBundle const& other) = default;
    OscBundle(OscBundle&& other) noexcept = default;
    OscBundle& operator=(OscBundle const& other) = default;
    OscBundle& operator=(OscBundle&& other) noexcept = default;
    // Destroys the elements from the last to the first.
    ~OscBundle() override;

    unsigned long long GetTimeTag() const noexcept { return m_timeTag; }
    void SetTimeTag(unsigned long long timeTag) noexcept { m_timeTag = timeTag; }
    bool IsNotEmpty() const noexcept { return !IsEmpty(); }

    // ---- elements ----
    void Add(OscMessage&& message);
    void Add(OscMessage const& message);
    // The bundle as one nested element (not flattened).
    void AddBundle(OscBundle const& bundle);
    void AddBundle(OscBundle&& bundle);
    void AddElement(Element&& element);
    // Destroys every element, the last first; the time tag stays.
    void Clear() noexcept;

    // ---- flattening ----
    // Appends every message of the other bundle, depth first; its bundles are not appended as
    // elements.
    void AddFlattening(OscBundle const& other);
    void AddFlattening(OscBundle&& other);
    // A plain copy when no element is a bundle; otherwise the messages, depth first, in a new
    // bundle with time tag 1.
    OscBundle Flattened() const;

    // ---- address prefixing (a container publishes its sub-objects' state) ----
    // Puts the address in front of the pattern of every message, nested bundles included; the
    // root changes nothing.
    void PrependPattern(OscAddress const& address);
    OscBundle WithPatternPrepended(OscAddress const& address) const;
    // The text is parsed as an address first (a format error propagates).
    OscBundle WithPatternPrepended(String const& address) const;

    // Applies operation(OscMessage&) to every message, entering nested bundles, depth first.
    template <typename Operation>
    void callMethodForEach(Operation&& operation)
    {
        for (Element& element : *this)
        {
            if (OscMessage* message = element.GetMessage())
                operation(*message);
            else if (OscBundle* bundle = element.GetBundle())
                bundle->callMethodForEach(operation);
        }
    }

    // ---- one-value messages ----
    // Each appends one message whose pattern is the address and whose arguments encode the
    // value: integers as 'i', reals and durations (milliseconds) as 'f', texts as 's', booleans
    // as 'T'/'F', quaternions as four 'f' in stored order, vectors as one 'f' per value. Address
    // texts are looked up (and parsed once) in the process-wide address map; an invalid text
    // throws the address format error and appends nothing.
    void AddNewMessage(char const* address, int value) { addNewMessage(lookUp(address), value); }
    void AddNewMessage(char const* address, unsigned int value) { addNewMessage(lookUp(address), value); }
    void AddNewMessage(char const* address, double value) { addNewMessage(lookUp(address), value); }
    void AddNewMessage(char const* address, String const& value) { addNewMessage(lookUp(address), value); }
    void AddNewMessage(char const* address, bool value) { addNewMessage(lookUp(address), value); }
    void AddNewMessage(char const* address, Quaternion const& value) { addNewMessage(lookUp(address), value); }
    void AddNewMessage(char const* address, Milliseconds const& value) { addNewMessage(lookUp(address), value); }
    void AddNewMessage(char const* address, Vector<double> const& values) { addNewMessage(lookUp(address), values); }

    void AddNewMessage(String const& address, int value) { addNewMessage(lookUp(address), value); }
    void AddNewMessage(String const& address, unsigned int value) { addNewMessage(lookUp(address), value); }
    void AddNewMessage(String const& address, float value) { addNewMessage(lookUp(address), value); }
    void AddNewMessage(String const& address, double value) { addNewMessage(lookUp(address), value); }
    void AddNewMessage(String const& address, bool value) { addNewMessage(lookUp(address), value); }
    void AddNewMessage(String const& address, Milliseconds const& value) { addNewMessage(lookUp(address), value); }
    void AddNewMessage(String const& address, Vector<double> const& values) { addNewMessage(lookUp(address), values); }

    // The pattern is used unchanged, wildcards included.
    void AddNewMessage(OscAddressPattern const& pattern, int value) { addNewMessage(pattern, value); }
    void AddNewMessage(OscAddressPattern const& pattern, unsigned int value) { addNewMessage(pattern, value); }
    void AddNewMessage(OscAddressPattern const& pattern, double value) { addNewMessage(pattern, value); }
    void AddNewMessage(OscAddressPattern const& pattern, String const& value) { addNewMessage(pattern, value); }
    void AddNewMessage(OscAddressPattern const& pattern, bool value) { addNewMessage(pattern, value); }
    void AddNewMessage(OscAddressPattern const& pattern, Milliseconds const& value) { addNewMessage(pattern, value); }
    void AddNewMessage(OscAddressPattern const& pattern, float value) { addNewMessage(pattern, value); }
    void AddNewMessage(OscAddressPattern const& pattern, Quaternion const& value) { addNewMessage(pattern, value); }
    // Colours as four 'f': red, green, blue, alpha.
    void AddNewMessage(OscAddressPattern const& pattern, ColorRGBA const& value) { addNewMessage(pattern, value); }
    void AddNewMessage(String const& address, ColorRGBA const& value) { addNewMessage(lookUp(address), value); }
    void AddNewMessage(char const* address, ColorRGBA const& value) { addNewMessage(lookUp(address), value); }

    // Removes every message element (nested bundles stay) whose pattern matches the concrete
    // address; the others keep their order. Returns how many were removed.
    unsigned long RemoveMessageIfPatternMatches(String const& address);

    // Every value type above, on a shared address (zsp::CommonPatterns) or a pattern.
    template <typename Value>
    void AddNewMessage(OscAddress const& address, Value const& value)
    {
        addNewMessage(address, value);
    }
    template <typename Value>
    void addNewMessage(OscAddress const& address, Value const& value)
    {
        addNewMessage(OscAddressPattern(address), value);
    }
    template <typename Value>
    void addNewMessage(OscAddressPattern const& pattern, Value const& value)
    {
        OscMessage message(pattern);
        appendValue(message, value);
        Add(std::move(message));
    }

    // ---- text form ----
    // One entry per element: a message's text, or a nested bundle's lines joined by line feeds.
    StringArray ToStringArray() const;
    // The entries joined by the separator (between entries only); empty for an empty bundle.
    String ToString(String const& separator) const;
    // The same with the messages' preset texts (OscMessage::ToPresetText), as text presets hold.
    String ToPresetText(String const& separator) const;
    void CopyToClipboard(String const& separator) const;
    // One message per line; a final ',' or ';' is dropped and blank lines are skipped. A line
    // that fails to parse fails the whole call. Time tag 1.
    static OscBundle CreateFromText(StringArray const& lines);

    // ---- binary packets ----
    // Decodes one OSC packet: a bundle packet gives that bundle (with its time tag), a message
    // packet a bundle holding it. Malformed packets throw the codec's format errors.
    static OscBundle CreateFromData(char const* data, unsigned long size);

    // ---- preset files (flat lists of messages, except the binary form) ----
    // Text: one message per line; lines end at a line feed, a carriage return or the end of
    // the file; as CreateFromText. The file is read through the outside-file gate with the
    // preset limit: what cannot be read (missing, not a regular file, beyond the limit) throws
    // exceptions::UnsupportedFile with the gate's refusal as its text, and the
    // message parser's error is thrown at the first bad line, as is the line of one message more
    // than OscLimits::kMaximumPresetMessages.
    static OscBundle CreateFromTextFile(File const& file);
    // Coll: as text, but only what follows the first comma of a line counts ("1, /a 2;");
    // lines without a comma are skipped.
    static OscBundle CreateFromCollFile(File const& file);
    // The line of a text (or coll) preset that holds message number `messages` + 1, found by
    // reading the lines without parsing them; nothing when the file holds no more messages. The
    // gate's refusals are thrown as by CreateFromTextFile.
    static std::optional<unsigned long> FindPresetLineBeyond(File const& file, bool coll, unsigned long messages);
    // Each writes the whole file as files/ZspFileReplacement.h does (complete before it replaces
    // the earlier file, which goes to the trash) and returns true. The text form makes the
    // folders of the file (File::CreateDirectoryFor), the binary form as BinaryFile::WriteData
    // does; the coll form makes none (its folder must exist). The refusals of the overwrite rule
    // (File::OverwriteIfNeeded) and an earlier version that cannot be kept throw; the text and
    // coll forms return false when the file cannot be opened or written (a folder that cannot be
    // made or is missing, a full disk), the binary form as BinaryFile::WriteData does (false when
    // a write fails, a folder that cannot be made and the refusal to open thrown). The reasons of
    // a false result are in the system log; the earlier file is then as it was.
    // The text form with the separator between messages (nested bundles written as their
    // lines), no separator after the last; ".txt" added to a name without extension.
    bool SaveAsTextFile(File const& file, Overwrite const& overwrite, String const& separator) const;
    // "1, <message>;" and a line feed per message of the flattened bundle; the path is used
    // as it is.
    bool SaveAsCollFile(File const& file, Overwrite const& overwrite) const;
    // The bundle packet (nesting and time tag kept); false when it cannot be encoded.
    bool SaveAsBinaryFile(File const& file, Overwrite const& overwrite) const;
    // The bytes the coll and binary forms write (nothing when the bundle cannot be encoded), for
    // a writer that reports every failure as the reason thrown (the preset manager).
    String ToCollFileText() const;
    std::optional<std::string> ToBinaryFileBytes() const;

private:
    static OscAddress const& lookUp(char const* address);
    static OscAddress const& lookUp(String const& address);

    static void appendValue(OscMessage& message, int value) { message.Add(value); }
    static void appendValue(OscMessage& message, unsigned int value) { message.Add(value); }
    static void appendValue(OscMessage& message, float value) { message.Add(value); }
    static void appendValue(OscMessage& message, double value) { message.Add(value); }
    static void appendValue(OscMessage& message, String const& value) { message.Add(value); }
    static void appendValue(OscMessage& message, bool value) { message.Add(value); }
    static void appendValue(OscMessage& message, Quaternion const& value);
    static void appendValue(OscMessage& message, ColorRGBA const& value);
    static void appendValue(OscMessage& message, Milliseconds const& value) { message.Add(value.count()); }
    static void appendValue(OscMessage& message, Vector<double> const& values) { message.Add(values); }

    unsigned long long m_timeTag = kImmediately;
};

} // namespace zsp
