// The documentation of the OSC addresses an object understands: one entry per address with its
// argument types, a description and a short title. Lists of sub-objects are merged into their
// owner's list under its prefix, sorted and turned into text lines for the console help, the help
// window and the reference pages. Lists are built on demand and returned by value.
#pragma once

#include "common/ZspString.h"
#include "containers/ZspOwnedVector.h"
#include "containers/ZspStringArray.h"
#include "osc/ZspOscAddress.h"

namespace zsp
{

class OscDocumentation
{
public:
    class Entry
    {
    public:
        // A type text made only of the letters "ifnsbu" is replaced by their expansions
        // ("nnn" gives "[number][number][number]"); any other text is kept. An empty title takes
        // the description when that is at most 199 bytes long; one final full stop of the title
        // is removed.
        Entry(OscAddressPattern const& pattern, String const& types, String const& description, String const& title);
        Entry(Entry const&) = default;
        Entry& operator=(Entry const&) = default;

        // No description, or the root pattern "/".
        bool IsEmpty() const noexcept;
        // Same pattern hash, and byte-equal types, description and title.
        bool operator==(Entry const& other) const noexcept;
        bool operator!=(Entry const& other) const noexcept { return !(*this == other); }

        // "pattern types : description", or "pattern : description" without types.
        String ToString() const;
        String const& GetPattenAsString() const noexcept { return pattern.ToString(); }

        // "[boolean]" for b, "[number]" for f and n, "[int]" for i and u, "[string]" for s; the
        // empty text for any other character.
        static String expandType(char type);

        OscAddressPattern pattern;
        String types;
        String description;
        String title;
    };

    OscDocumentation() noexcept = default;
    OscDocumentation(OscDocumentation const& other);
    OscDocumentation(OscDocumentation&& other) noexcept = default;
    OscDocumentation& operator=(OscDocumentation const& other);
    OscDocumentation& operator=(OscDocumentation&& other) noexcept = default;
    ~OscDocumentation() = default;

    // Appends the entry unless it is empty or equal to one already listed.
    void Add(OscAddressPattern const& pattern, String const& types, String const& description, String const& title);
    void Add(OscAddressPattern const& pattern, char type, String const& description, String const& title);
    // The description gets a full stop when it has none, then " Possible values: " and the
    // trimmed possible values (typically the keys of a keyword map joined by ", ").
    void Add(OscAddressPattern const& pattern, char type, String const& description, String const& title,
             String const& possibleValues);
    // Merges another list: its entries, in order, that are neither empty nor already listed.
    void Add(OscDocumentation const& other);

    unsigned long GetNumEntries() const noexcept { return m_entries.Size(); }
    // No bounds check: the index must be below GetNumEntries().
    Entry const& GetEntry(unsigned long index) const noexcept { return *m_entries[index]; }
    bool IsEmpty() const noexcept { return m_entries.IsEmpty(); }

    StringArray GetAllPatterns() const;
    // Ordered by pattern text, letter case ignored (the order of patterns equal but for case is
    // not fixed); empty and repeated entries are left out.
    OscDocumentation SortedAlphabeticallyByPattern() const;
    // A copy with the prefix put before every pattern (a format error of the prefix propagates).
    OscDocumentation WithPatternPrepended(String const& prefix) const;

    // One line per entry. Aligned: the pattern and types are padded with blanks to the widest
    // "pattern types" of the list before " : " and the description.
    StringArray ToStringArray(bool aligned) const;
    unsigned long getMaximumPatternAndArgsLength() const noexcept;

    // The standard entries of source positions ("/source/[index]/xyz", ...) and of loudspeaker
    // positions ("/speakers/aed", "/speaker/[index]/aed", ...).
    static OscDocumentation GetSourcePositionDoc();
    static OscDocumentation GetSpeakerPositionDoc();

private:
    bool contains(Entry const& entry) const noexcept;
    void append(Entry const& entry);

    OwnedVector<Entry> m_entries;
};

// The free-text documentation of an object for its reference page; all texts empty for an
// object that documents nothing.
class MaxMspDocumentation
{
public:
    // The description and the references, each ended by a full stop, joined as
    // "description<br/><br/>Reference(s) : <br/>references<br/><br/>", or the description and
    // "<br/><br/>" without references.
    String GetCompleteDescription() const;

    String digest;
    String description; // may hold inline markup such as "<o>" object references
    String references;
    String seeAlso;     // comma-separated names of related objects
};

} // namespace zsp
