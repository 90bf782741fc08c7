/*
 * Turns source positions into ambisonic channel gains, either at any order through
 * HoaEncodingVector or at first order with fixed W, X, Y, Z formulas. The Create() functions check
 * the channel count first and hand back a NullPanning when it fits no format. In HoaPanning the
 * order follows from the output count, and the normalisation is held both here and in the encoding
 * vector, so the two must change together. The remaining methods describe the settings, outlets
 * and messages.
 */
#include "hoa/VortaHoaPanning.h"

#include "hoa/VortaHoaHelper.h"
#include "pan/VortaNullPanning.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace Vorta
{

namespace
{
using Norm = zsp::SphericalHarmonic::Norm;

// A dimension other than 2 or 3 falls back to N3D.
Norm defaultNormalization(unsigned int dimension)
{
    return dimension == 2 ? Norm::SN2D : dimension == 3 ? Norm::SN3D : Norm::N3D;
}
} // namespace

// ---- HOA encoder ----

HoaPanning::HoaPanning(unsigned int numInputs, unsigned int numOutputs, unsigned int dimension_)
    : AmplitudePanning(numInputs, numOutputs, dimension_ == 3 ? Type::Hoa3D : Type::Hoa2D),
      dimension(dimension_),
      normalization(defaultNormalization(dimension_)),
      harmonics(numOutputs),
      encodingVector(zsp::SphericalHarmonic::NumberOfComponentsToOrder(numOutputs, dimension_), dimension_,
                     defaultNormalization(dimension_), HoaEncodingVector::DefaultMode)
{
    // Requested last, once the encoding vector and the buffer that Convert() fills have been
    // constructed.
    forceUpdate(zsp::Immediateness::Ramped);
}

HoaPanning::~HoaPanning() = default;

unsigned int HoaPanning::GetHoaOrder() const
{
    // Derived on each call and not stored: 16 outputs in 3-D give order 3.
    return zsp::SphericalHarmonic::NumberOfComponentsToOrder(GetNumOutputs(), dimension);
}

void HoaPanning::Convert(zsp::Point3 const& localPosition, zsp::VectorSpan<double>& row, unsigned int /*source*/)
{
    // `harmonics` is a member reused as scratch space, so its content lasts until the next call on
    // this object.
    encodingVector.GetRealSphericalHarmonics(harmonics, localPosition);
    // The shorter length wins; row entries beyond the harmonics keep their earlier values.
    unsigned long const n = std::min<unsigned long>(row.Size(), harmonics.Size());
    for (unsigned long k = 0; k < n; ++k)
        row[k] = harmonics[k];
}

void HoaPanning::SetEncodingNormalization(Norm const& norm)
{
    // Throws before anything is changed, so a refused normalisation leaves the encoder as it was.
    HoaHelper::EnsureValidNormalization(norm, dimension);
    // An unchanged value costs neither a table rebuild nor an update.
    if (norm == normalization)
        return;
    // GetHoaEncodingInfos() reports this copy while Convert() uses the one inside encodingVector.
    // The update comes after both are set, so that it works with the new normalisation.
    normalization = norm;
    encodingVector.SetNormalization(norm);
    forceUpdate(zsp::Immediateness::Ramped);
}

void HoaPanning::SetHoaComputationMode(HoaEncodingMode const& mode) { encodingVector.SetMode(mode); }

// An unknown word throws and leaves the current mode in place.
void HoaPanning::SetHoaComputationMode(zsp::String const& mode) { encodingVector.SetMode(mode); }

HoaEncodingInfos HoaPanning::GetHoaEncodingInfos() const
{
    HoaEncodingInfos infos;
    infos.order = GetHoaOrder();
    infos.normalization = normalization;
    // The nfc fields are constants for this encoder: both flags off and a radius of 1 m.
    infos.nfcCompensation = false;
    infos.nfcHighPass = false;
    infos.nfcSpeakersRadius = 1.0;
    infos.computationMode = encodingVector.GetMode();
    return infos;
}

void HoaPanning::PrintInfos(zsp::StringArray& infos) const
{
    // The base class entries come first; the six lines written by Print() then follow as one entry
    // each.
    Pan::PrintInfos(infos);
    std::ostringstream text;
    GetHoaEncodingInfos().Print(text);
    for (zsp::String const& line : zsp::StringArray::SplitString(text, "\n", false))
        if (line.IsNotEmpty()) // the piece after the last newline
            infos.PushBack(line);
}

zsp::String HoaPanning::GetOutletDescription(int index, zsp::PatchCordType const& cord) const
{
    if (cord.value == zsp::PatchCordType::kOneCordPerChannel)
    {
        // HoaHelper does not know the number of outputs, so the upper bound has to be checked
        // here.
        if (index >= 0 && static_cast<unsigned int>(index) < GetNumOutputs())
            return HoaHelper::GetOutletDescription(index, dimension, cord);
        return "dumpout";
    }
    // A multichannel cord carries all components on outlet 0: 16 outputs in 3-D read "output - 3rd
    // order HOA 3D (16 channels ACN)". Other indices are the dumpout.
    if (cord.IsMultichannel() && index == 0)
        return "output - " +
               HoaHelper::getHoaDescription(GetHoaOrder(), dimension, zsp::SphericalHarmonic::Sorting::ACN);
    return "dumpout";
}

zsp::OscDocumentation HoaPanning::getOscDocumentation() const
{
    zsp::OscDocumentation doc;
    doc.Add(zsp::OscAddressPattern("/source/[index]/mute"), 'b', "mute the i-th source", "mute source");
    doc.Add(zsp::OscDocumentation::GetSourcePositionDoc());
    // The accepted names come from the spherical harmonics library, so this text follows its list.
    doc.Add(zsp::OscAddressPattern("/norm"), 's', "set HOA normalization", "",
            zsp::SphericalHarmonic::GetListOfNormalization(", "));
    doc.Add(zsp::OscAddressPattern("/order"), 'u', "set HOA order", "");
    doc.Add(zsp::OscAddressPattern("/dimension"), 'u', "set HOA dimension", "", "2, 3");
    return doc;
}

zsp::MaxMspDocumentation HoaPanning::GetMaxMspDocumentation() const
{
    zsp::MaxMspDocumentation documentation;
    documentation.digest = "HOA encoder";
    documentation.description =
        "The HOA encoder generates HOA-encoded signals. HOA signals cannot be played back directly: they must be "
        "decoded, for instance by the vorta5.hoa.decoder~ external. The components are ordered in ACN (see "
        "vorta5.hoa.sorting~ for other orderings). The encoder does what vorta5.pan~ does with \"/panning/type "
        "hoa2d\" or \"/panning/type hoa3d\".";
    documentation.seeAlso = "vorta5.hoa.decoder~, vorta5.hoa.sorting~, vorta5.hoa.scope~, vorta5.pan~, vorta5.viewer";
    return documentation;
}

HOA2DPanning::~HOA2DPanning() = default;
HOA3DPanning::~HOA3DPanning() = default;

Pan* HOA2DPanning::Create(unsigned int numInputs, unsigned int numOutputs)
{
    // 5 outputs make order 2, while 4 fit no 2-D order and give a NullPanning. The object comes
    // from new and belongs to the caller.
    if (numOutputs == 0 || !HoaHelper::FitsOrder2D(numOutputs))
        return NullPanning::Create(numInputs, numOutputs);
    return new HOA2DPanning(numInputs, numOutputs);
}

Pan* HOA3DPanning::Create(unsigned int numInputs, unsigned int numOutputs)
{
    // 9 outputs make order 2; 8 fit no 3-D order and give a NullPanning.
    if (numOutputs == 0 || !HoaHelper::FitsOrder3D(numOutputs))
        return NullPanning::Create(numInputs, numOutputs);
    return new HOA3DPanning(numInputs, numOutputs);
}

// ---- first order, fixed channels ----

AmbisonicPanning::AmbisonicPanning(unsigned int numInputs, unsigned int numOutputs)
    : AmplitudePanning(numInputs, numOutputs, Type::BFormat)
{
    forceUpdate(zsp::Immediateness::Ramped);
}

AmbisonicPanning::~AmbisonicPanning() = default;

Pan* AmbisonicPanning::Create(unsigned int numInputs, unsigned int numOutputs)
{
    // Three outputs carry W, X, Y and four add Z; Convert() has formulas for these two sizes
    // alone.
    if (numOutputs != 3 && numOutputs != 4)
        return NullPanning::Create(numInputs, numOutputs);
    return new AmbisonicPanning(numInputs, numOutputs);
}

zsp::String AmbisonicPanning::GetOutletDescription(int index, zsp::PatchCordType const& /*cord*/) const
{
    static char const* const names[] = {"W", "X", "Y", "Z"};
    // With three outputs index 3 is already the dumpout, not Z.
    if (index >= 0 && static_cast<unsigned int>(index) < std::min(4u, GetNumOutputs()))
        return names[index];
    return "dumpout";
}

void AmbisonicPanning::Convert(zsp::Point3 const& p, zsp::VectorSpan<double>& row, unsigned int /*source*/)
{
    double azimuth = 0.0;
    double colatitude = 0.0;
    HoaEncodingVector::GetDirection(p, azimuth, colatitude);
    // GetDirection() measures from straight up, so a colatitude of 90 degrees is elevation 0.
    double const elevation = std::numbers::pi / 2.0 - colatitude;
    double const c = std::cos(elevation);
    if (row.Size() == 3)
    {
        double const k = std::sqrt(2.0) / std::sqrt(3.0);
        // W makes up for what X and Y lose with height, so the three squares sum to 1. On the
        // horizon W is 1/√3 ≈ 0.577 and X² + Y² = 2/3; straight up W is 1 and X and Y are
        // practically 0.
        row[0] = std::sqrt(1.0 - (2.0 / 3.0) * c * c);
        row[1] = k * std::cos(azimuth) * c;
        row[2] = k * std::sin(azimuth) * c;
    }
    else if (row.Size() == 4)
    {
        // Here W is constant and X² + Y² + Z² = 2 for any direction. A source at +x gives about
        // 0.577, 1.414, 0, 0. A row of another size is left untouched.
        row[0] = 1.0 / std::sqrt(3.0);
        row[1] = std::sqrt(2.0) * std::cos(azimuth) * c;
        row[2] = std::sqrt(2.0) * std::sin(azimuth) * c;
        row[3] = std::sqrt(2.0) * std::sin(elevation);
    }
}

} // namespace Vorta
