// Hash tables, lists and their node pool, name-value tables, the row buffer and type records.
#include "sdif/testing/SdifTestSupport_test.h"

#include <cstring>
#include <thread>

using zsp::testing::SdifTest;

namespace
{

// Drives the containers directly and inspects their fields as well as their return values. Owned
// is a small heap payload that tables and lists release through a kill callback, so a test can
// hand over ownership and then kill only the container. Reports are checked through the output
// object of the fixture.
struct Owned
{
    int value;
};

// Containers hold void pointers, so the cast back is needed for delete to match the new in the
// tests.
void KillOwned(void* p)
{
    delete static_cast<Owned*>(p);
}

// Walks the buckets instead of hashing the key, which shows where a put really stored it. Works
// for text keys only; all ones means that no bucket holds the key.
std::uint32_t BucketOf(SdifHashTableS* table, char const* key)
{
    for (std::uint32_t b = 0; b < table->HashSize; ++b)
        for (SdifHashNodeS* n = table->Table[b]; n != nullptr; n = n->Next)
            if (std::strcmp(n->CharKey, key) == 0)
                return b;
    return 0xFFFFFFFFu;
}

} // namespace

TEST_F(SdifTest, TextKeysHashWithTheirTerminatorAndKeepTheFirstValue)
{
    SdifHashTableS* const table = SdifCreateHashTable(31, sdif::eHashChar, KillOwned);
    auto* const first = new Owned{1};
    auto* const second = new Owned{2};
    // Key lengths count the terminator: 3 for "ab", 10 for "TableName".
    SdifHashTablePut(table, "ab", 3, first);
    SdifHashTablePut(table, "TableName", 10, new Owned{3});
    SdifHashTablePut(table, "ab", 3, second);
    // Fixed bucket numbers for 31 buckets catch a changed hash function even if look-ups still
    // agree with it.
    EXPECT_EQ(BucketOf(table, "ab"), 17u);
    EXPECT_EQ(BucketOf(table, "TableName"), 18u);
    // Three puts leave two entries, because the second "ab" is refused.
    EXPECT_EQ(table->NbOfData, 2u);
    EXPECT_EQ(sdif::SdifHashTableSearch(table, "ab", 3), first);
    EXPECT_EQ(sdif::SdifHashTableSearch(table, "a", 2), nullptr); // a prefix is another key
    EXPECT_EQ(sdif::SdifHashChar("", 0, 31), 0u);
    delete second; // a refused put neither stores nor frees
    SdifKillHashTable(table);
}

TEST_F(SdifTest, IntegerChainsStayInAscendingKeyOrder)
{
    SdifHashTableS* const table = SdifCreateHashTable(13, sdif::eHashInt4, KillOwned);
    // With 13 buckets, 14, 27 and 40 all leave remainder 1 and share one chain. They go in out of
    // order, so the ascending chain must come from the insertion.
    for (std::uint32_t key : {40u, 14u, 27u})
        SdifHashTablePut(table, &key, 4, new Owned{int(key)});
    std::vector<std::uint32_t> chain;
    for (SdifHashNodeS* n = table->Table[1]; n != nullptr; n = n->Next)
        chain.push_back(n->IntKey);
    EXPECT_EQ(chain, (std::vector<std::uint32_t>{14, 27, 40}));
    // Key 1 belongs to the same bucket but is smaller than its first key, so the search has to
    // miss in a chain that is not empty.
    std::uint32_t const missing = 1;
    EXPECT_EQ(sdif::SdifHashTableSearch(table, &missing, 4), nullptr);
    SdifKillHashTable(table);
}

TEST_F(SdifTest, NameValueLookUpNeedsTheWholeName)
{
    SdifNameValueTableS* const table = SdifCreateNameValueTable(0xFFFFFFFDu, 31, 1);
    SdifNameValueS* const pair = SdifCreateNameValue("SamplingRate", "44100");
    // 13 is the 12 characters of the name plus the terminator.
    SdifHashTablePutChar(table->NVHT, pair->Name, 13, pair);
    EXPECT_EQ(SdifNameValueTableGetNV(table, "SamplingRate"), pair);
    // A shorter and a longer name both miss, so neither side may be compared as a prefix.
    EXPECT_EQ(SdifNameValueTableGetNV(table, "Sampling"), nullptr);
    EXPECT_EQ(SdifNameValueTableGetNV(table, "SamplingRateX"), nullptr);
    SdifKillNameValueTable(table);
}

