#include "fft_global.h"
#include "libfft.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace libfft_implementation;

std::vector<float> ramp(int n)
{
    std::vector<float> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = float(i % 7) - 2.5f;
    return v;
}

template <typename Registry>
typename Registry::Entry* sharedEntry(Registry& r, int n)
{
    for (auto* e : r.entries)
        if (e->size == n && e->valid)
            return e;
    return nullptr;
}

class FftPlans : public ::testing::Test
{
protected:
    void SetUp() override
    {
        libfft::freemem();
        _fft_global_netlibinfo_f.lockedFreemem();
        _fft_global_netlibinfo_d.lockedFreemem();
    }
};

TEST_F(FftPlans, PlanListHoldsOnlyItsSizes)
{
    fft_list_s* list = lf_create_fft_list(1024, 0);
    ASSERT_NE(list, nullptr);
    auto* l = static_cast<ListInfo*>(list);
    EXPECT_EQ(l->macinfo_f.entries.size(), 10u); // 2 … 1024
    EXPECT_EQ(l->ouinfo_f.entries.size(), 10u);
    EXPECT_TRUE(l->macinfo_d.entries.empty());

    auto x = ramp(2048);
    auto ref = x;
    ASSERT_EQ(lf_realfft_f(ref.data(), ref.data(), 512, 1), 1);
    const long before = gPlansPrepared;
    auto y = x;
    EXPECT_EQ(libfft::realfft(y.data(), y.data(), 512, 1, list), 1);
    EXPECT_TRUE(std::equal(ref.begin(), ref.begin() + 512, y.begin()));
    EXPECT_EQ(libfft::realdct(y.data(), y.data(), 256, 1, list), 1);
    EXPECT_EQ(gPlansPrepared, before) << "a prepared size creates no set-up";

    // Missing sizes and precisions fail and write nothing until the list is extended.
    y = x;
    EXPECT_EQ(libfft::realfft(y.data(), y.data(), 768, 1, list), 0);
    EXPECT_EQ(libfft::realfft(y.data(), y.data(), 2048, 1, list), 0);
    EXPECT_EQ(libfft::realdct(y.data(), y.data(), 2048, 1, list), 0);
    EXPECT_EQ(y, x);
    std::vector<double> d(512, 1.0);
    EXPECT_EQ(libfft::realfft(d.data(), d.data(), 512, 1, list), 0);
    EXPECT_EQ(d, std::vector<double>(512, 1.0));

    lf_extend_fft_list_f(list, 768);
    lf_extend_fft_list_f(list, 2048);
    EXPECT_EQ(libfft::realfft(y.data(), y.data(), 768, 1, list), 1);
    EXPECT_EQ(libfft::complexfft(y.data(), y.data(), 768, -1, list), 1);
    y = x;
    EXPECT_EQ(libfft::realfft(y.data(), y.data(), 2048, 1, list), 1);

    // Extending with a size it holds adds nothing.
    const auto macs = l->macinfo_f.entries.size();
    const auto nets = l->netlibinfo_f.entries.size();
    lf_extend_fft_list_f(list, 512);
    lf_extend_fft_list_f(list, 768);
    EXPECT_EQ(l->macinfo_f.entries.size(), macs);
    EXPECT_EQ(l->netlibinfo_f.entries.size(), nets);

    // Sizes that cannot be planned add nothing, and a cache is not extended.
    lf_extend_fft_list_f(list, 4782969);
    lf_extend_fft_list_f(list, 0);
    EXPECT_EQ(l->netlibinfo_f.entries.size(), nets);
    fft_list_s* cache = lf_create_cache();
    lf_extend_fft_list_d(cache, 512);
    lf_clear_cache(list); // not a cache: nothing happens
    EXPECT_EQ(libfft::realfft(y.data(), y.data(), 512, 1, list), 1);

    lf_free_cache(list); // a plan list given to lf_free_cache is freed like one
    lf_free_fft_list(cache);
    lf_free_fft_list(nullptr);
    lf_clear_cache(nullptr);
    lf_extend_fft_list_f(nullptr, 8);
}

