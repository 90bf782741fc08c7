/*
 * Stores each token once in an open-addressed table keyed by its hash and lets lists refer to
 * tokens by hash alone. Readers load the current table and probe it without a lock, while writers
 * take a mutex, look again, grow the table if needed and then publish the entry. Entries keep
 * their address through growth, because only pointers move to the larger table. The list functions
 * hash and pool a text before appending its hash, so a later lookup by that hash finds it.
 */
#include "common/ZspPooledHashedString.h"

#include <algorithm>

namespace zsp
{

namespace
{
// Room for the pre-interned vocabulary without growth; tables are kept at most half full.
constexpr unsigned int kInitialLog2Capacity = 10;
} // namespace

// ---- the pool ----

PooledHashedString::Table::Table(unsigned int log2)
    : log2Capacity(log2), slots(new std::atomic<HashedString const*>[1ul << log2])
{
    // Null marks a free slot and ends a probe, so every slot must be null before use. Relaxed
    // stores suffice because no other thread can see the table yet.
    for (unsigned long i = 0; i < Capacity(); ++i)
        slots[i].store(nullptr, std::memory_order_relaxed);
}

// Fibonacci hashing spreads the hash over the table whatever its low bits look like.
unsigned long PooledHashedString::Table::Home(unsigned long hash) const noexcept
{
    // The shift keeps the top log2Capacity bits of the product: with 10 it is a shift by 54,
    // giving an index from 0 to 1023.
    return (hash * 0x9E3779B97F4A7C15ul) >> (64 - log2Capacity);
}

PooledHashedString::PooledHashedString() noexcept : m_table(new Table(kInitialLog2Capacity)) {}

// No other thread may use the pool by now. The entries are deleted through the current table only:
// retired tables point to the same entries, so just their slot arrays are freed.
PooledHashedString::~PooledHashedString()
{
    Table* const table = m_table.load(std::memory_order_acquire);
    for (unsigned long i = 0; i < table->Capacity(); ++i)
        delete table->slots[i].load(std::memory_order_relaxed);
    delete table;
    for (Table* retired : m_retiredTables)
        delete retired;
}

PooledHashedString& PooledHashedString::GetGlobalPool() noexcept
{
    // A function-local static is initialised exactly once, even when two threads make the first
    // call together.
    static PooledHashedString pool;
    return pool;
}

HashedString const* PooledHashedString::Find(unsigned long hash) const noexcept
{
    // The acquire load pairs with the release store in insert, so a reader that gets a grown table
    // sees all slots filled before it was published.
    Table const* const table = m_table.load(std::memory_order_acquire);
    unsigned long const mask = table->Capacity() - 1;
    // Ends because the table is at most half full, so a null slot is always reached. The hash
    // alone decides a match; the texts are not compared.
    for (unsigned long i = table->Home(hash);; i = (i + 1) & mask)
    {
        HashedString const* const entry = table->slots[i].load(std::memory_order_acquire);
        if (entry == nullptr || entry->GetHash() == hash)
            return entry;
    }
}

HashedString const& PooledHashedString::Intern(std::string_view text) noexcept
{
    unsigned long const hash = HashedString::Hash(text);
    if (HashedString const* entry = Find(hash))
        return *entry;
    // The result is ignored on purpose: -1 means another thread pooled the hash in the meantime,
    // and the Find below returns that entry.
    insert(text, hash);
    return *Find(hash);
}

// Runs on a table not yet published or with the insert mutex held, so no other writer can take the
// free slot between the load and the store. The caller makes sure that there is one.
void PooledHashedString::Place(Table& table, HashedString const* entry) noexcept
{
    unsigned long const mask = table.Capacity() - 1;
    unsigned long i = table.Home(entry->GetHash());
    while (table.slots[i].load(std::memory_order_relaxed) != nullptr)
        i = (i + 1) & mask;
    // Release makes the entry's text and hash visible to a reader before its pointer.
    table.slots[i].store(entry, std::memory_order_release);
}

long PooledHashedString::insert(std::string_view text, unsigned long hash) noexcept
{
    std::lock_guard<std::mutex> const lock(m_insertMutex);
    // Callers look up without the lock first, so two threads can both miss the same hash; the
    // second one in must find it here or it would be stored twice.
    if (Find(hash) != nullptr)
        return -1;

    // Relaxed loads are enough: both values change only under this mutex.
    unsigned long const index = m_count.load(std::memory_order_relaxed);
    Table* table = m_table.load(std::memory_order_relaxed);
    // With 1024 slots the 512th token still fits (1024 > 1024 is false); the 513th doubles the
    // table first.
    if (2 * (index + 1) > table->Capacity())
    {
        // Readers may still be probing the old table: it is retired, not freed.
        Table* const grown = new Table(table->log2Capacity + 1);
        for (unsigned long i = 0; i < table->Capacity(); ++i)
            if (HashedString const* entry = table->slots[i].load(std::memory_order_relaxed))
                Place(*grown, entry);
        m_retiredTables.PushBack(table);
        m_table.store(grown, std::memory_order_release);
        table = grown;
    }
    Place(*table, new HashedString(text, hash));
    m_count.store(index + 1, std::memory_order_release);
    return static_cast<long>(index);
}

// ---- lists of pooled texts ----

void PooledHashedStringArray::PushBack(std::string_view text)
{
    unsigned long const hash = HashedString::Hash(text);
    PooledHashedString& pool = PooledHashedString::GetGlobalPool();
    if (pool.Find(hash) == nullptr)
        pool.insert(text, hash);
    m_hashes.PushBack(hash);
}

void PooledHashedStringArray::PushFront(PooledHashedStringArray const& other)
{
    if (other.IsEmpty())
        return;
    if (&other == this)
    {
        // The copy is a different object, so the nested call passes this check, and the source is
        // no longer the storage being inserted into.
        PooledHashedStringArray const copy(other);
        PushFront(copy);
        return;
    }
    m_hashes.InsertAtFront(other.m_hashes.Data(), other.m_hashes.Size());
}

String const& PooledHashedStringArray::operator[](unsigned long index) const noexcept
{
    // Every hash of a list was pooled before it was appended; the empty text guards the rest.
    HashedString const* const entry = PooledHashedString::GetGlobalPool().Find(m_hashes[index]);
    return entry != nullptr ? entry->GetText() : String::Empty();
}

String const& PooledHashedStringArray::GetLastElement() const noexcept
{
    if (m_hashes.IsEmpty())
        return String::Empty();
    return (*this)[m_hashes.Size() - 1];
}

PooledHashedStringArray PooledHashedStringArray::Split(std::string_view text, std::size_t start, char separator,
                                                       bool keepEmpty)
{
    // Traced for "/a//b/" from 1: "a" ends at 2, the empty segment at 3 is dropped, "b" ends at 5,
    // and position 6 is the end of the text, where substr gives the last, empty token.
    PooledHashedStringArray result;
    // One allocation for the whole list: at most one token per separator, and the last one.
    result.Reserve(static_cast<unsigned long>(std::count(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(),
                                                         separator)) + 1);
    std::size_t position = start;
    for (;;)
    {
        std::size_t const found = text.find(separator, position);
        if (found == std::string_view::npos)
        {
            result.PushBack(text.substr(position)); // the last segment, even when empty
            return result;
        }
        if (keepEmpty || found > position)
            result.PushBack(text.substr(position, found - position));
        position = found + 1;
    }
}

PooledHashedStringArray PooledHashedStringArray::TokeniseOsc(String const& address)
{
    // Split starts at 1, so the address needs at least one character for that position to lie
    // within the text.
    if (address.IsEmpty())
        return {};
    return Split(address.ToStringView(), 1, '/', false);
}

PooledHashedStringArray PooledHashedStringArray::SplitString(String const& text, char separator, bool keepEmpty)
{
    if (text.IsEmpty())
        return {};
    return Split(text.ToStringView(), 0, separator, keepEmpty);
}

} // namespace zsp
