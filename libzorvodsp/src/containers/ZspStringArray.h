// An ordered list of owned texts: split command lines and OSC text, keyword lists, lines of
// files, console messages. Copies are deep. Indices are unsigned; −1 means "not found".
#pragma once

#include "common/ZspString.h"
#include "containers/ZspVector.h"

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <sstream>

namespace zsp
{

class File;
enum class Overwrite : std::uint8_t; // files/ZspFile.h

class StringArray
{
public:
    StringArray() noexcept = default;
    explicit StringArray(unsigned long count); // count empty texts
    StringArray(std::initializer_list<String> texts);
    StringArray(StringArray const& other);
    StringArray(StringArray&& other) noexcept;
    StringArray& operator=(StringArray const& other);
    StringArray& operator=(StringArray&& other) noexcept;
    ~StringArray();

    // ---- access ----
    unsigned long Size() const noexcept { return m_strings.Size(); }
    bool IsEmpty() const noexcept { return m_strings.IsEmpty(); }
    String& operator[](unsigned long index) noexcept { return *m_strings[index]; }
    String const& operator[](unsigned long index) const noexcept { return *m_strings[index]; }
    String& GetLast() noexcept { return *m_strings.Last(); }
    String const& GetLast() const noexcept { return *m_strings.Last(); }

    template <typename Value, typename Slot>
    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = String;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;
        explicit Iterator(Slot slot) noexcept : m_slot(slot) {}
        Value& operator*() const noexcept { return **m_slot; }
        Value* operator->() const noexcept { return *m_slot; }
        Iterator& operator++() noexcept { ++m_slot; return *this; }
        Iterator operator++(int) noexcept { Iterator old = *this; ++m_slot; return old; }
        bool operator==(Iterator const& other) const noexcept { return m_slot == other.m_slot; }
        bool operator!=(Iterator const& other) const noexcept { return m_slot != other.m_slot; }
    private:
        Slot m_slot;
    };
    using iterator = Iterator<String, String* const*>;
    using const_iterator = Iterator<String const, String* const*>;
    iterator begin() noexcept { return iterator(m_strings.Data()); }
    iterator end() noexcept { return iterator(m_strings.Data() + m_strings.Size()); }
    const_iterator begin() const noexcept { return const_iterator(m_strings.Data()); }
    const_iterator end() const noexcept { return const_iterator(m_strings.Data() + m_strings.Size()); }

    // ---- editing ----
    void PushBack(String const& text);
    StringArray& operator+=(String const& text) { PushBack(text); return *this; }
    void Resize(unsigned long count); // growing appends empty texts
    void Clear() { Resize(0); }
    bool Remove(unsigned long index);
    void MakeLowerCase() noexcept;
    void RemoveLeadingAndTrailingSpacesForEachItem() noexcept;
    // Removes empty texts, and with alsoBlank the texts made only of white space.
    void RemoveEmptyStrings(bool alsoBlank);

    // ---- queries ----
    bool Contains(String const& text, Case const& caseMode = Case::Sensitive) const noexcept;
    long IndexOf(String const& text, Case const& caseMode = Case::Sensitive) const noexcept;
    bool ContainsNonWhitespaceCharactersItem() const noexcept;
    bool operator!=(StringArray const& other) const noexcept;
    bool operator==(StringArray const& other) const noexcept { return !(*this != other); }
    String Flattened(String const& separator) const;
    // Flattened, then leading and trailing spaces removed.
    static String Flatten(StringArray const& array, String const& separator);
    // The texts containing every one of `words`, in order.
    StringArray RetainItemsContainingEach(StringArray const& words, Case const& caseMode = Case::Sensitive) const;
    // Permutation listing the texts in alphabetical order (String::CompareLexicographically).
    Vector<unsigned long> GetIndicesToSortIntoAlphabeticalOrder(Case const& caseMode = Case::Sensitive) const;

    // ---- saving (defined in files/ZspStringArrayTextFile.cpp) ----
    // Writes every text followed by `separator` (the last one too) as the whole file, with ".txt"
    // added to a name without extension, as files/ZspFileReplacement.h writes (the earlier file
    // goes to the trash once the new one is complete). True when written; false when the file
    // cannot be opened or written (a missing folder, a full disk: the reason in the system log,
    // the earlier file as it was). The refusals of File::OverwriteIfNeeded, and an earlier version
    // that cannot be kept, throw.
    bool SaveAsTextFile(File const& file, Overwrite const& overwrite, String const& separator) const;

    // ---- splitting ----
    // keepEmpty false skips empty segments except the one after the last separator. An empty
    // text gives an empty array; an empty separator text gives the whole text as one item.
    static StringArray SplitString(String const& text, String const& separator, bool keepEmpty);
    static StringArray SplitString(String const& text, char separator, bool keepEmpty);
    // As the text form, without the empty-text test: an empty stream gives one empty text.
    static StringArray SplitString(std::ostringstream const& stream, String const& separator, bool keepEmpty);
    static StringArray SplitNewLine(std::ostringstream const& stream);
    // Words separated by spaces; a run between two quote characters is one word, quotes kept
    // (text before it up to the previous space is dropped); words of white space only are
    // dropped. One pass over the text, which stops once more than maximumWords are found (the
    // result then holds maximumWords + 1 words).
    static StringArray SplitListPreservingQuotedText(String const& text, char quote,
                                                     unsigned long maximumWords = ~0ul);

private:
    static StringArray SplitByText(std::string const& text, std::string const& separator, bool keepEmpty);

    Vector<String*> m_strings;
};

} // namespace zsp
