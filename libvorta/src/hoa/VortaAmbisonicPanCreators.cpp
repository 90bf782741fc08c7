/*
 * Links each pair of panner type and role to the static creation function that builds the matching
 * ambisonic panner. The result is one constant table, handed out by reference.
 */
#include "hoa/VortaAmbisonicPanCreators.h"

#include "hoa/VortaAmbisonicEquivalentPanning.h"
#include "hoa/VortaHoaDiffusePanning.h"
#include "hoa/VortaHoaPanning.h"
#include "hoa/VortaNFCHoaPanning.h"

namespace Vorta
{

zsp::Vector<PanCreatorEntry> const& GetAmbisonicPanCreators()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The NFC-HOA types share the diffuse creators of the HOA types of the same dimension,
    // because the diffuse class depends on the dimension alone.
    static zsp::Vector<PanCreatorEntry> const entries{
        {Pan::Type::BFormat, Pan::SubType::Direct, &AmbisonicPanning::Create},
        {Pan::Type::Hoa2D, Pan::SubType::Direct, &HOA2DPanning::Create},
        {Pan::Type::Hoa3D, Pan::SubType::Direct, &HOA3DPanning::Create},
        {Pan::Type::Aep2D, Pan::SubType::Direct, &AmbisonicEquivalentPanningAnalytic2D::Create},
        {Pan::Type::Aep3D, Pan::SubType::Direct, &AmbisonicEquivalentPanningAnalytic3D::Create},
        {Pan::Type::NfcHoa2D, Pan::SubType::Direct, &NFCHoaPanning2D::Create},
        {Pan::Type::NfcHoa3D, Pan::SubType::Direct, &NFCHoaPanning3D::Create},
        {Pan::Type::Hoa2D, Pan::SubType::Diffuse, &HoaDiffusePanning2D::Create},
        {Pan::Type::NfcHoa2D, Pan::SubType::Diffuse, &HoaDiffusePanning2D::Create},
        {Pan::Type::Hoa3D, Pan::SubType::Diffuse, &HoaDiffusePanning3D::Create},
        {Pan::Type::NfcHoa3D, Pan::SubType::Diffuse, &HoaDiffusePanning3D::Create},
    };
    return entries;
}

} // namespace Vorta