TEST_F(FftPlans, CacheKeepsOnePlanPinned)
{
    fft_list_s* cache = lf_create_cache();
    auto* c = static_cast<CachedInfo*>(cache);
    auto x = ramp(2000);
    auto ref = x;
    ASSERT_EQ(lf_realfft_f(ref.data(), ref.data(), 512, 1), 1);

    auto y = x;
    ASSERT_EQ(libfft::realfft(y.data(), y.data(), 512, 1, cache), 1);
    EXPECT_TRUE(std::equal(ref.begin(), ref.begin() + 512, y.begin()));
    EXPECT_EQ(c->kind, kMacFloat);
    EXPECT_EQ(c->size, 512);
    auto* entry = sharedEntry(_fft_global_macinfo_f, 512);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->refcount, 1);
    auto* pinned = static_cast<MacFFTInfo<float, GlobalBase>::Info*>(c->entry);
    EXPECT_TRUE(pinned->in_use);

    // Same size: the pinned plan, no count changes; a complex transform keeps it too.
    const long before = gPlansPrepared;
    ASSERT_EQ(libfft::realfft(y.data(), y.data(), 512, -1, cache), 1);
    ASSERT_EQ(libfft::complexfft(y.data(), y.data(), 512, 1, cache), 1);
    EXPECT_EQ(c->entry, pinned);
    EXPECT_EQ(entry->refcount, 1);
    EXPECT_EQ(gPlansPrepared, before);

    // A bad direction still pins the plan and returns 0.
    EXPECT_EQ(libfft::realfft(y.data(), y.data(), 512, 3, cache), 0);
    EXPECT_EQ(c->entry, pinned);

    // Another size releases the 512 plan and pins a mixed-radix plan of 1000.
    ASSERT_EQ(libfft::realfft(y.data(), y.data(), 1000, 1, cache), 1);
    EXPECT_EQ(entry->refcount, 0);
    EXPECT_FALSE(pinned->in_use);
    EXPECT_EQ(c->kind, kNetLibFloat);
    EXPECT_EQ(c->size, 1000);

    // The DCT kinds pin the entry's self.
    ASSERT_EQ(libfft::realdct(y.data(), y.data(), 64, 1, cache), 1);
    EXPECT_EQ(c->kind, kOUFloat);
    auto* dctEntry = sharedEntry(_fft_global_ouinfo_f, 64);
    ASSERT_NE(dctEntry, nullptr);
    EXPECT_EQ(c->entry, &dctEntry->self);
    EXPECT_EQ(dctEntry->refcount, 1);

    lf_clear_cache(cache);
    EXPECT_EQ(dctEntry->refcount, 0);
    EXPECT_EQ(c->entry, nullptr);
    EXPECT_EQ(c->size, 0);
    lf_free_cache(cache);
}

// A release pass marks a pinned plan invalid and leaves it; the next shared lookup makes a new
// entry; a later pass destroys the old one once its cache let it go.
TEST_F(FftPlans, ReleasePassSparesPlansInUse)
{
    fft_list_s* cache = lf_create_cache();
    std::vector<double> x(256, 0.5);
    ASSERT_EQ(libfft::complexfft(x.data(), x.data(), 128, 1, cache), 1);
    auto* old = sharedEntry(_fft_global_macinfo_d, 128);
    ASSERT_NE(old, nullptr);

    lf_freemem();
    EXPECT_FALSE(old->valid);
    EXPECT_EQ(_fft_global_macinfo_d.entries.size(), 1u);
    // The cache goes on using its pinned plan.
    ASSERT_EQ(libfft::complexfft(x.data(), x.data(), 128, -1, cache), 1);
    EXPECT_NEAR(x[0], 0.5, 1e-15);

    const long before = gPlansPrepared;
    std::vector<double> y(256, 0.5);
    ASSERT_EQ(lf_complexfft_d(y.data(), y.data(), 128, 1), 1);
    EXPECT_EQ(gPlansPrepared, before + 1);
    EXPECT_EQ(_fft_global_macinfo_d.entries.size(), 2u);
    EXPECT_EQ(_fft_global_macinfo_d.entries.front()->size, 128);
    EXPECT_TRUE(_fft_global_macinfo_d.entries.front()->valid);

    lf_free_cache(cache);
    lf_freemem();
    EXPECT_TRUE(_fft_global_macinfo_d.entries.empty());
}

