// Shared routines of the pitch externals: the YIN lag estimator, the Hann and cubic tables with
// the fixed-point interpolated read, and the minimal-standard random generator.
#pragma once

#include "Cubic.h"
#include "Handoff.h"
#include "Hann.h"
#include "Random.h"
#include "Yin.h"
