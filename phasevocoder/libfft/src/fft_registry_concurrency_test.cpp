// Shared plans under concurrent use: eight threads transform mixed sizes and precisions through
// the shared registries and their own caches while release passes run.
#include "fft_global.h"
#include "libfft.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

struct Job
{
    int n;
    bool isDouble;
    int kind; // 0 real, 1 complex, 2 DCT
};

const std::vector<Job>& jobs()
{
    static const std::vector<Job> all = {
        {64, false, 0},   {512, true, 0},  {1000, false, 0}, {96, true, 1},   {1024, false, 1},
        {4096, true, 0},  {256, false, 2}, {128, true, 2},   {1536, false, 0}, {21, true, 1},
        {2048, false, 0}, {776, true, 0},
    };
    return all;
}

template <typename T>
std::vector<T> input(const Job& job)
{
    std::vector<T> v(2 * job.n);
    for (int i = 0; i < 2 * job.n; ++i)
        v[i] = T((i * 37 + job.n) % 101) / T(50) - T(1);
    return v;
}

template <typename T>
int run(const Job& job, std::vector<T>& v, fft_list_s* handle)
{
    switch (job.kind)
    {
    case 0:
        return libfft::realfft(v.data(), v.data(), job.n, 1, handle);
    case 1:
        return libfft::complexfft(v.data(), v.data(), job.n, 1, handle);
    default:
        return libfft::realdct(v.data(), v.data(), job.n, 1, handle);
    }
}

struct Result
{
    std::vector<float> f;
    std::vector<double> d;
};

Result compute(const Job& job, fft_list_s* handle, int& ok)
{
    Result r;
    if (job.isDouble)
    {
        r.d = input<double>(job);
        ok = run(job, r.d, handle);
    }
    else
    {
        r.f = input<float>(job);
        ok = run(job, r.f, handle);
    }
    return r;
}

TEST(FftRegistryConcurrency, MixedTransformsDuringReleasePasses)
{
    std::vector<Result> expected;
    for (const auto& job : jobs())
    {
        int ok = 0;
        expected.push_back(compute(job, nullptr, ok));
        ASSERT_EQ(ok, 1);
    }

    constexpr int kThreads = 8;
    constexpr int kRounds = 40;
    std::atomic<int> failures{0};
    std::atomic<bool> done{false};
    std::thread releaser([&] {
        while (!done)
        {
            libfft::freemem();
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            // Odd threads also keep a cache, pinned across the release passes.
            fft_list_s* cache = t % 2 ? lf_create_cache() : nullptr;
            const auto& all = jobs();
            for (int round = 0; round < kRounds; ++round)
            {
                const std::size_t i = (t * 5 + round) % all.size();
                int ok = 0;
                const Result got = compute(all[i], round % 3 == 0 ? cache : nullptr, ok);
                if (ok != 1 || got.f != expected[i].f || got.d != expected[i].d)
                    ++failures;
            }
            lf_free_cache(cache);
        });
    for (auto& w : workers)
        w.join();
    done = true;
    releaser.join();
    EXPECT_EQ(failures, 0);

    // Nothing stays referenced once the caches are gone; one pass then empties the registries.
    libfft::freemem();
    EXPECT_TRUE(libfft_implementation::_fft_global_macinfo_f.entries.empty());
    EXPECT_TRUE(libfft_implementation::_fft_global_ouinfo_d.entries.empty());
    for (auto* e : libfft_implementation::_fft_global_netlibinfo_f.entries)
        EXPECT_EQ(e->refcount, 0);
}

} // namespace