TEST_F(SdifTest, NodePoolHandsOut1023NodesPerBlockAndReusesReleasedOnes)
{
    // The pool is a local object with 1024 nodes to a block. Node 0 of each block is kept for the
    // link to the previous block, which leaves 1023 to hand out.
    sdif::SdifNodePoolS pool{nullptr, 1024, 0, 0, nullptr};
    std::vector<SdifListNodeS*> nodes;
    for (int i = 0; i < 1023; ++i)
        nodes.push_back(sdif::SdifNodePoolTake(&pool));
    EXPECT_EQ(pool.NbBlocks, 1u);
    // Hence the first node handed out is at index 1 and the last at 1023.
    EXPECT_EQ(nodes.front(), pool.NodeBlocks + 1);
    EXPECT_EQ(nodes.back(), pool.NodeBlocks + 1023);
    SdifListNodeS* const released = nodes[10];
    // A released node is handed out again before a new block is allocated, so the block count
    // stays at 1.
    sdif::SdifNodePoolGive(&pool, released);
    EXPECT_EQ(sdif::SdifNodePoolTake(&pool), released);
    EXPECT_EQ(pool.NbBlocks, 1u);
    // All 1023 nodes are out again, so this take needs a second block, and NodeBlocks then points
    // to the newest one.
    SdifListNodeS* const node1024 = sdif::SdifNodePoolTake(&pool);
    EXPECT_EQ(pool.NbBlocks, 2u);
    EXPECT_EQ(node1024, pool.NodeBlocks + 1);
    // The count concerns the newest block only: its link node plus the one just taken.
    EXPECT_EQ(pool.NbNodesUsed, 2u);
    // Release the blocks (node 0 of each links to the previous one).
    for (SdifListNodeS* block = pool.NodeBlocks; block != nullptr;)
    {
        // The link lies inside the block, so it must be read before the block is freed.
        SdifListNodeS* const previous = block[0].Next;
        std::free(block);
        block = previous;
    }
}

TEST_F(SdifTest, ListsOutliveTheThreadThatBuiltThem)
{
    sdif::SdifListS* list = nullptr;
    std::thread builder([&] {
        list = SdifCreateList(KillOwned);
        for (int i = 0; i < 3000; ++i)
            sdif::SdifListPutTail(list, new Owned{i});
    });
    // The join makes the finished list visible to this thread before the walk below.
    builder.join();
    // Under a per-thread pool the nodes were freed with the builder thread: this walk would read
    // freed memory.
    int expected = 0;
    for (SdifListNodeS* n = list->Head; n != nullptr; n = n->Next)
        EXPECT_EQ(static_cast<Owned*>(n->Data)->value, expected++);
    EXPECT_EQ(expected, 3000);
    SdifKillList(list);
}

TEST_F(SdifTest, ListCursorWalksAndReportsTheTail)
{
    // There is no kill callback because the entries are local integers that the list must not
    // free.
    sdif::SdifListS* const list = SdifCreateList(nullptr);
    // An empty list gives null without a report, unlike a step past the tail.
    EXPECT_EQ(SdifListGetNext(list), nullptr);
    EXPECT_EQ(output.Text(), "");
    int a = 1, b = 2;
    sdif::SdifListPutTail(list, &a);
    sdif::SdifListPutTail(list, &b);
    EXPECT_EQ(SdifListGetNext(list), &a);
    EXPECT_EQ(SdifListGetNext(list), &b);
    // The cursor already stands on the tail, so this call returns null and reports an error.
    EXPECT_EQ(SdifListGetNext(list), nullptr);
    EXPECT_NE(output.Text().find("Fatal Error 23:\n  SdifFile: (no sdiffile)--> Attempt to access to a non-existing square "
                                 "in an array : 'ListGetNext error, current node is the tail'\n"),
              std::string::npos);
    // Removing the head leaves b as the new head and as the only entry.
    SdifKillListHead(list);
    EXPECT_EQ(list->Head->Data, &b);
    EXPECT_EQ(list->NbData, 1u);
    SdifKillList(list);
}

