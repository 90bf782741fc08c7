/*
 * Decides whether a channel count or a normalisation suits a dimension, and builds the texts that
 * describe outlets, formats and encoder settings. The two channel checks turn a count into a
 * possibly fractional order and leave the verdict to isWholeNumber(). The throwing normalisation
 * check wraps the non-throwing one, so both give the same message.
 */
#include "hoa/VortaHoaHelper.h"

#include "common/ZspExceptions.h"
#include "common/ZspString.h"
#include "common/ZspStringFormatting.h"
#include "hoa/VortaHoaEncodingInfos.h"
#include "hoa/VortaHoaEncodingVector.h"

#include <cmath>
#include <cstdint>
#include <locale>

namespace Vorta
{

namespace
{

bool isWholeNumber(float x) noexcept
{
    // Converting a float beyond the 64-bit range to an integer is undefined, so NaN, infinities
    // and values close to 2^63 (about 9.22e18) are refused first.
    if (!std::isfinite(x) || std::fabs(x) >= 9.2e18f)
        return false;
    // 1.5 truncates to 1 and fails the comparison; −1 wraps to 4294967295 and fails too, so a
    // negative order is refused.
    auto const truncated = static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(x)));
    return static_cast<float>(truncated) == x;
}

} // namespace

bool HoaHelper::FitsOrder2D(unsigned int numChannels) noexcept
{
    // 5 channels give 2.0 and fit; 4 give 1.5 and 0 gives −0.5, which do not.
    return isWholeNumber((static_cast<float>(numChannels) - 1.0f) * 0.5f);
}

bool HoaHelper::FitsOrder3D(unsigned int numChannels) noexcept
{
    // 16 channels give 3.0 and fit; 8 give about 1.83 and 0 gives −1, which do not.
    return isWholeNumber(std::sqrt(static_cast<float>(numChannels)) - 1.0f);
}

void HoaHelper::EnsureValidNormalization(zsp::SphericalHarmonic::Norm const& norm, unsigned int dimension)
{
    std::string reason; // grows only for a refusal
    zsp::BoundedText why(reason, true);
    if (!IsValidNormalization(norm, dimension, why))
        throw zsp::Exception(zsp::String(reason), zsp::SourceLineInfo("VortaHoaHelper", 41));
}

bool HoaHelper::IsValidNormalization(zsp::SphericalHarmonic::Norm const& norm, unsigned int dimension,
                                     zsp::BoundedText& why)
{
    // On success `why` is left untouched.
    if (zsp::SphericalHarmonic::IsValidNormalizationForDimension(norm, dimension))
        return true;
    why << "invalid normalization for " << dimension << "D" << " HOA : ";
    why.Quoted(zsp::SphericalHarmonic::GetNormalizationName(norm).ToStringView());
    return false;
}

zsp::String HoaHelper::GetOutletDescription(int index, unsigned int dimension, zsp::PatchCordType const& cord)
{
    // The index must be known to be non-negative before the cast below, where −1 would become a
    // huge channel number.
    if (cord.value != zsp::PatchCordType::kOneCordPerChannel || index < 0)
        return zsp::String();
    auto const channel = static_cast<unsigned int>(index);
    return "output #" + zsp::String(channel + 1) + " : " +
           zsp::SphericalHarmonic::GetHarmonicName(channel, dimension, zsp::SphericalHarmonic::Sorting::ACN, true);
}

zsp::String HoaHelper::getHoaDescription(unsigned int order, unsigned int dimension,
                                         zsp::SphericalHarmonic::Sorting const& sorting)
{
    unsigned int const count = zsp::SphericalHarmonic::OrderToNumberOfComponents(order, dimension);
    zsp::String text = zsp::StringFormatting::IntToNth(order) + " order" + " HOA " + zsp::String(dimension) + "D" +
                       " (" + zsp::String(count) + (count > 1 ? " channels" : " channel");
    // A single channel has no ordering to name.
    if (count > 1)
        text << " " << zsp::SphericalHarmonic::GetSortingName(sorting);
    text << ")";
    return text;
}

void HoaEncodingInfos::Print(std::ostream& stream) const
{
    // The classic locale gives a decimal point and no digit grouping. Each field ends with a
    // newline because HoaPanning::PrintInfos() splits the text there.
    std::locale const previous = stream.imbue(std::locale::classic());
    stream << "order : " << order << "\n";
    stream << "encoding norm : " << zsp::SphericalHarmonic::GetNormalizationName(normalization).GetStdString() << "\n";
    stream << "nfc compensation : " << (nfcCompensation ? "true" : "false") << "\n";
    stream << "nfc high pass : " << (nfcHighPass ? "true" : "false") << "\n";
    stream << "nfc speakers radius : " << nfcSpeakersRadius << " m" << "\n";
    stream << "computation mode : " << HoaEncodingVector::GetModeName(computationMode).GetStdString() << "\n";
    stream.imbue(previous);
}

} // namespace Vorta
