// A keyword table: names (with aliases) to values of an enumeration or another small value type,
// and the documented list of accepted names. The first name registered for a value is its
// primary name; registration order decides the primary names and the order of the list.
//
// Owners keep their map behind a static accessor. Filling it inside the initialiser of a
// function-local static makes the first use safe from any thread:
//
//     static zsp::StringMap<Mode> const& getModeMap()
//     {
//         static zsp::StringMap<Mode> const map = [] {
//             zsp::StringMap<Mode> m;
//             m.Add(Mode::Linear, {"linear", "lin"});
//             return m;
//         }();
//         return map;
//     }
#pragma once

#include "common/ZspBoundedText.h"
#include "common/ZspCase.h"
#include "common/ZspExceptions.h"
#include "common/ZspString.h"
#include "containers/ZspStringArray.h"
#include "containers/ZspVector.h"

#include <string>
#include <vector>

namespace zsp
{

template <typename E>
class StringMap
{
public:
    // Every map of the library compares names without regard to case and accepts quoted names.
    explicit StringMap(Case keyCase = Case::Insensitive, bool acceptQuotedKeys = true)
        : m_keyCase(keyCase), m_acceptQuotedKeys(acceptQuotedKeys)
    {
    }

    // Registers each name for `value`, in order; a name already present (under the map's case
    // rule) is dropped, so the earlier registration wins.
    void Add(E const& value, std::vector<std::string> const& names)
    {
        for (std::string const& name : names)
        {
            String const key(name);
            if (ContainsKey(key))
                continue;
            m_values.Reserve(m_values.Size() + 1); // the two lists stay parallel if growth fails
            m_keys.PushBack(key);
            m_values.PushBack(value);
        }
    }

    bool ContainsKey(String const& key) const { return indexOf(key) >= 0; }

    // Index of the equal name; a quoted key is also looked up without its quotes (repeatedly,
    // one pair at a time). −1 when absent.
    long indexOf(String const& key) const
    {
        long const index = m_keys.IndexOf(key, m_keyCase);
        if (index >= 0 || !m_acceptQuotedKeys || !key.IsQuoted())
            return index;
        String unquoted = key;
        while (unquoted.IsQuoted())
        {
            unquoted.RemoveFirstAndLastCharacter();
            long const found = m_keys.IndexOf(unquoted, m_keyCase);
            if (found >= 0)
                return found;
        }
        return -1;
    }

    // The value at an index that indexOf returned.
    E GetValueAtIndex(long index) const { return m_values[static_cast<unsigned long>(index)]; }

    // The owners' parsing shape: the value of `key`, or a zsp::Exception whose message is
    // `errorPrefix` followed by the key in double quotes, raised at `location`.
    E GetValueOrThrow(String const& key, String const& errorPrefix, SourceLineInfo const& location) const
    {
        long const index = indexOf(key);
        if (index < 0)
            throw Exception(errorPrefix + key.Quoted('"'), location);
        return GetValueAtIndex(index);
    }

    // The same, building nothing unless it throws (names are parsed on the audio thread too): the
    // location is the stem of `file` and `line`, as ZSP_HERE gives them.
    E GetValueOrThrow(String const& key, char const* errorPrefix, char const* file, unsigned long line) const
    {
        long const index = indexOf(key);
        if (index < 0)
            throw Exception(String(errorPrefix) + key.Quoted('"'), SourceLineInfo::FromSourceFile(file, line));
        return GetValueAtIndex(index);
    }

    // The same without throwing: false and GetValueOrThrow's text (`errorPrefix`, the key in
    // double quotes) written into `why` for a key not in the table; allocates nothing for a key
    // that is not itself quoted (names are refused on the audio thread too).
    bool Find(String const& key, std::string_view errorPrefix, E& value, BoundedText& why) const
    {
        long const index = indexOf(key);
        if (index < 0)
        {
            why << errorPrefix;
            why.Quoted(key.ToStringView());
            return false;
        }
        value = GetValueAtIndex(index);
        return true;
    }

    // The first name registered for `value`; the empty text when it was never registered.
    String GetPrimaryKey(E const& value) const
    {
        for (unsigned long i = 0; i < m_values.Size(); ++i)
            if (m_values[i] == value)
                return m_keys[i];
        return String();
    }

    // One primary name per distinct value, in order of first registration.
    StringArray GetUniqueListOfKeysAsStringArray(bool lowerCase) const
    {
        StringArray names;
        for (E const& value : m_values.Unique(false))
            names.PushBack(GetPrimaryKey(value));
        if (lowerCase)
            names.MakeLowerCase();
        return names;
    }

    // The list above joined by `separator`, leading and trailing spaces removed.
    String GetUniqueListOfKeys(String const& separator, bool lowerCase) const
    {
        return StringArray::Flatten(GetUniqueListOfKeysAsStringArray(lowerCase), separator);
    }

    unsigned long Size() const noexcept { return m_keys.Size(); }
    StringArray const& GetKeys() const noexcept { return m_keys; }
    Vector<E> const& GetValues() const noexcept { return m_values; }

private:
    Case m_keyCase;
    bool m_acceptQuotedKeys;
    StringArray m_keys;
    Vector<E> m_values; // parallel to m_keys
};

} // namespace zsp
