/*
 * Turns a source direction into three or four surround gains. A layout change stores the azimuths
 * of the left and right speakers as the front corners and re-pans; Convert then maps the direction
 * to a point on the virtual square, takes its corner weights and folds them onto the outputs. The
 * weights act as powers until the square root at the end.
 */
#include "pan/VortaSurroundPanning.h"

#include "math/ZspArray.h"
#include "pan/VortaNullPanning.h"
#include "pan/VortaRecursivePanning.h"

#include <algorithm>

namespace Vorta
{

Pan* SurroundPanning::Create(unsigned int numInputs, unsigned int numOutputs)
{
    if (numOutputs == 3 || numOutputs == 4)
        return new SurroundPanning(numInputs, numOutputs);
    return new NullPanning(numInputs, numOutputs);
}

SurroundPanning::SurroundPanning(unsigned int numInputs, unsigned int numOutputs)
    : AmplitudePanning(numInputs, numOutputs, Type::Surround)
{
}

SurroundPanning::~SurroundPanning() = default;

zsp::String SurroundPanning::GetOutletDescription(int index, zsp::PatchCordType const& /*cord*/) const
{
    static char const* const three[] = {"L", "R", "S"};
    static char const* const four[] = {"L", "C", "R", "S"};
    unsigned int const n = GetNumOutputs();
    if (n != 3 && n != 4)
        return zsp::String();
    // The sign is tested first, because a negative index would turn into a huge unsigned value in
    // the cast.
    if (index < 0 || static_cast<unsigned int>(index) >= n)
        return zsp::String("dumpout");
    return zsp::String(n == 3 ? three[index] : four[index]);
}

void SurroundPanning::updateSpeakerPositions(zsp::Point3Array const& localSpeakers,
                                             zsp::Immediateness const& immediateness)
{
    unsigned int const n = static_cast<unsigned int>(localSpeakers.Size());
    if (n == 3 || n == 4)
    {
        cornerAzimuths[0] = localSpeakers[0].GetNavigationalAzimuth();
        // Right is speaker 1 in L, R, S but speaker 2 in L, C, R, S, where 1 is the centre.
        cornerAzimuths[1] = localSpeakers[n == 3 ? 1 : 2].GetNavigationalAzimuth();
    }
    forceUpdate(immediateness);
}

void SurroundPanning::Convert(zsp::Point3 const& localPosition, zsp::VectorSpan<double>& g, unsigned int /*source*/)
{
    double p = 0.0, q = 0.0;
    RecursivePanning::panc(localPosition.GetNavigationalAzimuth(), localPosition.GetNavigationalElevation(),
                           localPosition.Length(), cornerAzimuths.data(), p, q);
    RecursivePanning::CornerWeights const w = RecursivePanning::cornerWeights(p, q);

    switch (g.Size())
    {
    case 3:
        g[0] = w.LF();
        g[1] = w.RF();
        // Both rear corners feed the one surround channel; the clamp keeps rounding from pushing
        // the power outside 0 to 1.
        g[2] = std::clamp(w.RB() + w.LB(), 0.0, 1.0);
        break;
    case 4:
    {
        // The front pair is spread over left, centre and right, so a source straight ahead gives
        // 0, 1, 0.
        RecursivePanning::Split const front = RecursivePanning::split(w.LF(), w.RF());
        g[0] = front.a;
        g[1] = front.middle;
        g[2] = front.b;
        g[3] = w.B;
        break;
    }
    default: std::fill(g.begin(), g.end(), 0.0); return;
    }
    // Powers become amplitudes: 0.6 right and 0.4 surround give √0.6 and √0.4, whose squares add
    // up to 1.
    zsp::Array::Sqrt(g.Data(), g.Size());
}

} // namespace Vorta
