/*
 * Pins down a map that parses an address text when it first meets it and afterwards hands out a
 * reference to the stored entry. That reference's address serves as the entry's identity, so
 * pointer comparisons tell a reused entry from an equal address stored under another key. The
 * tests that check Size() build a map of their own, where the count is exact; the allocation test
 * works on the global map and checks no size.
 */
#include "osc/ZspOscAddressMap.h"

#include "memory/ZspAllocationCounter.h"
#include "osc/ZspOscTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using zsp::OscAddress;
using zsp::OscAddressMap;
using zsp::String;

TEST(OscAddressMap, LookupParsesOnceAndKeepsTheKeyAsGiven)
{
    OscAddressMap map;
    OscAddress const& first = map["/a/b/"];
    EXPECT_EQ(first.ToString(), "/a/b");
    EXPECT_EQ(&map[String("/a/b/")], &first); // the same entry, under the text as given
    EXPECT_NE(&map["/a/b"], &first);          // another key, an equal address
    EXPECT_EQ(map["/a/b"], first);
    // "/a/b/" and "/a/b" count as two entries although both addresses print as "/a/b", because the
    // key is not normalised.
    EXPECT_EQ(map.Size(), 2u);

    map.Insert(String("/c"));
    // A repeated insert is accepted silently and leaves the size at 3.
    map.Insert(String("/c"));
    EXPECT_EQ(map.Size(), 3u);
    zsp::StringArray keys = map.GetKeys();
    EXPECT_EQ(keys.Size(), 3u);
    for (char const* key : {"/a/b/", "/a/b", "/c"})
        EXPECT_TRUE(keys.Contains(String(key))) << key;

    // Find never inserts: the miss on "/d" gives null and leaves the size at 3, as the check after
    // the refused text confirms.
    EXPECT_EQ(map.Find("/c"), &map["/c"]);
    EXPECT_EQ(map.Find("/d"), nullptr);

    // operator[] parses a text it does not know, so a malformed one throws, and no half-made entry
    // may stay behind under that key.
    auto const thrown = zsp::testing::CatchException([&] { map["/a b"]; });
    EXPECT_EQ(thrown.text, "OSC format error: Character \" \" not allowed in address pattern \"/a b\"");
    EXPECT_EQ(map.Size(), 3u);
    EXPECT_EQ(map.Find("/a b"), nullptr);
}

TEST(OscAddressMap, ReferencesSurviveGrowth)
{
    OscAddressMap map;
    // Held across 5000 inserts: if growth moved the entries, this reference would dangle and the
    // address comparison below would fail.
    OscAddress const& kept = map["/kept"];
    for (int i = 0; i < 5000; ++i)
        map.Insert(String("/grow/" + std::to_string(i)));
    EXPECT_EQ(map.Size(), 5001u);
    EXPECT_EQ(&map["/kept"], &kept);
    EXPECT_EQ(kept.ToString(), "/kept");
    EXPECT_EQ(map["/grow/4321"].GetLastPattern(), "4321");
    EXPECT_EQ(map.GetKeys().Size(), 5001u);
}

// The audio thread looks up the addresses that start-up inserted: no allocation, whatever the
// length of the text.
TEST(OscAddressMap, LookupsOfKnownAddressesDoNotAllocate)
{
    OscAddressMap& map = OscAddressMap::GetGlobalSymbols();
    char const* const longText = "/a/rather/long/address/that/does/not/fit/a/small/string";
    String const longKey(longText);
    map.Insert(String("/dsp/mute"));
    map.Insert(longKey);

    // Counting starts after the inserts and after longKey is built, so only the lookups in the
    // loop are measured.
    zsp::testing::AllocationCounter const counter;
    // The results are summed and checked at the end, so the lookups have a visible use.
    unsigned long sum = 0;
    for (int i = 0; i < 100; ++i)
    {
        sum += map["/dsp/mute"].GetHash();
        sum += map[longText].GetHash();
        sum += map[longKey].GetNumPatterns();
        sum += map.Find(longText) != nullptr;
    }
    EXPECT_EQ(counter.GetCount(), 0u);
    EXPECT_NE(sum, 0u);
}

// Threads insert overlapping sets of texts while others look them up: every text ends in the
// map once, and every reference handed out stays the one stored.
TEST(OscAddressMap, ConcurrentInsertsAndLookups)
{
    OscAddressMap map;
    constexpr int kThreads = 4;
    constexpr int kTexts = 3000;
    std::vector<std::string> texts;
    for (int i = 0; i < kTexts; ++i)
        texts.push_back("/thread/" + std::to_string(i % 250) + "/item/" + std::to_string(i));

    std::atomic<bool> go{false};
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            for (int k = 0; k < kTexts; ++k)
            {
                // The stride t + 1 and the offset make the threads meet the texts in different
                // orders. Thread 0 (stride 1, offset 0) visits each index once, which alone
                // guarantees the final size of 3000; thread 1 (stride 2, offset 97) visits the
                // 1500 odd indices twice.
                std::string const& text = texts[(k * (t + 1) + t * 97) % kTexts];
                OscAddress const& address = map[text.c_str()];
                if (address.ToString() != String(text) || map.Find(text) != &address)
                    ++mismatches;
            }
        });
    go.store(true);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(map.Size(), static_cast<unsigned long>(kTexts));
    EXPECT_EQ(map.GetKeys().Size(), static_cast<unsigned long>(kTexts));
}
