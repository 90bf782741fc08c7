#pragma once
// The older spatialisation library (namespace legacy::Vorta): panners and their factory, the
// reverberation engine and its tail blocks.
#include "pan/VortaAmplitudePanners.h"
#include "pan/VortaPan.h"
#include "pan/VortaPanningTypes.h"
#include "pan/VortaSimplePanners.h"
#include "pan/VortaVectorBasedPanning.h"
#include "reverb/VortaShuffle.h"
