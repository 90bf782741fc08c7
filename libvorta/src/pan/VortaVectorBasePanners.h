// The factory's creators of the vector-base panners ("vbap2d", "vbip2d", "vbap3d", "vbip3d",
// "vbap", "vbip") and of the diffuse panner (the role "diffuse" of every type that is neither
// binaural nor ambisonic).
#pragma once

#include "pan/VortaPan.h"

namespace Vorta
{

struct PanCreatorEntry
{
    Pan::Type type;
    Pan::SubType role;
    Pan::Creator creator;
};

// The entries the factory's table starts with.
zsp::Vector<PanCreatorEntry> const& GetVectorBasePanCreators();

} // namespace Vorta