// freemem prepares power-of-two plans again on their next use, with the same results; the
// mixed-radix plans survive it.
TEST_F(FftPlans, FreememKeepsMixedRadixPlans)
{
    auto x = ramp(1024);
    auto a = x, b = x;
    ASSERT_EQ(lf_realfft_f(a.data(), a.data(), 1024, 1), 1);
    std::vector<float> m = ramp(1000), m2 = m;
    ASSERT_EQ(lf_realfft_f(m.data(), m.data(), 1000, 1), 1);
    lf_freemem();
    EXPECT_TRUE(_fft_global_macinfo_f.entries.empty());
    EXPECT_EQ(_fft_global_netlibinfo_f.entries.size(), 1u);
    const long before = gPlansPrepared;
    ASSERT_EQ(lf_realfft_f(m2.data(), m2.data(), 1000, 1), 1);
    EXPECT_EQ(gPlansPrepared, before);
    EXPECT_EQ(m2, m);
    ASSERT_EQ(lf_realfft_f(b.data(), b.data(), 1024, 1), 1);
    EXPECT_EQ(gPlansPrepared, before + 1);
    EXPECT_EQ(b, a);
}

// A shared transform while a cache pins the only work record of that size adds a second record
// to the same entry: one entry per size, one record per concurrent user.
TEST_F(FftPlans, BusyWorkRecordsGrowThePool)
{
    fft_list_s* cache = lf_create_cache();
    std::vector<float> x(2000, 1.0f);
    ASSERT_EQ(libfft::realfft(x.data(), x.data(), 1000, 1, cache), 1);
    std::vector<float> y(1000, 1.0f);
    ASSERT_EQ(lf_realfft_f(y.data(), y.data(), 1000, 1), 1);
    ASSERT_EQ(_fft_global_netlibinfo_f.entries.size(), 1u);
    auto* e = _fft_global_netlibinfo_f.entries.front();
    EXPECT_EQ(e->infos.size(), 2u);
    EXPECT_EQ(e->refcount, 1);
    lf_free_cache(cache);
    EXPECT_EQ(e->refcount, 0);
}

// Shared plans of a size, once made, are found again: no second set-up for the same size.
TEST_F(FftPlans, PreparedSharedSizesCreateNoSetUp)
{
    std::vector<double> x(4096, 0.25);
    ASSERT_EQ(lf_realfft_d(x.data(), x.data(), 2048, 1), 1);
    ASSERT_EQ(lf_realdct_d(x.data(), x.data(), 2048, 1), 1);
    ASSERT_EQ(lf_complexfft_d(x.data(), x.data(), 1536, 1), 1);
    const long before = gPlansPrepared;
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_EQ(lf_realfft_d(x.data(), x.data(), 2048, i % 2 ? -1 : 1), 1);
        ASSERT_EQ(lf_complexfft_d(x.data(), x.data(), 1024, i % 2 ? -1 : 1), 1); // same entry as 1024 real
        ASSERT_EQ(lf_realdct_d(x.data(), x.data(), 2048, 1), 1);
        ASSERT_EQ(lf_realfft_d(x.data(), x.data(), 1536, 1), 1);
    }
    EXPECT_EQ(gPlansPrepared, before + 1); // the 1024-point platform plan, once
}

} // namespace

namespace
{

// At unload, plans still pinned by a cache that was never cleared stay alive (a transform may
// still run on them) and the release passes end; the process exits normally.
TEST(FftPlansDeathTest, UnloadLeavesPinnedPlans)
{
    EXPECT_EXIT(
        {
            static fft_list_s* pinned = lf_create_cache();
            static float x[64] = {};
            libfft::realfft(x, x, 64, 1, pinned);
            libfft::realfft(x, x, 60, 1, nullptr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
