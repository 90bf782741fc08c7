// Name-value tables: the file's list of tables and their text-keyed pairs.
#include "sdif/libsdif/sdif.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Killer for the list of tables: killing the list has to release the tables, each with its own
// pairs.
void KillNameValueTableData(void* p)
{
    SdifKillNameValueTable(static_cast<SdifNameValueTableS*>(p));
}
void KillNameValueData(void* p)
{
    SdifKillNameValue(static_cast<SdifNameValueS*>(p));
}
} // namespace

SDIF_EXTERN_C_BEGIN

SdifNameValuesLS* SdifCreateNameValuesL(std::uint32_t hashSize)
{
    auto* const list = static_cast<SdifNameValuesLS*>(std::malloc(sizeof(SdifNameValuesLS)));
    // A failed first allocation leaves tables null as well, so the test below catches both cases
    // and free accepts the null.
    sdif::SdifListS* const tables = list != nullptr ? SdifCreateList(KillNameValueTableData) : nullptr;
    if (tables == nullptr)
    {
        std::free(list);
        sdif::SdifDirectReport(sdif::eAllocFail, "NameValues List allocation", SDIF_HERE("SdifNameValue"));
        return nullptr;
    }
    *list = SdifNameValuesLS{tables, nullptr, hashSize};
    // No table is current yet: CurrNVT stays null until SdifFAddNewNameValueTable succeeds. The
    // hash size is kept for the tables created later.
    return list;
}

void SdifKillNameValuesL(SdifNameValuesLS* list)
{
    if (list == nullptr)
    {
        sdif::SdifDirectReport(sdif::eFreeNull, "NameValues List free", SDIF_HERE("SdifNameValue"));
        return;
    }
    // CurrNVT needs no free of its own, since it points at a table that the list owns.
    SdifKillList(list->NVTList);
    std::free(list);
}

// Creates an empty table whose pairs are hashed by text and released through KillNameValueData.
// The caller owns the result until a list takes it.
SdifNameValueTableS* SdifCreateNameValueTable(std::uint32_t streamID, std::uint32_t hashSize, std::uint32_t numTable)
{
    auto* const table = static_cast<SdifNameValueTableS*>(std::malloc(sizeof(SdifNameValueTableS)));
    SdifHashTableS* const pairs =
        table != nullptr ? SdifCreateHashTable(hashSize, sdif::eHashChar, KillNameValueData) : nullptr;
    if (pairs == nullptr)
    {
        std::free(table);
        sdif::SdifDirectReport(sdif::eAllocFail, "NameValueTable allocation", SDIF_HERE("SdifNameValue"));
        return nullptr;
    }
    *table = SdifNameValueTableS{pairs, numTable, streamID};
    return table;
}

void SdifKillNameValueTable(SdifNameValueTableS* table)
{
    if (table == nullptr)
    {
        sdif::SdifDirectReport(sdif::eFreeNull, "NameValueTable free", SDIF_HERE("SdifNameValue"));
        return;
    }
    // The hash table goes first, while its pointer can still be read from the record.
    SdifKillHashTable(table->NVHT);
    std::free(table);
}

// Copies both strings, so the caller keeps its own. Neither may be null, because strlen reads
// them.
SdifNameValueS* SdifCreateNameValue(char const* name, char const* value)
{
    auto* const pair = static_cast<SdifNameValueS*>(std::malloc(sizeof(SdifNameValueS)));
    if (pair == nullptr)
    {
        sdif::SdifDirectReport(sdif::eAllocFail, "NameValue allocation", SDIF_HERE("SdifNameValue"));
        return nullptr;
    }
    pair->Name = SdifCreateStrNCpy(name, std::strlen(name) + 1);
    pair->Value = SdifCreateStrNCpy(value, std::strlen(value) + 1);
    // Both copies are tried before the test, so either may be null here; free ignores a null, and
    // one branch cleans up every combination.
    if (pair->Name == nullptr || pair->Value == nullptr)
    {
        std::free(pair->Name);
        std::free(pair->Value);
        std::free(pair);
        return nullptr;
    }
    return pair;
}

void SdifKillNameValue(SdifNameValueS* pair)
{
    if (pair == nullptr)
    {
        sdif::SdifDirectReport(sdif::eFreeNull, "NameValue free", SDIF_HERE("SdifNameValue"));
        return;
    }
    std::free(pair->Name);
    std::free(pair->Value);
    std::free(pair);
}

// Returns the stored pair, not a copy, so the caller must not free it. The key length includes the
// NUL: "Name" is searched as 5 bytes, and an insertion has to use the same length to be found.
SdifNameValueS* SdifNameValueTableGetNV(SdifNameValueTableS* table, char const* name)
{
    return static_cast<SdifNameValueS*>(sdif::SdifHashTableSearch(table->NVHT, name, std::strlen(name) + 1));
}

SDIF_EXTERN_C_END

namespace sdif
{

// Appends a table numbered after those already read and makes it the current one.
SdifNameValueTableS* SdifFAddNewNameValueTable(SdifFileS* file)
{
    SdifNameValuesLS* const values = file->NameValues;
    SdifNameValueTableS* const table =
        SdifCreateNameValueTable(0xFFFFFFFDu, values->HashSize, values->NVTList->NbData + 1);
    if (table == nullptr)
        return nullptr;
    if (SdifListPutTail(values->NVTList, table) == nullptr)
    {
        // The list did not take the table, so it is released here and CurrNVT keeps pointing at
        // the previous one.
        SdifKillNameValueTable(table);
        return nullptr;
    }
    values->CurrNVT = table;
    return table;
}

} // namespace sdif
