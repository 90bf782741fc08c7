#pragma once
// The sinusoid/noise remix of "-vu_remix": the text "sinusoid gain[,noise gain[,V|Fn]]" read into
// two run-time gains (each a constant, a real-time slot "@n@" or a break-point file) and the
// limit of the mixing (V: below the voiced/unvoiced frequency, Fn: below n times F0). Shared by
// the analysis' peak stage and the synthesis module, which read and print it alike.

#include <cmath>
#include <string>

#include "params/parameter_handler.h"

using RemixGainHandler = tmx_2_99_122::ParameterHandler<false>;

// A sinusoid or noise gain as the remix applies it. Gains are amplitude factors, taken within
// +-16 (24 dB, as the envelope scaling's headroom) so that a huge value set in real time cannot
// overflow the synthesis; NaN is 0.
inline float boundedRemixGain(float g) { return std::isnan(g) ? 0.0f : g < -16.0f ? -16.0f : g > 16.0f ? 16.0f : g; }

// Binds sinusoid from the text before the first comma; the noise gain and the limit are read only
// when a sinusoid gain is given. A gain left out stays inactive (isInitialised() false).
void parseRemixGains(const std::string& text, RemixGainHandler& sinusoid, RemixGainHandler& noise, bool& belowVuf,
                     float& belowNF0, RemixGainHandler::RtVector& rt, int channel);

// The parameter lines of a remix with a sinusoid gain (nothing otherwise): the gains (their range
// when they vary), the limit and the residual switch, with the slope settings the residual uses.
void printRemixGains(const RemixGainHandler& sinusoid, const RemixGainHandler& noise, bool belowVuf, float belowNF0,
                     bool useResidual, int slopeCount, double maxSlope);
