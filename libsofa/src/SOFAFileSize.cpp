// The size check that loaders run before they allocate: a small or damaged file can declare
// dimensions whose data it cannot hold (netCDF then "reads" fill values), so the extents read
// from the file are never trusted for an allocation on their own.
#include "SOFAExceptions.h"
#include "SOFAFile.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

namespace sofa
{

namespace
{
constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();

std::uint64_t multiply(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? kSaturated : product;
}

std::uint64_t add(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? kSaturated : sum;
}
} // namespace

std::uint64_t File::GetDeclaredDataSize() const
{
    // Shapes with one row, such as delays (1, R) or receivers (R, 3, 1), are read whatever M
    // says, so M counts at least one.
    std::uint64_t const m = std::max<std::uint64_t>(GetNumMeasurements(), 1);
    std::uint64_t const r = GetNumReceivers();
    std::uint64_t const e = GetNumEmitters();
    std::uint64_t const n = GetNumDataSamples();
    bool const fire = IsFIREDataType();
    std::uint64_t const perEmitter = fire ? e : 1;

    std::uint64_t values = multiply(multiply(multiply(m, r), n), perEmitter);
    if (IsTFDataType())
        values = multiply(values, 2); // real and imaginary parts
    values = add(values, multiply(multiply(m, r), perEmitter));                    // delays
    values = add(values, multiply(multiply(m, 3), 2));                             // listener, source
    values = add(values, multiply(multiply(r, 3), m));                             // receivers
    values = add(values, multiply(multiply(e, 3), m));                             // emitters
    return multiply(values, sizeof(double));
}

bool File::DeclaredDataFits() const
{
    std::error_code error;
    std::uintmax_t const fileSize = std::filesystem::file_size(GetPath(), error);
    if (error)
        return false;
    std::uint64_t const declared = GetDeclaredDataSize();
    return declared <= kMaxDeclaredDataSize && declared <= multiply(fileSize, kMaxCompressionRatio);
}

void File::EnsureDeclaredDataFits() const
{
    if (!DeclaredDataFits())
        SOFA_THROW("declared data exceeds what the file can hold");
}

} // namespace sofa
