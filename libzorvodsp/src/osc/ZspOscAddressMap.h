// A cache of parsed addresses keyed by their text, so that handlers that test a message against
// literal address texts parse each text once per process.
//
// The process-wide map (GetGlobalSymbols) is shared by the main thread and the audio thread.
// Looking up a text that is already present takes no lock and allocates nothing: readers probe
// an open-addressed table whose slots are published with release stores, and a grown table
// replaces the old one with one atomic store (old tables stay alive until the map dies). Inserting
// a new text parses it outside any lock, then serialises the insertion with a mutex. Entries are
// never removed, so a returned reference stays valid for the life of the map.
#pragma once

#include "common/ZspString.h"
#include "containers/ZspStringArray.h"
#include "containers/ZspVector.h"
#include "osc/ZspOscAddress.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string_view>

namespace zsp
{

class OscAddressMap
{
public:
    OscAddressMap();
    ~OscAddressMap();
    OscAddressMap(OscAddressMap const&) = delete;
    OscAddressMap& operator=(OscAddressMap const&) = delete;

    // The address stored for the text; when absent the text is parsed and inserted under the
    // text itself (trailing '/' included). A format error propagates and inserts nothing.
    OscAddress const& operator[](String const& text);
    OscAddress const& operator[](char const* text);
    // The same insertion without a result; nothing happens when the text is present.
    void Insert(String const& text);

    // The stored address, or null when the text was never inserted. Lock-free, allocation-free.
    OscAddress const* Find(std::string_view text) const noexcept;

    unsigned long Size() const noexcept { return m_count.load(std::memory_order_acquire); }
    // Every key text, in the map's own slot order (not sorted).
    StringArray GetKeys() const;

    // The one process-wide map, created empty on first use.
    static OscAddressMap& GetGlobalSymbols();

private:
    struct Entry
    {
        Entry(std::string_view text, unsigned long hash, OscAddress&& address);
        String key;
        unsigned long hash;
        OscAddress address;
    };

    // Open addressing with linear probing; a null slot ends a probe. Power-of-two capacity.
    struct Table
    {
        explicit Table(unsigned int log2Capacity);
        unsigned long Capacity() const noexcept { return 1ul << log2Capacity; }
        unsigned long Home(unsigned long hash) const noexcept;

        unsigned int log2Capacity;
        std::unique_ptr<std::atomic<Entry const*>[]> slots;
    };

    OscAddress const& lookUpOrInsert(std::string_view text);
    Entry const* find(std::string_view text, unsigned long hash) const noexcept;
    static void Place(Table& table, Entry const* entry) noexcept;

    std::atomic<Table*> m_table;
    std::atomic<unsigned long> m_count{0};
    mutable std::mutex m_insertMutex;
    Vector<Table*> m_retiredTables; // guarded by m_insertMutex
};

} // namespace zsp
