/*
 * Stores texts as separately allocated Strings behind a vector of owning pointers, and builds
 * searching, sorting, joining and splitting on top. PushBack, Resize and Remove do the allocating
 * and deleting and leave no null slot behind, because element access and iteration dereference
 * slots without a test. The separator-based split functions share SplitByText, while the
 * quote-aware one scans a view of the text by itself. StringPairArray keeps keys and values in two
 * such lists matched by index, so Set adds to both or to neither.
 */
#include "containers/ZspStringArray.h"
#include "containers/ZspStringPairArray.h"

#include <algorithm>

namespace zsp
{

// ---- construction ----

StringArray::StringArray(unsigned long count) { Resize(count); }

StringArray::StringArray(std::initializer_list<String> texts)
{
    m_strings.Reserve(texts.size());
    for (String const& text : texts)
        PushBack(text);
}

// Delegating to the default constructor makes the object complete before the copying starts, so
// the destructor runs and frees the texts already copied if the assignment throws.
StringArray::StringArray(StringArray const& other) : StringArray()
{
    *this = other;
}

StringArray::StringArray(StringArray&& other) noexcept : m_strings(std::move(other.m_strings))
{
    // The source must give up its pointers, or both destructors would delete the same texts.
    other.m_strings.Clear();
}

StringArray& StringArray::operator=(StringArray const& other)
{
    if (this == &other)
        return *this;
    // Matching the size first gives each index below an existing String to assign to; texts
    // already here are overwritten in place rather than reallocated.
    Resize(other.Size());
    for (unsigned long i = 0; i < other.Size(); ++i)
        *m_strings[i] = other[i];
    return *this;
}

StringArray& StringArray::operator=(StringArray&& other) noexcept
{
    // Without this test a self-move would delete the texts and then keep pointers to them.
    if (this != &other)
    {
        m_strings.DeleteAllElements();
        m_strings = std::move(other.m_strings);
        other.m_strings.Clear();
    }
    return *this;
}

StringArray::~StringArray() { m_strings.DeleteAllElements(); }

// ---- editing ----

void StringArray::PushBack(String const& text)
{
    auto* copy = new String(text);
    // Until the vector has taken the pointer nothing else owns the copy, so it is deleted here if
    // the vector fails to grow.
    try
    {
        m_strings.PushBack(copy);
    }
    catch (...)
    {
        delete copy;
        throw;
    }
}

// Only one of the two loops does any work: the first deletes the texts cut off when shrinking, the
// second fills the added slots when growing.
void StringArray::Resize(unsigned long count)
{
    unsigned long const old = m_strings.Size();
    // The texts must be deleted while their slots still exist, since shrinking the vector drops
    // the pointers.
    for (unsigned long i = count; i < old; ++i)
        delete m_strings[i];
    m_strings.Resize(count);
    // New slots are null until filled; on an allocation failure below the array is shortened
    // again so that no null slot survives.
    for (unsigned long i = old; i < count; ++i)
    {
        try
        {
            m_strings[i] = new String();
        }
        catch (...)
        {
            // Slots below i are filled, so growing from 2 to 5 and failing at i = 3 leaves three
            // valid texts.
            m_strings.Resize(i);
            throw;
        }
    }
}

// Later texts move down by one index, so a caller removing in a loop must allow for the shift. An
// index past the end changes nothing and returns false.
bool StringArray::Remove(unsigned long index)
{
    if (index >= m_strings.Size())
        return false;
    delete m_strings[index];
    m_strings.Remove(index);
    return true;
}

void StringArray::MakeLowerCase() noexcept
{
    for (String& text : *this)
        text.MakeLowerCase();
}

void StringArray::RemoveLeadingAndTrailingSpacesForEachItem() noexcept
{
    for (String& text : *this)
        text.RemoveLeadingAndTrailingSpaces();
}

void StringArray::RemoveEmptyStrings(bool alsoBlank)
{
    // Going from the last index to the first means a removal shifts only texts already examined.
    // The decrement inside the condition stops at zero without wrapping the unsigned index, and an
    // empty array never enters the loop.
    for (unsigned long i = m_strings.Size(); i-- > 0;)
    {
        String const& text = *m_strings[i];
        if (text.IsEmpty() || (alsoBlank && !text.ContainsNonWhitespaceCharacters()))
            Remove(i);
    }
}

// ---- queries ----

bool StringArray::Contains(String const& text, Case const& caseMode) const noexcept
{
    return IndexOf(text, caseMode) >= 0;
}

// Linear search giving the lowest matching index, so a duplicate further on is never reported.
long StringArray::IndexOf(String const& text, Case const& caseMode) const noexcept
{
    for (unsigned long i = 0; i < m_strings.Size(); ++i)
        if (m_strings[i]->IsEqual(text, caseMode))
            return static_cast<long>(i);
    return -1;
}

bool StringArray::ContainsNonWhitespaceCharactersItem() const noexcept
{
    return std::any_of(begin(), end(), [](String const& text) { return text.ContainsNonWhitespaceCharacters(); });
}

bool StringArray::operator!=(StringArray const& other) const noexcept
{
    if (Size() != other.Size())
        return true;
    for (unsigned long i = 0; i < Size(); ++i)
        if ((*this)[i] != other[i])
            return true;
    return false;
}

String StringArray::Flattened(String const& separator) const
{
    String result;
    for (unsigned long i = 0; i < Size(); ++i)
    {
        // The separator goes only between items, but empty texts still count: "a", "", "b" joined
        // with "," gives "a,,b".
        if (i > 0)
            result.Append(separator);
        result.Append((*this)[i]);
    }
    return result;
}

String StringArray::Flatten(StringArray const& array, String const& separator)
{
    return array.Flattened(separator).Trimmed();
}

StringArray StringArray::RetainItemsContainingEach(StringArray const& words, Case const& caseMode) const
{
    StringArray result;
    for (String const& text : *this)
    {
        // With no words the condition holds for every text, so the whole array is returned.
        bool const all = std::all_of(words.begin(), words.end(), [&](String const& word) {
            return text.IndexOfFirstOccurence(word, caseMode) >= 0;
        });
        if (all)
            result.PushBack(text);
    }
    return result;
}

namespace
{

// Quicksort of texts and their indices together; equal texts go after the pivot.
void SortAlphabetically(Vector<String const*>& texts, Vector<unsigned long>& indices, long low, long high,
                        Case const& caseMode)
{
    if (low >= high)
        return;
    // The bounds are signed because the left part may end at low - 1 = -1 when the pivot lands at
    // index 0.
    long const first = low;
    long const last = high;
    String const* const pivot = texts[low];
    unsigned long const pivotIndex = indices[low];
    String const* candidate = texts[high];
    unsigned long candidateIndex = indices[high];
    // The pivot and the candidate are held outside the vectors, so the slots at low and high are
    // both free to overwrite. Each step stores the candidate at one end and picks up the next one
    // from the slot beside it, until the ends meet where the pivot belongs. For "b", "c", "a": "a"
    // goes to slot 0, "c" to slot 2, "b" to slot 1, giving indices 2, 0, 1.
    while (low < high)
    {
        if (candidate->CompareLexicographically(*pivot, caseMode) < 0)
        {
            texts[low] = candidate;
            indices[low] = candidateIndex;
            ++low;
            candidate = texts[low];
            candidateIndex = indices[low];
        }
        else
        {
            texts[high] = candidate;
            indices[high] = candidateIndex;
            --high;
            candidate = texts[high];
            candidateIndex = indices[high];
        }
    }
    texts[low] = pivot;
    indices[low] = pivotIndex;
    SortAlphabetically(texts, indices, first, low - 1, caseMode);
    SortAlphabetically(texts, indices, low + 1, last, caseMode);
}

} // namespace

Vector<unsigned long> StringArray::GetIndicesToSortIntoAlphabeticalOrder(Case const& caseMode) const
{
    unsigned long const n = Size();
    Vector<unsigned long> indices(n);
    // Sorting moves pointers to the texts, so the array itself keeps its order and no String is
    // copied.
    Vector<String const*> texts(n);
    for (unsigned long i = 0; i < n; ++i)
    {
        indices[i] = i;
        texts[i] = m_strings[i];
    }
    if (n > 1)
        SortAlphabetically(texts, indices, 0, static_cast<long>(n) - 1, caseMode);
    return indices;
}

// ---- splitting ----

StringArray StringArray::SplitByText(std::string const& text, std::string const& separator, bool keepEmpty)
{
    StringArray result;
    // An empty separator would be found at start each time without moving it forward, and the loop
    // below would not end.
    if (separator.empty())
    {
        result.PushBack(String(text));
        return result;
    }
    std::size_t start = 0;
    for (;;)
    {
        std::size_t const found = text.find(separator, start);
        if (found == std::string::npos)
        {
            // The rest is added even when empty and whatever keepEmpty says. After a trailing
            // separator start equals the text size, which substr accepts and answers with an empty
            // view.
            result.PushBack(String(std::string_view(text).substr(start)));
            return result;
        }
        if (keepEmpty || found != start)
            result.PushBack(String(std::string_view(text).substr(start, found - start)));
        start = found + separator.size();
    }
}

StringArray StringArray::SplitString(String const& text, String const& separator, bool keepEmpty)
{
    // SplitByText would return one empty text here, so the empty array has to be produced before
    // calling it.
    if (text.IsEmpty())
        return StringArray();
    return SplitByText(text.GetStdString(), separator.GetStdString(), keepEmpty);
}

StringArray StringArray::SplitString(String const& text, char separator, bool keepEmpty)
{
    if (text.IsEmpty())
        return StringArray();
    return SplitByText(text.GetStdString(), std::string(1, separator), keepEmpty);
}

StringArray StringArray::SplitString(std::ostringstream const& stream, String const& separator, bool keepEmpty)
{
    return SplitByText(stream.str(), separator.GetStdString(), keepEmpty);
}

StringArray StringArray::SplitNewLine(std::ostringstream const& stream)
{
    return SplitString(stream, String::NewLine(), false);
}

StringArray StringArray::SplitListPreservingQuotedText(String const& text, char quote, unsigned long maximumWords)
{
    std::string_view const all = text.ToStringView();
    std::size_t const npos = std::string_view::npos;
    // The first quote at or after the position, the one after it, and the first space at or
    // after the position: each found once, then kept while the position has not passed it, so
    // that the text is read once whatever its words.
    std::size_t position = 0;
    std::size_t open = all.find(quote);
    std::size_t close = open == npos ? npos : all.find(quote, open + 1);
    std::size_t space = all.find(' ');
    StringArray result;
    while (position < all.size() && result.Size() <= maximumWords)
    {
        // Once position has passed the opening quote, the next pair has to be looked up from
        // position onwards.
        if (open != npos && open < position)
        {
            open = close != npos && close >= position ? close : all.find(quote, position);
            close = open == npos ? npos : all.find(quote, open + 1);
        }
        // A quoted run may contain spaces; after it has been taken, a space found inside it lies
        // behind position and is replaced by the next one.
        if (space != npos && space < position)
            space = all.find(' ', position);

        // A quote without a partner is treated as an ordinary character, so only spaces divide the
        // text from there on.
        bool const pair = close != npos;
        std::string_view item;
        bool quoted = false;
        if (!pair && space == npos)
        {
            item = all.substr(position);
            position = all.size();
        }
        else if (!pair || (space != npos && space < open))
        {
            // The space is taken along and trimmed off below. Repeated spaces give items of a
            // space alone, which the white space test drops.
            item = all.substr(position, space + 1 - position);
            position = space + 1;
        }
        else
        {
            // The item starts at the quote, not at position. In ab"c d" the quotes are at 2 and 6
            // and the space at 4, so the item covers 2 to 6 and "ab" is lost.
            item = all.substr(open, close + 1 - open);
            position = close + 1;
            quoted = true;
        }
        String word(item);
        // Quoted items are not trimmed, so their inner spaces stay, and an empty pair of quotes
        // still counts as a word.
        if (!quoted)
            word.RemoveLeadingAndTrailingSpaces();
        if (word.ContainsNonWhitespaceCharacters())
            result.PushBack(std::move(word));
    }
    return result;
}

// ---- StringPairArray ----

void StringPairArray::Set(String const& key, String const& value)
{
    // A key already present keeps its place and its first spelling; only its value is replaced.
    long const index = m_keys.IndexOf(key, m_keyCase);
    if (index >= 0)
    {
        m_values[static_cast<unsigned long>(index)] = value;
        return;
    }
    m_keys.PushBack(key);
    try
    {
        m_values.PushBack(value);
    }
    catch (...)
    {
        // Taking the new key out again keeps both lists the same length, so an index found among
        // the keys stays valid among the values.
        m_keys.Remove(m_keys.Size() - 1);
        throw;
    }
}

void StringPairArray::AddArray(StringPairArray const& other)
{
    // Keys are matched under this array's case rule, and on a match the value from other replaces
    // the present one.
    for (unsigned long i = 0; i < other.Size(); ++i)
        Set(other.m_keys[i], other.m_values[i]);
}

void StringPairArray::Clear()
{
    m_keys.Clear();
    m_values.Clear();
}

String StringPairArray::GetValue(String const& key, String const& defaultValue) const
{
    long const index = m_keys.IndexOf(key, m_keyCase);
    return index >= 0 ? m_values[static_cast<unsigned long>(index)] : defaultValue;
}

} // namespace zsp
