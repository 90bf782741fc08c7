// The creators of the ambisonic panners, registered by the panner factory.
#pragma once

#include "containers/ZspVector.h"
#include "pan/VortaVectorBasePanners.h"

namespace Vorta
{

// "bformat", "hoa2d", "hoa3d", "aep2d", "aep3d", "nfchoa2d", "nfchoa3d" (direct; the factory serves
// "early" with them too) and the diffuse roles of the HOA and NFC-HOA types.
zsp::Vector<PanCreatorEntry> const& GetAmbisonicPanCreators();

} // namespace Vorta
