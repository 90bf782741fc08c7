// Chained hash tables with text or unsigned 32-bit integer keys.
#include "sdif/libsdif/sdif.h"

#include <cstdlib>
#include <cstring>

namespace sdif
{

// Reads the key as a base-256 number and reduces it at each step: "ab" in 100 buckets gives 97,
// then (97 * 256 + 98) % 100 = 30. hashSize must not be 0.
std::uint32_t SdifHashChar(char const* key, std::size_t length, std::uint32_t hashSize)
{
    std::uint32_t h = 0;
    for (std::size_t i = 0; i < length; ++i)
    {
        // Bytes from 0x80 up are sign-extended explicitly, so the bucket does not depend on
        // whether plain char is signed on the platform.
        std::uint32_t const b = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(key[i])));
        h = (h * 256u + b) % hashSize;
    }
    return h;
}

// A missing table, an empty one and an unknown index type all give the same null as a key that is
// not found. The caller gets the stored pointer itself, not a copy.
void* SdifHashTableSearch(SdifHashTableS* table, void const* key, std::size_t keyLength)
{
    if (table == nullptr || table->HashSize == 0)
        return nullptr;
    if (table->IndexType == eHashInt4)
    {
        // Integer keys are taken as exactly 4 bytes and keyLength is ignored. Copying them out
        // means the key need not be aligned.
        std::uint32_t k;
        std::memcpy(&k, key, sizeof k);
        for (SdifHashNodeS* n = table->Table[k % table->HashSize]; n != nullptr; n = n->Next)
            if (n->IntKey == k)
                return n->Data;
        return nullptr;
    }
    if (table->IndexType == eHashChar)
    {
        char const* const k = static_cast<char const*>(key);
        for (SdifHashNodeS* n = table->Table[SdifHashChar(k, keyLength, table->HashSize)]; n != nullptr; n = n->Next)
            if (n->KeyLength >= keyLength && std::memcmp(n->CharKey, k, keyLength) == 0)
                return n->Data;
    }
    return nullptr;
}

} // namespace sdif

SDIF_EXTERN_C_BEGIN

SdifHashTableS* SdifCreateHashTable(std::uint32_t size, int indexType, sdif::SdifKillerT killer)
{
    // Both allocations are attempted before either is checked, so one branch can release whichever
    // succeeded. A size of 0 leaves the buckets null and is reported as an allocation failure too.
    auto* const table = static_cast<SdifHashTableS*>(std::malloc(sizeof(SdifHashTableS)));
    auto* const buckets = size != 0 ? static_cast<SdifHashNodeS**>(std::calloc(size, sizeof(SdifHashNodeS*))) : nullptr;
    if (table == nullptr || buckets == nullptr)
    {
        std::free(table);
        std::free(buckets);
        sdif::SdifDirectReport(sdif::eAllocFail, "HashTable allocation", SDIF_HERE("SdifHash"));
        return nullptr;
    }
    *table = SdifHashTableS{buckets, size, indexType, killer, 0};
    return table;
}

SdifHashTableS* SdifHashTablePutChar(SdifHashTableS* table, char const* key, std::uint32_t keyLength, void* data)
{
    std::uint32_t const bucket = sdif::SdifHashChar(key, keyLength, table->HashSize);
    // An existing entry with data wins: the new data is not stored and the caller still owns it.
    // The table is returned in this case as well as after an insertion, so only NbOfData shows the
    // difference.
    for (SdifHashNodeS* n = table->Table[bucket]; n != nullptr; n = n->Next)
        if (n->KeyLength >= keyLength && std::memcmp(n->CharKey, key, keyLength) == 0 && n->Data != nullptr)
            return table;
    auto* const node = static_cast<SdifHashNodeS*>(std::malloc(sizeof(SdifHashNodeS)));
    // At least one byte is allocated so that an empty key still has a copy. The zero fill covers
    // the rest when the key holds a NUL before keyLength.
    auto* const copy = static_cast<char*>(std::calloc(keyLength != 0 ? keyLength : 1, 1));
    if (node == nullptr || copy == nullptr)
    {
        std::free(node);
        std::free(copy);
        return table;
    }
    for (std::uint32_t i = 0; i < keyLength && key[i] != '\0'; ++i)
        copy[i] = key[i];
    *node = SdifHashNodeS{table->Table[bucket], copy, keyLength != 0 ? keyLength : 1, 0, data};
    // New text entries go to the front of their chain, unlike integer entries, which are kept
    // sorted.
    table->Table[bucket] = node;
    ++table->NbOfData;
    return table;
}

SdifHashTableS* SdifHashTablePut(SdifHashTableS* table, void const* key, std::uint32_t keyLength, void* data)
{
    if (table->IndexType == sdif::eHashChar)
        return SdifHashTablePutChar(table, static_cast<char const*>(key), keyLength, data);
    if (table->IndexType != sdif::eHashInt4)
        return nullptr;
    std::uint32_t k;
    std::memcpy(&k, key, sizeof k);
    // Working on the link and not on the node lets the insertion below treat the bucket head and
    // the middle of a chain alike. With keys 3 and 13 in a table of 10 buckets, 8 stays out of the
    // chain and 23 goes after 13.
    SdifHashNodeS** link = &table->Table[k % table->HashSize];
    for (SdifHashNodeS* n = *link; n != nullptr; n = n->Next)
        if (n->IntKey == k && n->Data != nullptr)
            return table;
    // Keep the chain in ascending key order, after entries of an equal key.
    while (*link != nullptr && (*link)->IntKey <= k)
        link = &(*link)->Next;
    auto* const node = static_cast<SdifHashNodeS*>(std::malloc(sizeof(SdifHashNodeS)));
    if (node == nullptr)
        return table;
    *node = SdifHashNodeS{*link, nullptr, 0, k, data};
    *link = node;
    ++table->NbOfData;
    return table;
}

void SdifKillHashTable(SdifHashTableS* table)
{
    if (table == nullptr)
    {
        sdif::SdifDirectReport(sdif::eFreeNull, "HashTable free", SDIF_HERE("SdifHash"));
        return;
    }
    for (std::uint32_t b = 0; b < table->HashSize; ++b)
    {
        SdifHashNodeS* n = table->Table[b];
        while (n != nullptr)
        {
            // The successor must be saved before the node is freed. CharKey is null for integer
            // keys, which free accepts, while the killer is called for every node, whatever its
            // data pointer is.
            SdifHashNodeS* const next = n->Next;
            std::free(n->CharKey);
            if (table->Killer != nullptr)
                table->Killer(n->Data);
            std::free(n);
            n = next;
        }
    }
    std::free(table->Table);
    std::free(table);
}

SDIF_EXTERN_C_END
