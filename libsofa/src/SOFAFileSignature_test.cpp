#include "SOFAFileSignature.h"
#include "SOFATestSupport_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sofa
{
namespace
{

using testing::CompileCdl;
using testing::ReadCdl;

// The signature of the file at `path`, opened as the loaders open it (a regular file).
FileSignature signatureAt(std::string const& path)
{
    int const fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path;
    struct stat status{};
    EXPECT_EQ(fstat(fd, &status), 0) << path;
    FileSignature const signature = ReadFileSignature(fd, static_cast<std::uint64_t>(status.st_size));
    close(fd);
    return signature;
}

std::string bytesOfFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file of this test's own beside the compiled fixtures.
std::string signatureFile(std::string const& name, std::string const& bytes)
{
    std::string const path = std::filesystem::path(CompileCdl(ReadCdl("hrir"))).parent_path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(SofaFileSignature, NetCDFKindsAreToldApart)
{
    struct Case
    {
        char const* kind;
        FileSignature expected;
    };
    // netCDF-4 and its classic model are HDF5 files; the three classic formats are not.
    for (Case const c : {Case{"nc4", FileSignature::HDF5}, Case{"nc7", FileSignature::HDF5},
                         Case{"classic", FileSignature::NetCDFClassic},
                         Case{"64-bit offset", FileSignature::NetCDFClassic},
                         Case{"64-bit data", FileSignature::NetCDFClassic}})
        EXPECT_EQ(signatureAt(CompileCdl(ReadCdl("hrir"), c.kind)), c.expected) << c.kind;
}

TEST(SofaFileSignature, HdfSignatureAfterAUserBlock)
{
    std::string const hdf5 = bytesOfFile(CompileCdl(ReadCdl("hrir")));
    ASSERT_EQ(hdf5.substr(1, 3), "HDF");
    struct Case
    {
        std::size_t offset;
        FileSignature expected;
    };
    // HDF5 looks at 0 and at the powers of two from 512; nowhere else.
    for (Case const c : {Case{512, FileSignature::HDF5}, Case{1024, FileSignature::HDF5},
                         Case{4096, FileSignature::HDF5}, Case{700, FileSignature::Other},
                         Case{256, FileSignature::Other}})
        EXPECT_EQ(signatureAt(signatureFile("block.sofa", std::string(c.offset, 'u') + hdf5)), c.expected)
            << c.offset;
    // The signature cut by the end of the file.
    EXPECT_EQ(signatureAt(signatureFile("cut.sofa", std::string(512, 'u') + hdf5.substr(0, 7))),
              FileSignature::Other);
}

TEST(SofaFileSignature, OtherFiles)
{
    EXPECT_EQ(signatureAt(signatureFile("empty.sofa", "")), FileSignature::Other);
    EXPECT_EQ(signatureAt(signatureFile("text.sofa", "not a SOFA file at all")), FileSignature::Other);
    // "CDF" with a version netCDF does not write.
    EXPECT_EQ(signatureAt(signatureFile("cdf3.sofa", std::string("CDF\x03", 4) + std::string(64, '\0'))),
              FileSignature::Other);
}

} // namespace
} // namespace sofa
