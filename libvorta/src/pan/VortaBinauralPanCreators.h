// The creators of the binaural panners, registered by the panner factory.
#pragma once

#include "containers/ZspVector.h"
#include "pan/VortaVectorBasePanners.h"

namespace Vorta
{

// "binaural" direct (the HRTF panner), and for the four binaural types "early" (the ITD panner)
// and "diffuse" (the IACC panner).
zsp::Vector<PanCreatorEntry> const& GetBinauralPanCreators();

} // namespace Vorta
