// Umbrella header of the spatialisation library.
#pragma once

#include "filters/VortaAirAbsorption.h"
#include "liravo/LiravoHelper.h"
#include "pan/VortaInterauralTimeDifference.h"
#include "pan/VortaSpread.h"
#include "room/VortaCluster.h"
#include "room/VortaDelgen.h"
#include "room/VortaEarly.h"
#include "room/VortaFDN.h"
#include "room/VortaReverb.h"
#include "utils/KaleidorStrips.h"
#include "utils/VortaApiInfos.h"
#include "utils/VortaDefault.h"
#include "utils/VortaShuffle.h"
#include "utils/VortaSpeakers.h"
#include "utils/VortaVersion.h"
