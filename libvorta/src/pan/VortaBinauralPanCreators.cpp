/*
 * Maps each pairing of binaural type and role to the function that creates its panner. The direct
 * role has a class of its own for each type, while the early and diffuse roles share one class
 * each across the four types.
 */
#include "pan/VortaBinauralPanCreators.h"

#include "pan/VortaBinauralPanningDirect.h"
#include "pan/VortaBinauralPanningIACC.h"
#include "pan/VortaBinauralPanningITD.h"
#include "pan/VortaBinauralPanningNearfield.h"
#include "pan/VortaBinauralPanningSnowmanModel.h"
#include "pan/VortaBinauralPanningSphericalHeadModel.h"

namespace Vorta
{

zsp::Vector<PanCreatorEntry> const& GetBinauralPanCreators()
{
    using T = Pan::Type;
    using R = Pan::SubType;
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference. No panner exists until one of the listed creators is called.
    static zsp::Vector<PanCreatorEntry> const entries{
        {T::Binaural, R::Direct, &BinauralPanningDirect::Create},
        {T::SphericalHeadModel, R::Direct, &BinauralPanningSphericalHeadModel::Create},
        {T::SnowmanModel, R::Direct, &BinauralPanningSnowmanModel::Create},
        {T::NearfieldBinaural, R::Direct, &BinauralPanningNearfield::Create},
        {T::Binaural, R::Early, &BinauralPanningITD::Create},
        {T::SphericalHeadModel, R::Early, &BinauralPanningITD::Create},
        {T::SnowmanModel, R::Early, &BinauralPanningITD::Create},
        {T::NearfieldBinaural, R::Early, &BinauralPanningITD::Create},
        {T::Binaural, R::Diffuse, &BinauralPanningIACC::Create},
        {T::SphericalHeadModel, R::Diffuse, &BinauralPanningIACC::Create},
        {T::SnowmanModel, R::Diffuse, &BinauralPanningIACC::Create},
        {T::NearfieldBinaural, R::Diffuse, &BinauralPanningIACC::Create},
    };
    return entries;
}

} // namespace Vorta
