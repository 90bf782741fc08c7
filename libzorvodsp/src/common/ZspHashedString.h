// A text paired with its 64-bit hash, so that equal texts compare by one integer comparison.
// Hashes stay inside the process: they are never written to files or sent to peers.
#pragma once

#include "common/ZspString.h"

#include <string_view>

namespace zsp
{

class PooledHashedString;

class HashedString
{
public:
    // The empty text and its hash.
    HashedString() noexcept;
    explicit HashedString(String const& text) noexcept;
    HashedString(HashedString const&) noexcept = default;
    HashedString(HashedString&&) noexcept = default;
    HashedString& operator=(HashedString const&) noexcept = default;
    HashedString& operator=(HashedString&&) noexcept = default;
    ~HashedString() = default;

    // A text whose hash equals the stored one is taken to be the same text: nothing changes.
    HashedString& operator=(String const& text) noexcept;
    // Inserts the text in front and rehashes.
    void Prepend(String const& text) noexcept;

    String const& GetText() const noexcept { return m_text; }
    unsigned long GetHash() const noexcept { return m_hash; }

    // Equal hashes are taken as equal texts.
    bool operator==(HashedString const& other) const noexcept { return m_hash == other.m_hash; }
    bool operator!=(HashedString const& other) const noexcept { return m_hash != other.m_hash; }

    // The one hash function of texts, pooled or not: the standard 64-bit hash of the bytes.
    static unsigned long Hash(std::string_view text) noexcept;

private:
    friend class PooledHashedString;
    // For the pool, which has already computed the text's hash.
    HashedString(std::string_view text, unsigned long hash) noexcept;

    String m_text;
    unsigned long m_hash;
};

} // namespace zsp
