// Umbrella header of the signal-processing library.
#pragma once

#include "geometry/ZspPoint3.h"
#include "geometry/ZspQuaternion.h"
#include "math/ZspArray.h"
#include "math/ZspComplex.h"
#include "math/ZspFactorial.h"
#include "math/ZspScopedNoDenormals.h"