TEST_F(SdifTest, RowValuesConvertByDataType)
{
    struct Case
    {
        std::uint32_t type;
        std::vector<unsigned char> bytes; // native order, as the row reader leaves them
        double expected;
    };
    float const f = 1.5f;
    double const d = -2.25;
    std::int16_t const i2 = -300;
    std::uint16_t const u2 = 65535;
    std::int32_t const i4 = -70000;
    std::uint32_t const u4 = 0xFFFFFFFFu;
    // Copies the object bytes as they lie in memory, so the cases need no byte swapping on any
    // platform.
    auto bytesOf = [](auto const& v) {
        std::vector<unsigned char> out(sizeof v);
        std::memcpy(out.data(), &v, sizeof v);
        return out;
    };
    // The byte 0xFF gives -1 as eInt1 and eText but 255 as eUInt1, which pins the signedness of
    // each type. Every expected value is exact in a double, so plain equality is enough.
    std::vector<Case> const cases = {
        {sdif::eFloat4, bytesOf(f), 1.5},      {sdif::eFloat8, bytesOf(d), -2.25},   {sdif::eInt1, {0xFF}, -1.0},
        {sdif::eText, {0xFF}, -1.0},           {sdif::eUInt1, {0xFF}, 255.0},        {sdif::eInt2, bytesOf(i2), -300.0},
        {sdif::eUInt2, bytesOf(u2), 65535.0},  {sdif::eInt4, bytesOf(i4), -70000.0}, {sdif::eUInt4, bytesOf(u4), 4294967295.0},
    };
    for (Case const& c : cases)
    {
        SdifOneRowS* const row = SdifCreateOneRow(c.type, 1);
        ASSERT_NE(row, nullptr);
        // No reader runs here, so the test sets the column count itself. Columns are numbered from
        // 1.
        row->NbData = 1;
        std::memcpy(row->Data, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(SdifOneRowGetValue(row, 1), c.expected) << std::hex << c.type;
        SdifKillOneRow(row);
    }
    SdifOneRowS* const row = SdifCreateOneRow(sdif::eFloat4, 1);
    // With two columns, 0 and 3 are the nearest invalid numbers on either side. The value returned
    // for them is also the largest eUInt4 value, so only the report tells an error from data.
    row->NbData = 2;
    EXPECT_EQ(SdifOneRowGetValue(row, 0), 4294967295.0);
    EXPECT_EQ(SdifOneRowGetValue(row, 3), 4294967295.0);
    EXPECT_NE(output.Text().find("--> Attempt to access to a non-existing square in an array : 'OneRow Get Value Col : 0 '"),
              std::string::npos);
    SdifKillOneRow(row);
}

TEST_F(SdifTest, RowBufferCreationRefusesUnhandledTypesAndNoGranule)
{
    EXPECT_EQ(SdifCreateOneRow(sdif::eInt8, 1), nullptr);
    std::string const text = output.Text();
    EXPECT_NE(text.find("*Sdif* standard datatypes Int8, UInt8 not yet handled\n"), std::string::npos);
    EXPECT_NE(text.find("Fatal Error 28:\n  SdifFile: (no sdiffile)--> Type of data Not in DataTypeUnion  : 'Data of a "
                        "OneRow : 0x108'\n"),
              std::string::npos);
    // Zero granules are refused with a report as well, not rounded up to one.
    EXPECT_EQ(SdifCreateOneRow(sdif::eFloat4, 0), nullptr);
    EXPECT_NE(output.Text().find("'NbGranuleAlloc of OneRow <= 0. You must protect it at upper level.'"), std::string::npos);
}

TEST_F(SdifTest, SignatureTabGrowsOnlyWhenAsked)
{
    SdifSignatureTabS* const tab = SdifCreateSignatureTab(16);
    // A marker in slot 3 shows that the contents survive the growth from 16 to 40 slots.
    tab->Tab[3] = 7;
    SdifSignature* const before = tab->Tab;
    // 8 is below the capacity, so the table and its element block must stay as they are.
    EXPECT_EQ(SdifReAllocSignatureTab(tab, 8), tab);
    EXPECT_EQ(tab->Tab, before);
    EXPECT_EQ(tab->NbSignMax, 16u);
    EXPECT_EQ(SdifReAllocSignatureTab(tab, 40), tab);
    EXPECT_EQ(tab->NbSignMax, 40u);
    EXPECT_EQ(tab->Tab[3], 7u);
    SdifKillSignatureTab(tab);
}

TEST_F(SdifTest, PredefinedColumnsWinOverTheFilesOwn)
{
    ASSERT_NE(gSdifPredefinedTypes, nullptr);
    SdifSignature const fq0 = sdif::MakeSignature("1FQ0");
    auto* const predefined =
        static_cast<SdifMatrixTypeS*>(sdif::SdifHashTableSearch(gSdifPredefinedTypes->MatrixTypesTable, &fq0, 4));
    ASSERT_NE(predefined, nullptr);
    // The new type is built on the predefined one, whose four columns count at once in
    // NbColumnDef.
    SdifMatrixTypeS* const type = SdifCreateMatrixType(fq0, predefined);
    EXPECT_EQ(type->NbColumnDef, 4u);
    // A column of the same name is refused; another one is numbered after the predefined ones.
    EXPECT_EQ(SdifMatrixTypeInsertTailColumnDef(type, "Frequency"), nullptr);
    EXPECT_NE(output.Text().find("Object Exists Yet : 'Frequency'"), std::string::npos);
    // Success returns the type itself, whereas a refused column returns null. The new column gets
    // number 5, after the predefined four.
    EXPECT_EQ(SdifMatrixTypeInsertTailColumnDef(type, "Extra"), type);
    EXPECT_EQ(SdifMatrixTypeGetColumnDef(type, "Extra")->Num, 5u);
    // The same pointer comes back from both types: the column is found in the predefined type, not
    // in a copy.
    EXPECT_EQ(SdifMatrixTypeGetColumnDef(type, "Frequency"), SdifMatrixTypeGetColumnDef(predefined, "Frequency"));
    EXPECT_EQ(SdifMatrixTypeGetColumnDef(type, "Frequency")->Num, 1u);
    SdifKillMatrixType(type);
}
