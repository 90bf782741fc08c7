// Umbrella header of the spatialisation library.
#pragma once

#include "liravo/LiravoHelper.h"
#include "room/VortaDelgen.h"
#include "utils/KaleidorStrips.h"
#include "utils/VortaApiInfos.h"
#include "utils/VortaDefault.h"
#include "utils/VortaVersion.h"
