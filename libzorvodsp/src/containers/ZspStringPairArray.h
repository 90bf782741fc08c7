// An ordered list of key and value texts; keys are unique under keyCase (insensitive by default).
#pragma once

#include "containers/ZspStringArray.h"

namespace zsp
{

class StringPairArray
{
public:
    StringPairArray() = default;
    explicit StringPairArray(Case keyCase) : m_keyCase(keyCase) {}

    // Replaces the value of an equal key, or appends the pair.
    void Set(String const& key, String const& value);
    void AddArray(StringPairArray const& other);
    StringArray const& GetAllKeys() const noexcept { return m_keys; }
    StringArray const& GetAllValues() const noexcept { return m_values; }
    unsigned long Size() const noexcept { return m_keys.Size(); }
    bool IsEmpty() const noexcept { return m_keys.IsEmpty(); }
    void Clear();
    bool ContainsKey(String const& key) const noexcept { return m_keys.IndexOf(key, m_keyCase) >= 0; }
    // The value of the key, or defaultValue when there is none.
    String GetValue(String const& key, String const& defaultValue = String()) const;
    Case GetKeyCase() const noexcept { return m_keyCase; }

private:
    StringArray m_keys;
    StringArray m_values;
    Case m_keyCase = Case::Insensitive;
};

} // namespace zsp
