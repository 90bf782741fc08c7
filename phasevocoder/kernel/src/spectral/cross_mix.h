// Spectral cross-synthesis of two analysed frames into one, bin by bin: amplitudes mixed by two
// weights plus a weighted power of their product, frequencies by the two phase weights, and the
// phases with their phase-synchronisation data taken from the input whose phase weight dominates
// (regions narrowed and weak transient bins dropped as the dominance fades), or dropped when
// neither dominates.
#pragma once

class DataFrame;

namespace tmx_internal
{

// The three frames are distinct; out is prepared by the caller. A right flank of the dominant
// input's phase-synchronisation code without a centre before it ends the run (MessageDie).
void crossMix(const DataFrame* in1, const DataFrame* in2, DataFrame* out, float ampConst1, float ampConst2,
              float phaseConst1, float phaseConst2, float coFactor, float amp2Exp, float spsScale);

} // namespace tmx_internal
