#include "hoa/VortaHoaHelper.h"

#include "common/ZspExceptions.h"
#include "common/ZspString.h"

#include <cmath>
#include <cstdint>

namespace Vorta
{

namespace
{

bool isWholeNumber(float x) noexcept
{
    if (!std::isfinite(x) || std::fabs(x) >= 9.2e18f)
        return false;
    auto const truncated = static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(x)));
    return static_cast<float>(truncated) == x;
}

} // namespace

bool HoaHelper::FitsOrder2D(unsigned int numChannels) noexcept
{
    return isWholeNumber((static_cast<float>(numChannels) - 1.0f) * 0.5f);
}

bool HoaHelper::FitsOrder3D(unsigned int numChannels) noexcept
{
    return isWholeNumber(std::sqrt(static_cast<float>(numChannels)) - 1.0f);
}

void HoaHelper::EnsureValidNormalization(zsp::SphericalHarmonic::Norm const& norm, unsigned int dimension)
{
    if (zsp::SphericalHarmonic::IsValidNormalizationForDimension(norm, dimension))
        return;
    throw zsp::Exception(zsp::String("invalid normalization for ") + zsp::String(dimension) + "D" + " HOA : " +
                             zsp::SphericalHarmonic::GetNormalizationName(norm).Quoted('"'),
                         zsp::SourceLineInfo("VortaHoaHelper", 41));
}

} // namespace Vorta
