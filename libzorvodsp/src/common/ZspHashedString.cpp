/*
 * Keeps a text and its hash in step: a member that changes one also updates the other, because
 * comparisons read only the hash.
 */
#include "common/ZspHashedString.h"

#include <functional>

namespace zsp
{

unsigned long HashedString::Hash(std::string_view text) noexcept
{
    return std::hash<std::string_view>{}(text);
}

HashedString::HashedString() noexcept : m_hash(Hash(std::string_view())) {}

HashedString::HashedString(String const& text) noexcept : m_text(text), m_hash(Hash(text.ToStringView())) {}

// The hash is stored unchecked; it must equal Hash(text), or equal texts would compare as
// different.
HashedString::HashedString(std::string_view text, unsigned long hash) noexcept : m_text(text), m_hash(hash) {}

HashedString& HashedString::operator=(String const& text) noexcept
{
    unsigned long const hash = Hash(text.ToStringView());
    if (hash != m_hash)
    {
        m_text = text;
        m_hash = hash;
    }
    return *this;
}

void HashedString::Prepend(String const& text) noexcept
{
    m_text.Prepend(text);
    m_hash = Hash(m_text.ToStringView());
}

} // namespace zsp
