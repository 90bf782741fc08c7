// Shared routines of the pitch externals: the YIN lag estimator, the Hann and cubic tables with
// the fixed-point interpolated read, the minimal-standard random generator, the input stage
// (held samples, averaging along the stream) and the hand-overs between the main and the audio
// thread.
#pragma once

#include "Cubic.h"
#include "Handoff.h"
#include "Hann.h"
#include "InputStage.h"
#include "Random.h"
#include "RealTimeCheck.h"
#include "ReportQueue.h"
#include "ValueExchange.h"
#include "Yin.h"
#include "YinEstimator.h"
