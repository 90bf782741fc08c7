// The process-wide pool of OSC address tokens, and lists of pooled tokens held as hashes.
//
// Every distinct token is stored once; lists keep only 64-bit hashes, so copying and comparing
// them never touches a text. Texts are never removed: a reference to a pooled text stays valid
// until the library is unloaded.
//
// The pool is shared by the main thread and the audio thread. Looking up a pooled token takes
// no lock and allocates nothing: readers probe an open-addressed table whose slots are published
// with release stores, and a grown table replaces the old one with one atomic store (old tables
// stay alive until the pool dies, so a reader never sees freed memory). Inserting a new token is
// serialised by a mutex; it allocates the stored text, so on the audio thread it stays the rare
// case (start-up pre-interns the common tokens).
#pragma once

#include "common/ZspHashedString.h"
#include "common/ZspString.h"
#include "containers/ZspSmallVector.h"
#include "containers/ZspVector.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string_view>

namespace zsp
{

class PooledHashedString
{
public:
    PooledHashedString() noexcept;
    ~PooledHashedString(); // deletes every stored text
    PooledHashedString(PooledHashedString const&) = delete;
    PooledHashedString& operator=(PooledHashedString const&) = delete;

    // Stores `text` under `hash` (which must be HashedString::Hash(text)). −1 when the hash is
    // already pooled (nothing is stored); otherwise the token's insertion index (0 for the first
    // token). Cannot throw: an allocation failure here ends the process.
    long insert(std::string_view text, unsigned long hash) noexcept;

    // The stored text of `hash`, or null when it was never pooled. Lock-free, allocation-free.
    HashedString const* Find(unsigned long hash) const noexcept;
    // The pooled copy of the text, stored first when new: allocation-free and lock-free once the
    // text is pooled, so the audio thread finds the texts of the messages it has already seen.
    HashedString const& Intern(std::string_view text) noexcept;

    unsigned long Size() const noexcept { return m_count.load(std::memory_order_acquire); }

    // The one pool of the library, created on first call.
    static PooledHashedString& GetGlobalPool() noexcept;

private:
    // Open addressing with linear probing; a null slot ends a probe. Power-of-two capacity.
    struct Table
    {
        explicit Table(unsigned int log2Capacity);
        unsigned long Capacity() const noexcept { return 1ul << log2Capacity; }
        unsigned long Home(unsigned long hash) const noexcept;

        unsigned int log2Capacity;
        std::unique_ptr<std::atomic<HashedString const*>[]> slots;
    };

    static void Place(Table& table, HashedString const* entry) noexcept;

    std::atomic<Table*> m_table;
    std::atomic<unsigned long> m_count{0};
    std::mutex m_insertMutex;
    Vector<Table*> m_retiredTables; // guarded by m_insertMutex
};

class PooledHashedStringArray
{
public:
    PooledHashedStringArray() noexcept = default;

    // Hashes the text, pools it when it is new, appends the hash. Throws "out of memory" (named
    // after the caller) when the list cannot grow.
    void PushBack(std::string_view text);
    // Lists of up to this many elements keep them inside the object: copies never allocate.
    static constexpr unsigned long kInlineParts = 8;
    // Puts all of `other`'s elements in front, in `other`'s order.
    void PushFront(PooledHashedStringArray const& other);

    // The pooled text of an element (index below Size()).
    String const& operator[](unsigned long index) const noexcept;
    // The pooled text of the last element; the shared empty text for an empty list.
    String const& GetLastElement() const noexcept;

    // False when index is not below the size; the pool keeps the text either way.
    bool Remove(unsigned long index) noexcept { return m_hashes.Remove(index); }
    void RemoveFirst(unsigned long count) noexcept { m_hashes.RemoveFirst(count); }
    void Clear() noexcept { m_hashes.Clear(); }
    void Reserve(unsigned long count) { m_hashes.Reserve(count); }

    unsigned long Size() const noexcept { return m_hashes.Size(); }
    bool IsEmpty() const noexcept { return m_hashes.IsEmpty(); }
    unsigned long GetHash(unsigned long index) const noexcept { return m_hashes[index]; }
    SmallVector<unsigned long, kInlineParts> const& GetHashes() const noexcept { return m_hashes; }

    bool operator==(PooledHashedStringArray const& other) const noexcept { return m_hashes == other.m_hashes; }
    bool operator!=(PooledHashedStringArray const& other) const noexcept { return m_hashes != other.m_hashes; }

    // The tokens of an OSC address: the first character (the leading '/') is skipped, the rest is
    // cut at '/', empty tokens are dropped except the last one. "/a//b/" gives "a", "b", "".
    static PooledHashedStringArray TokeniseOsc(String const& address);
    // The segments of `text` cut at `separator`; without keepEmpty, empty segments are dropped
    // except the last one. An empty text gives an empty list.
    static PooledHashedStringArray SplitString(String const& text, char separator, bool keepEmpty);

private:
    static PooledHashedStringArray Split(std::string_view text, std::size_t start, char separator,
                                         bool keepEmpty);

    SmallVector<unsigned long, kInlineParts> m_hashes;
};

} // namespace zsp
