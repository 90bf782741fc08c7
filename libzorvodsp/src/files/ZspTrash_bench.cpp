// What keeping a save's earlier version in the trash costs when the trash already holds 9000
// versions of the name, against a trash that holds one, in alternating turns (TimedInTurns.h):
// the free name found, the record written, the second name made (and taken back again, so that
// the count stays). "later" is a save of a name this process saved before, "first" one it never
// did (a fresh trash path each time, the same folder behind it); "exclusive_opens" is the search
// the writer made before, one exclusive open of a record from NAME upwards until one is free.
#include "OsServices.h"
#include "TimedInTurns.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace trashbench
{

namespace fs = std::filesystem;

std::string const kName = "autosave.txt";

// A data folder whose trash holds `versions` versions of kName, made cheaply (empty items and
// records), and the file whose earlier version goes there.
class TrashWithVersions
{
public:
    explicit TrashWithVersions(int versions, int aliases)
    {
        std::string pattern = (fs::temp_directory_path() / "trash-bench-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        fs::path const trash = root_ / "data/Trash";
        fs::create_directories(trash / "files");
        fs::create_directories(trash / "info");
        for (int version = 1; version <= versions; ++version)
        {
            std::string const item = version == 1 ? kName : kName + "." + std::to_string(version);
            for (fs::path const& made : {trash / "files" / item, trash / "info" / (item + ".trashinfo")})
                ::close(::open(made.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        }
        fs::create_directories(root_ / "work");
        file_ = (root_ / "work" / kName).string();
        std::ofstream(file_) << "the earlier version\n";
        // Other paths to the same data folder: a trash this process has not used yet.
        for (int i = 0; i < aliases; ++i)
        {
            fs::path const alias = root_ / ("alias" + std::to_string(i));
            fs::create_directory_symlink(root_ / "data", alias);
            aliases_.push_back(alias.string());
        }
    }
    ~TrashWithVersions()
    {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    TrashWithVersions(TrashWithVersions const&) = delete;
    TrashWithVersions& operator=(TrashWithVersions const&) = delete;

    // The earlier version kept, then taken back.
    void Keep(std::string const& dataFolder)
    {
        ::setenv("XDG_DATA_HOME", dataFolder.c_str(), 1);
        std::string trashed, reason;
        if (!osservices::KeepCopyInTrash(file_, trashed, reason))
            throw std::runtime_error(reason);
        osservices::WithdrawFromTrash(trashed);
    }
    void KeepLater() { Keep((root_ / "data").string()); }
    void KeepFirst() { Keep(aliases_.at(next_++ % aliases_.size())); }

    // The search before: exclusive opens of the records from NAME upwards.
    void ExclusiveOpens()
    {
        fs::path const info = root_ / "data/Trash/info";
        for (int attempt = 1;; ++attempt)
        {
            std::string const record =
                (info / ((attempt == 1 ? kName : kName + "." + std::to_string(attempt)) + ".trashinfo")).string();
            int const descriptor = ::open(record.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (descriptor >= 0)
            {
                ::close(descriptor);
                ::unlink(record.c_str());
                return;
            }
        }
    }

private:
    fs::path root_;
    std::string file_;
    std::vector<std::string> aliases_;
    std::size_t next_ = 0;
};

constexpr int kPerStretch = 20;
constexpr int kTurns = 40;

void BM_EarlierVersionKept_Later(benchmark::State& state)
{
    TrashWithVersions many(9000, 0), one(1, 0);
    maxhostbench::timeInTurns(
        state, [&] { many.KeepLater(); }, [&] { one.KeepLater(); }, kPerStretch, "x_at_1_version", "at_1_version");
}

void BM_EarlierVersionKept_First(benchmark::State& state)
{
    TrashWithVersions many(9000, kPerStretch * kTurns), one(1, kPerStretch * kTurns);
    maxhostbench::timeInTurns(
        state, [&] { many.KeepFirst(); }, [&] { one.KeepFirst(); }, kPerStretch, "x_at_1_version", "at_1_version");
}

void BM_EarlierVersionKept_ExclusiveOpens(benchmark::State& state)
{
    TrashWithVersions many(9000, 0), one(1, 0);
    maxhostbench::timeInTurns(
        state, [&] { many.ExclusiveOpens(); }, [&] { one.ExclusiveOpens(); }, kPerStretch, "x_at_1_version",
        "at_1_version");
}

BENCHMARK(BM_EarlierVersionKept_Later)->Iterations(kTurns)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EarlierVersionKept_First)->Iterations(kTurns)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EarlierVersionKept_ExclusiveOpens)->Iterations(kTurns)->Unit(benchmark::kMicrosecond);

} // namespace trashbench
