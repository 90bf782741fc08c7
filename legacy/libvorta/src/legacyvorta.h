#pragma once
// The older spatialisation library (namespace legacy::Vorta): panners and their factory, the
// reverberation engine and its tail blocks.
#include "pan/VortaAmplitudePanners.h"
#include "pan/VortaDbapPanning.h"
#include "pan/VortaKdTree.h"
#include "pan/VortaKnnPanning.h"
#include "pan/VortaPan.h"
#include "pan/VortaPanningTypes.h"
#include "pan/VortaSimplePanners.h"
#include "pan/VortaVectorBasedPanning.h"
#include "reverb/VortaShuffle.h"
#include "reverb/VortaZorvoVerb.h"
#include "reverb/VortaAirAbsorption.h"
#include "reverb/VortaDelayDistribution.h"
#include "reverb/VortaEarly.h"
#include "reverb/VortaIIRFilter.h"
#include "reverb/VortaReverb.h"
// Butterworth design of the near-field filters and its linear algebra (namespace legacy::zorvodsp).
#include "design/ZorvoDspButterworth.h"
#include "design/ZorvoDspLinearSolvers.h"
#include "design/ZorvoDspSecondOrderSections.h"
#include "design/ZorvoDspStateSpace.h"
