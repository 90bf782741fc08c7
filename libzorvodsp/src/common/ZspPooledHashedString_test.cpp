/*
 * Tests the hashed string, the token lists and the pool behind them, from single-threaded results
 * up to concurrent reading and writing. The list tests go through the global pool, which the whole
 * test program shares, so they compare texts, addresses or size differences and not absolute
 * sizes. Tests of insertion indices and growth build a private pool. Expected hashes come from the
 * standard library's string hash, computed apart from the code under test.
 */
#include "common/ZspHashedString.h"
#include "common/ZspPooledHashedString.h"
#include "memory/ZspAllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using zsp::HashedString;
using zsp::PooledHashedString;
using zsp::PooledHashedStringArray;
using zsp::String;

namespace
{

// Reads each element through operator[], so every comparison of items also checks that the hash
// leads back to its pooled text.
std::vector<std::string> Items(PooledHashedStringArray const& list)
{
    std::vector<std::string> items;
    for (unsigned long i = 0; i < list.Size(); ++i)
        items.push_back(list[i].GetStdString());
    return items;
}

using Items_t = std::vector<std::string>;

// Also supplies the hashes passed straight to insert and Find, which works only while
// HashedString::Hash gives the same values; the first test below checks that.
unsigned long StdHash(std::string const& text) { return std::hash<std::string>{}(text); }

} // namespace

TEST(HashedString, HashIsTheStandardStringHash)
{
    // A default-constructed string carries the hash of the empty text, not 0.
    EXPECT_EQ(HashedString().GetHash(), StdHash(""));
    EXPECT_EQ(HashedString().GetText(), "");
    EXPECT_EQ(HashedString(String("/source/1/xyz")).GetHash(), StdHash("/source/1/xyz"));
    EXPECT_EQ(HashedString::Hash("abc"), StdHash("abc"));
    EXPECT_EQ(HashedString(String("abc")), HashedString(String("abc")));
    EXPECT_NE(HashedString(String("abc")), HashedString(String("abd")));
}

TEST(HashedString, AssignmentAndPrepend)
{
    HashedString h(String("/xyz"));
    // Kept as a bare pointer to detect reallocation: an assignment that rewrote equal text into
    // new storage would change it.
    char const* const storage = h.GetText().c_str();
    h = String("/xyz"); // same text: nothing changes, not even the storage
    EXPECT_EQ(h.GetText().c_str(), storage);
    EXPECT_EQ(h.GetHash(), StdHash("/xyz"));

    h = String("/aed");
    EXPECT_EQ(h.GetText(), "/aed");
    EXPECT_EQ(h.GetHash(), StdHash("/aed"));

    // The hash must cover the joined text; keeping the one of "/aed" would make the string unequal
    // to the same text built directly.
    h.Prepend(String("/source/3"));
    EXPECT_EQ(h.GetText(), "/source/3/aed");
    EXPECT_EQ(h.GetHash(), StdHash("/source/3/aed"));
}

TEST(PooledHashedStringArray, TokeniseOsc)
{
    struct Row
    {
        char const* address;
        Items_t tokens;
    };
    // The last token is kept even when empty, which explains the odd rows. "/" leaves nothing
    // after the skipped character and gives one empty token, and "//" drops the empty token before
    // its second slash but keeps the one after it. The empty address returns early with no token.
    Row const rows[] = {
        {"/source/1/xyz", {"source", "1", "xyz"}},
        {"/a/b", {"a", "b"}},
        {"/a//b/", {"a", "b", ""}},
        {"/", {""}},
        {"", {}},
        {"abc", {"bc"}}, // the first character is skipped unexamined
        {"//", {""}},
    };
    for (auto const& row : rows)
        EXPECT_EQ(Items(PooledHashedStringArray::TokeniseOsc(String(row.address))), row.tokens) << row.address;

    PooledHashedStringArray const tokens = PooledHashedStringArray::TokeniseOsc(String("/source/1/xyz"));
    EXPECT_EQ(tokens[1], "1");
    EXPECT_EQ(tokens.GetHash(1), StdHash("1"));
    EXPECT_EQ(tokens.GetLastElement(), "xyz");
}

