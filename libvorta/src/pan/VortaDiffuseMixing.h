// The fixed mixing matrix that spreads a reverberator's internal channels over loudspeakers
// without regard to any position: each input goes to one or a few outputs along the
// reverberator's channel permutations, and every output has unit energy.
#pragma once

#include "math/ZspMatrix.h"

namespace Vorta::DiffuseMixing
{

// numInputs × numOutputs gains, entry (i, o) from input i to output o:
// - 4, 8 or 16 inputs onto as many outputs: sum and difference pairs (in_o ± in_{N−1−o});
// - otherwise one input per output along the permutation of the outputs (inputs reused when
//   there are more outputs), or every input to one output (outputs shared when there are
//   fewer), then neighbouring columns exchanged so that adjacent outputs take distant inputs;
// - every nonzero column scaled to unit norm.
// With no input or no output every entry is 0.
zsp::Matrix<double> ComputeReverbMixingMatrix(unsigned int numInputs, unsigned int numOutputs);

} // namespace Vorta::DiffuseMixing
