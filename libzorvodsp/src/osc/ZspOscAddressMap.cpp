/*
 * Maps address texts to parsed addresses through a hash table of pointers to heap entries. A
 * lookup hashes the text and probes the current table; only a miss leads to parsing, the mutex and
 * possibly a larger table. Growth copies the pointers and not the entries, so addresses handed out
 * earlier stay where they are.
 */
#include "osc/ZspOscAddressMap.h"

#include "common/ZspHashedString.h"


namespace zsp
{

namespace
{
// Room for the pre-interned vocabulary without growth; tables are kept at most half full.
constexpr unsigned int kInitialMapLog2Capacity = 11;
} // namespace

OscAddressMap::Entry::Entry(std::string_view text, unsigned long hash_, OscAddress&& address_)
    : key(text), hash(hash_), address(std::move(address_))
{
}

OscAddressMap::Table::Table(unsigned int log2) : log2Capacity(log2), slots(new std::atomic<Entry const*>[1ul << log2])
{
    // A null slot ends a probe, so each slot must be null before use. Relaxed stores suffice
    // because no other thread sees the table until it is published.
    for (unsigned long i = 0; i < Capacity(); ++i)
        slots[i].store(nullptr, std::memory_order_relaxed);
}

// Fibonacci hashing spreads the hash over the table whatever its low bits look like.
unsigned long OscAddressMap::Table::Home(unsigned long hash) const noexcept
{
    // Keeps the top log2Capacity bits of the product: with 11 the shift is 53, giving an index
    // from 0 to 2047.
    return (hash * 0x9E3779B97F4A7C15ul) >> (64 - log2Capacity);
}

OscAddressMap::OscAddressMap() : m_table(new Table(kInitialMapLog2Capacity)) {}

OscAddressMap::~OscAddressMap()
{
    // The current table points to every entry, and retired tables hold copies of those pointers,
    // so entries are deleted through this table alone.
    Table* const table = m_table.load(std::memory_order_acquire);
    for (unsigned long i = 0; i < table->Capacity(); ++i)
        delete table->slots[i].load(std::memory_order_relaxed);
    delete table;
    for (Table* retired : m_retiredTables)
        delete retired;
}

OscAddressMap& OscAddressMap::GetGlobalSymbols()
{
    static OscAddressMap map;
    return map;
}

OscAddressMap::Entry const* OscAddressMap::find(std::string_view text, unsigned long hash) const noexcept
{
    Table const* const table = m_table.load(std::memory_order_acquire);
    unsigned long const mask = table->Capacity() - 1;
    // Terminates because the table is at most half full, so a null slot is always reached.
    for (unsigned long i = table->Home(hash);; i = (i + 1) & mask)
    {
        Entry const* const entry = table->slots[i].load(std::memory_order_acquire);
        if (entry == nullptr)
            return nullptr;
        // The hash is a cheap filter; the text comparison decides, so colliding texts keep
        // separate entries.
        if (entry->hash == hash && entry->key.ToStringView() == text)
            return entry;
    }
}

OscAddress const* OscAddressMap::Find(std::string_view text) const noexcept
{
    Entry const* const entry = find(text, HashedString::Hash(text));
    return entry != nullptr ? &entry->address : nullptr;
}

// Does not check for duplicates or free space; the caller ensures both and is the only writer.
void OscAddressMap::Place(Table& table, Entry const* entry) noexcept
{
    unsigned long const mask = table.Capacity() - 1;
    unsigned long i = table.Home(entry->hash);
    while (table.slots[i].load(std::memory_order_relaxed) != nullptr)
        i = (i + 1) & mask;
    // Pairs with the acquire load in find, so a reader that sees the pointer also sees the
    // finished entry.
    table.slots[i].store(entry, std::memory_order_release);
}

OscAddress const& OscAddressMap::lookUpOrInsert(std::string_view text)
{
    unsigned long const hash = HashedString::Hash(text);
    if (Entry const* entry = find(text, hash))
        return entry->address;

    // Parsing may throw and takes time: it runs before the lock, and a text that another thread
    // inserted meanwhile is simply not inserted again.
    OscAddress parsed{String(text)};

    std::lock_guard<std::mutex> const lock(m_insertMutex);
    if (Entry const* entry = find(text, hash))
        return entry->address;

    unsigned long const count = m_count.load(std::memory_order_relaxed);
    Table* table = m_table.load(std::memory_order_relaxed);
    // At capacity 2048 the 1024th entry still fits (2 * 1024 is not above 2048); the 1025th first
    // doubles the table to 4096.
    if (2 * (count + 1) > table->Capacity())
    {
        auto grown = std::make_unique<Table>(table->log2Capacity + 1);
        for (unsigned long i = 0; i < table->Capacity(); ++i)
            if (Entry const* entry = table->slots[i].load(std::memory_order_relaxed))
                Place(*grown, entry);
        // Readers may still be probing the old table: it is retired, not freed.
        m_retiredTables.PushBack(table);
        table = grown.release();
        m_table.store(table, std::memory_order_release);
    }
    // Built before any slot changes, so a failed allocation here leaves no partial entry.
    auto entry = std::make_unique<Entry>(text, hash, std::move(parsed));
    Entry const* const stored = entry.release();
    Place(*table, stored);
    m_count.store(count + 1, std::memory_order_release);
    return stored->address;
}

OscAddress const& OscAddressMap::operator[](String const& text) { return lookUpOrInsert(text.ToStringView()); }

OscAddress const& OscAddressMap::operator[](char const* text) { return lookUpOrInsert(std::string_view(text)); }

void OscAddressMap::Insert(String const& text) { lookUpOrInsert(text.ToStringView()); }

StringArray OscAddressMap::GetKeys() const
{
    // Holds off insertions, so neither the table nor its slots change during the walk and relaxed
    // loads are enough.
    std::lock_guard<std::mutex> const lock(m_insertMutex);
    Table const* const table = m_table.load(std::memory_order_relaxed);
    StringArray keys;
    for (unsigned long i = 0; i < table->Capacity(); ++i)
        if (Entry const* entry = table->slots[i].load(std::memory_order_relaxed))
            keys.PushBack(entry->key);
    return keys;
}

} // namespace zsp