TEST(PooledHashedStringArray, SplitString)
{
    struct Row
    {
        char const* text;
        bool keepEmpty;
        Items_t segments;
    };
    // Without keepEmpty only inner and leading empty segments go: ",a," loses the one before "a"
    // and keeps the one after it. The empty text gives no segment even with keepEmpty set.
    Row const rows[] = {
        {"a,,b", true, {"a", "", "b"}},
        {"a,,b", false, {"a", "b"}},
        {",a,", true, {"", "a", ""}},
        {",a,", false, {"a", ""}},
        {"1,3,5", false, {"1", "3", "5"}},
        {"abc", false, {"abc"}},
        {"", true, {}},
    };
    for (auto const& row : rows)
        EXPECT_EQ(Items(PooledHashedStringArray::SplitString(String(row.text), ',', row.keepEmpty)), row.segments)
            << row.text << " " << row.keepEmpty;
}

TEST(PooledHashedStringArray, SameTokensShareOnePooledText)
{
    PooledHashedString& pool = PooledHashedString::GetGlobalPool();
    // Tokens no other test uses: the pool is shared by the whole test program.
    String const address("/pooling-test/pooling-alpha/pooling-test/pooling-beta");
    // Taken as a baseline because tests that ran earlier may already have filled the pool.
    unsigned long const before = pool.Size();
    PooledHashedStringArray const first = PooledHashedStringArray::TokeniseOsc(address);
    EXPECT_EQ(pool.Size(), before + 3); // "pooling-test" is stored once
    // Parsing the same address again finds all its tokens, so the size must not move.
    PooledHashedStringArray const second = PooledHashedStringArray::TokeniseOsc(address);
    EXPECT_EQ(pool.Size(), before + 3);
    EXPECT_EQ(first, second);
    // Compares addresses, not texts: "pooling-test" is token 0 of one list and token 2 of the
    // other, and both lead to the same stored object.
    EXPECT_EQ(&first[0], &second[2]); // one text in the pool
    EXPECT_EQ(first.GetHash(0), first.GetHash(2));
}

TEST(PooledHashedStringArray, Editing)
{
    PooledHashedStringArray list;
    EXPECT_EQ(list.GetLastElement(), "");
    // The address shows that an empty list returns the shared empty text and not a reference to a
    // temporary.
    EXPECT_EQ(&list.GetLastElement(), &String::Empty());

    PooledHashedStringArray front;
    front.PushBack("x");
    front.PushBack("y");
    list.PushBack("z");
    list.PushFront(front);
    EXPECT_EQ(Items(list), (Items_t{"x", "y", "z"}));
    list.PushFront(PooledHashedStringArray());
    EXPECT_EQ(Items(list), (Items_t{"x", "y", "z"}));
    // The list is both source and target here; the six elements show that it was read completely
    // before being changed.
    list.PushFront(list);
    EXPECT_EQ(Items(list), (Items_t{"x", "y", "z", "x", "y", "z"}));

    // Six elements have indices 0 to 5, so 6 is the first one refused, and the list stays as it
    // was.
    EXPECT_FALSE(list.Remove(6));
    EXPECT_TRUE(list.Remove(0));
    EXPECT_EQ(Items(list), (Items_t{"y", "z", "x", "y", "z"}));
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(front[0], "x"); // the pool keeps texts removed from lists
}

TEST(PooledHashedString, InsertAndGrowth)
{
    PooledHashedString pool; // a private pool, so the global one is left alone
    EXPECT_EQ(pool.insert("a", StdHash("a")), 0);
    EXPECT_EQ(pool.insert("b", StdHash("b")), 1);
    // A repeated token gets -1 and uses up no index, so the size below is 2.
    EXPECT_EQ(pool.insert("a", StdHash("a")), -1);
    EXPECT_EQ(pool.Size(), 2u);
    EXPECT_EQ(pool.Find(StdHash("c")), nullptr);

    // Far beyond the first table: every text stays where readers found it.
    HashedString const* const a = pool.Find(StdHash("a"));
    // "a" and "b" hold indices 0 and 1, so token i gets i + 2. The 5002 tokens force four
    // doublings, from 1024 to 16384 slots, as a table is never more than half full.
    for (int i = 0; i < 5000; ++i)
    {
        std::string const text = "token" + std::to_string(i);
        EXPECT_EQ(pool.insert(text, StdHash(text)), i + 2);
    }
    EXPECT_EQ(pool.Size(), 5002u);
    // The same pointer as before the growth: references handed out earlier stay usable because
    // entries are not copied into the new table.
    EXPECT_EQ(pool.Find(StdHash("a")), a);
    // Every seventh token is enough to sample the whole insertion range, across all the growth
    // steps.
    for (int i = 0; i < 5000; i += 7)
    {
        std::string const text = "token" + std::to_string(i);
        HashedString const* const entry = pool.Find(StdHash(text));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetText(), text.c_str());
        EXPECT_EQ(entry->GetHash(), StdHash(text));
    }
}

