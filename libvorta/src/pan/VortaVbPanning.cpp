/*
 * Binds the layout-following template to its two concrete panners, which differ in their inner
 * panner types and in whether an inner panner is reused.
 */
#include "pan/VortaVbPanning.h"

#include "utils/VortaSpeakers.h"

namespace Vorta
{

VbapPanning::VbapPanning(unsigned int numInputs, unsigned int numOutputs)
    : VbPanning(numInputs, numOutputs, Type::Vbap, Type::Vbap2D)
{
    // Set here and not in the base constructor, where a virtual call could not yet reach this
    // class's updateSpeakerPositions. The base has just started planar, so the dimension is 2.
    SetLoudspeakerPositions(Speakers::GetDefaultPositionsForDimension(numOutputs, Is2DPanner() ? 2 : 3),
                            zsp::Immediateness::Immediate);
}

VbapPanning::~VbapPanning() = default;

void VbapPanning::updateSpeakerPositions(zsp::Point3Array const& localSpeakers, zsp::Immediateness const& immediateness)
{
    update(localSpeakers, immediateness, Type::Vbap2D, Type::Vbap3D, true);
}

VbipPanning::VbipPanning(unsigned int numInputs, unsigned int numOutputs)
    : VbPanning(numInputs, numOutputs, Type::Vbip, Type::Vbip2D)
{
    SetLoudspeakerPositions(Speakers::GetDefaultPositionsForDimension(numOutputs, Is2DPanner() ? 2 : 3),
                            zsp::Immediateness::Immediate);
}

VbipPanning::~VbipPanning() = default;

void VbipPanning::updateSpeakerPositions(zsp::Point3Array const& localSpeakers, zsp::Immediateness const& immediateness)
{
    // Without reuse, even a layout of the same kind discards the inner panner.
    update(localSpeakers, immediateness, Type::Vbip2D, Type::Vbip3D, false);
}

} // namespace Vorta
