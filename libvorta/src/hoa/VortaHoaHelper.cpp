#include "hoa/VortaHoaHelper.h"

#include "common/ZspExceptions.h"
#include "common/ZspString.h"

namespace Vorta
{

void HoaHelper::EnsureValidNormalization(zsp::SphericalHarmonic::Norm const& norm, unsigned int dimension)
{
    if (zsp::SphericalHarmonic::IsValidNormalizationForDimension(norm, dimension))
        return;
    throw zsp::Exception(zsp::String("invalid normalization for ") + zsp::String(dimension) + "D" + " HOA : " +
                             zsp::SphericalHarmonic::GetNormalizationName(norm).Quoted('"'),
                         zsp::SourceLineInfo("VortaHoaHelper", 41));
}

} // namespace Vorta