// The audio thread reads pooled tokens: no allocation, no lock.
TEST(PooledHashedString, LookupsOfPooledTokensDoNotAllocate)
{
    // Parsing pools the three tokens before counting starts; the first sight of a token does
    // allocate.
    PooledHashedStringArray const address = PooledHashedStringArray::TokeniseOsc(String("/speaker/12/aed"));
    PooledHashedStringArray list;
    list.Reserve(8);
    unsigned long totalLength = 0;

    // Only the work from here to GetCount is measured, so the list and its room are prepared
    // above.
    zsp::testing::AllocationCounter counter;
    for (unsigned long i = 0; i < address.Size(); ++i)
        totalLength += address[i].Length();
    totalLength += address.GetLastElement().Length();
    list.PushBack("speaker"); // already pooled, room reserved
    list.PushBack("aed");
    totalLength += list[1].Length();
    bool const found = PooledHashedString::GetGlobalPool().Find(StdHash("12")) != nullptr;
    // Read before the expectations, so that whatever they allocate is not counted.
    std::size_t const allocations = counter.GetCount();

    EXPECT_EQ(allocations, 0u);
    EXPECT_TRUE(found);
    // "speaker", "12" and "aed" give 7 + 2 + 3, the last element adds 3 and list[1], again "aed",
    // adds 3. Using the sum also keeps the lookups from being dropped as unused.
    EXPECT_EQ(totalLength, 7u + 2u + 3u + 3u + 3u);
}

// One thread keeps inserting new tokens (the table grows several times) while others read
// tokens already pooled and tokens just published.
TEST(PooledHashedString, ConcurrentInsertsAndLookups)
{
    // Declared before the threads, and all of them are joined before it goes out of scope, as the
    // pool's destructor does not wait for readers.
    PooledHashedString pool;
    constexpr int kCommon = 300;
    constexpr int kNew = 6000;
    std::vector<std::string> common, fresh;
    for (int i = 0; i < kCommon; ++i)
        common.push_back("/common/" + std::to_string(i));
    // Both vectors are complete before any thread starts and only read afterwards, so they need no
    // lock.
    for (int i = 0; i < kNew; ++i)
        fresh.push_back("/fresh/" + std::to_string(i));
    // Pooled before the readers exist, so a miss on one of these is an error at any moment, also
    // in the middle of a growth.
    for (auto const& text : common)
        pool.insert(text, StdHash(text));

    // Number of fresh tokens whose insert has returned: all those below it must be found.
    std::atomic<int> published{0};
    std::atomic<int> wrong{0};
    std::thread writer([&] {
        for (int i = 0; i < kNew; ++i)
        {
            pool.insert(fresh[i], StdHash(fresh[i]));
            // Stored after the insert, with release, so a reader that acquires i + 1 also sees
            // token i in the pool.
            published.store(i + 1, std::memory_order_release);
        }
    });
    auto reader = [&] {
        // The round condition guarantees two full passes even when the writer finishes before this
        // thread gets going.
        for (int round = 0; published.load(std::memory_order_acquire) < kNew || round < 2; ++round)
        {
            for (int i = 0; i < kCommon; ++i)
            {
                HashedString const* entry = pool.Find(StdHash(common[i]));
                // A null entry means a published token was missed; a different text means a wrong
                // or half-visible entry.
                if (entry == nullptr || entry->GetText() != common[i].c_str())
                    ++wrong;
            }
            // Read once per round, so the loop's bound stays fixed while the writer moves on.
            int const n = published.load(std::memory_order_acquire);
            for (int i = 0; i < n; i += 13)
            {
                HashedString const* entry = pool.Find(StdHash(fresh[i]));
                if (entry == nullptr || entry->GetText() != fresh[i].c_str())
                    ++wrong;
            }
        }
    };
    std::thread reader1(reader), reader2(reader);
    writer.join();
    reader1.join();
    reader2.join();
    // Checked after the joins, when both readers have added their last errors.
    EXPECT_EQ(wrong.load(), 0);
    // 300 + 6000 tokens, none lost or stored twice while the table grew.
    EXPECT_EQ(pool.Size(), static_cast<unsigned long>(kCommon + kNew));
}
