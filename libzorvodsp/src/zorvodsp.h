// Umbrella header of the signal-processing library.
#pragma once

#include "math/ZspComplex.h"
