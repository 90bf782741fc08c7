/*
 * Pairs vector-base panner types and the diffuse role with functions that make such panners, in
 * one table for the factory.
 */
#include "pan/VortaVectorBasePanners.h"

#include "pan/VortaDiffusePanning.h"
#include "pan/VortaVbPanning.h"
#include "pan/VortaVbap2DPanning.h"
#include "pan/VortaVbap3DPanning.h"

namespace Vorta
{
namespace
{

// Wraps a constructor, whose address cannot be taken, in a plain function the table can point to.
template <class Panner>
Pan* construct(unsigned int numInputs, unsigned int numOutputs)
{
    return new Panner(numInputs, numOutputs);
}

} // namespace

zsp::Vector<PanCreatorEntry> const& GetVectorBasePanCreators()
{
    // Built on the first call and then shared by reference, so callers must not expect a copy of
    // their own.
    static zsp::Vector<PanCreatorEntry> const entries{
        {Pan::Type::Vbap2D, Pan::SubType::Direct, &construct<Vbap2DPanning>},
        {Pan::Type::Vbip2D, Pan::SubType::Direct, &construct<Vbip2DPanning>},
        {Pan::Type::Vbap3D, Pan::SubType::Direct, &Vbap3DPanning::Create},
        {Pan::Type::Vbip3D, Pan::SubType::Direct, &Vbip3DPanning::Create},
        {Pan::Type::Vbap, Pan::SubType::Direct, &construct<VbapPanning>},
        {Pan::Type::Vbip, Pan::SubType::Direct, &construct<VbipPanning>},
        {Pan::Type::Null, Pan::SubType::Diffuse, &DiffusePanning::Create},
    };
    return entries;
}

} // namespace Vorta
