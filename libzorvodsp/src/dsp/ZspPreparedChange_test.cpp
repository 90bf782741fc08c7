/*
 * Checks the queue through a change that counts its installs and deletions and may log a tag. One
 * test works on a single thread and pins down install order, repeated and unknown ids, and
 * deferred deletion. The other lets four threads add changes while a fifth installs them as their
 * ids appear, then compares the totals.
 */
#include "dsp/ZspPreparedChange.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{

// Must outlive the queue, since a change still writes here when it is deleted; both tests declare
// it first.
struct Counters
{
    std::atomic<int> installed{0};
    std::atomic<int> deleted{0};
};

class Change : public zsp::PreparedChange
{
public:
    Change(Counters& c, std::vector<int>* order_, int tag_) : counters(c), order(order_), tag(tag_) {}
    ~Change() override { counters.deleted.fetch_add(1); }
    void Install() override
    {
        counters.installed.fetch_add(1);
        // The list has no lock, so the threaded test passes null and relies on the atomic counts
        // alone.
        if (order != nullptr)
            order->push_back(tag);
    }

private:
    Counters& counters;
    std::vector<int>* order;
    int tag;
};

TEST(ZspPreparedChange, InstalledByIdInAnyOrderAndReleasedLater)
{
    Counters counters;
    std::vector<int> order;
    {
        zsp::PreparedChangeQueue queue;
        std::uint64_t const a = queue.Add(std::make_unique<Change>(counters, &order, 1));
        std::uint64_t const b = queue.Add(std::make_unique<Change>(counters, &order, 2));
        std::uint64_t const c = queue.Add(std::make_unique<Change>(counters, &order, 3));
        EXPECT_EQ(queue.GetNumWaiting(), 3u);
        EXPECT_TRUE(queue.Install(b));
        EXPECT_TRUE(queue.Install(a));
        EXPECT_FALSE(queue.Install(b)); // once only
        EXPECT_FALSE(queue.Install(999));
        EXPECT_EQ(order, (std::vector<int>{2, 1}));
        EXPECT_EQ(queue.GetNumWaiting(), 1u);
        EXPECT_EQ(queue.GetNumInstalled(), 2u);
        EXPECT_EQ(counters.deleted.load(), 0); // installing frees nothing
        queue.ReleaseInstalled();
        EXPECT_EQ(counters.deleted.load(), 2);
        EXPECT_NE(c, 0u);
    }
    // The queue deletes what was never installed.
    EXPECT_EQ(counters.deleted.load(), 3);
}

TEST(ZspPreparedChange, SendersAndInstallerOnTheirOwnThreads)
{
    Counters counters;
    zsp::PreparedChangeQueue queue;
    // Zero marks an empty slot, which works because ids start at 1. Each sender owns 50 slots:
    // sender 2 stores its change 3 in slot 103.
    std::atomic<std::uint64_t> published[4 * 50];
    for (auto& p : published)
        p.store(0);
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
                published[t * 50 + i].store(queue.Add(std::make_unique<Change>(counters, nullptr, i)));
        });
    std::thread installer([&] {
        for (auto& p : published)
        {
            std::uint64_t id = 0;
            while ((id = p.load()) == 0)
                std::this_thread::yield();
            // Add returns the id only after linking the change, and no other thread takes the
            // list, so each published id is found.
            EXPECT_TRUE(queue.Install(id));
        }
    });
    for (std::thread& s : senders)
        s.join();
    installer.join();
    EXPECT_EQ(counters.installed.load(), 200);
    EXPECT_EQ(queue.GetNumWaiting(), 0u);
    queue.ReleaseInstalled();
    EXPECT_EQ(counters.deleted.load(), 200);
}

} // namespace
