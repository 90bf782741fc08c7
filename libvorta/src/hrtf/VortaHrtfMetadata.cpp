/*
 * Translates HRTF architectures and filter types to and from keywords, and clears, tests and
 * prints the description of a set. Parsing goes through two keyword maps built on first use, while
 * the naming functions return an empty string for values without a printable name. Printing
 * funnels through printLine, which aligns the labels; the overload that fills a string array
 * prints to a stream first and splits the text, so both outputs hold the same lines.
 */
#include "hrtf/VortaHrtfMetadata.h"

#include "containers/ZspStringMap.h"

#include <ostream>
#include <sstream>
#include <string>

namespace Vorta
{

namespace Hrtfs
{

namespace
{

zsp::StringMap<Architecture> const& architectureMap()
{
    // The lambda fills the map once and lets it be const afterwards. Initialisation of a local
    // static is thread-safe, so concurrent first lookups are fine.
    static zsp::StringMap<Architecture> const map = [] {
        zsp::StringMap<Architecture> m;
        m.Add(Architecture::Binaural, {"Binaural"});
        m.Add(Architecture::NearfieldCompensationFilter, {"NearfieldCompensationFilter"});
        m.Add(Architecture::BinauralToTransauralShufflerSymmetric, {"BinauralToTransauralShufflerSymmetric"});
        m.Add(Architecture::BinauralToTransauralShufflerAsymmetric, {"BinauralToTransauralShufflerAsymmetric"});
        m.Add(Architecture::BinauralToTransauralRecursiveSymmetric, {"BinauralToTransauralRecursiveSymmetric"});
        m.Add(Architecture::BinauralToTransauralRecursiveAsymmetric, {"BinauralToTransauralRecursiveAsymmetric"});
        m.Add(Architecture::BinauralToTransauralFeedForwardSymmetric,
              {"BinauralToTransauralFeedForwardSymmetric"});
        m.Add(Architecture::BinauralToTransauralFeedForwardAsymmetric,
              {"BinauralToTransauralFeedForwardAsymmetric"});
        m.Add(Architecture::BinauralToTransauralLeastSquares, {"BinauralToTransauralLeastSquares"});
        m.Add(Architecture::Unspecified, {"unspecified"});
        return m;
    }();
    return map;
}

zsp::StringMap<FilterType> const& filterTypeMap()
{
    static zsp::StringMap<FilterType> const map = [] {
        zsp::StringMap<FilterType> m;
        // Several keywords lead to one enumerator; files may use any of them, while
        // GetFilterTypeName answers "BiquadCells".
        m.Add(FilterType::BiquadCells, {"BiquadCells", "Biquads", "Biquad", "BIQUAD"});
        m.Add(FilterType::FIR, {"FIR"});
        m.Add(FilterType::SH_COEFF, {"SH_COEFF"});
        m.Add(FilterType::Unknown, {"unknown"});
        return m;
    }();
    return map;
}

} // namespace

Architecture GetArchitecture(zsp::String const& keyword)
{
    return architectureMap().GetValueOrThrow(keyword, "invalid hrtf type : ", ZSP_HERE);
}

FilterType GetFilterType(zsp::String const& keyword)
{
    return filterTypeMap().GetValueOrThrow(keyword, "invalid hrtf filter type : ", ZSP_HERE);
}

zsp::String GetArchitectureName(Architecture const& architecture)
{
    auto const value = static_cast<std::int32_t>(architecture);
    // Tested before the map is asked, so a value cast from outside the enum gives an empty name.
    // Unspecified (9) falls out here too, despite its map entry. A new architecture needs a map
    // entry and a higher limit.
    if (value < 0 || value > 8)
        return zsp::String();
    return architectureMap().GetPrimaryKey(architecture);
}

zsp::String GetFilterTypeName(FilterType const& filterType)
{
    switch (filterType)
    {
    case FilterType::BiquadCells: return "BiquadCells";
    case FilterType::FIR: return "FIR";
    case FilterType::SH_COEFF: return "SH_COEFF";
    // Unknown ends here, so "unknown" can be parsed but is never printed.
    default: return zsp::String();
    }
}

} // namespace Hrtfs

namespace
{

template <typename T>
zsp::String numberText(T value)
{
    std::ostringstream os; // default stream formatting, "C" locale of a fresh stream
    // A fresh stream takes the global locale, which might group digits as "44,100"; the classic
    // locale prevents that. Default precision keeps six significant digits, so 44117.647 becomes
    // 44117.6.
    os.imbue(std::locale::classic());
    os << value;
    return zsp::String(os.str());
}

} // namespace

void SofaMetadata::Clear()
{
    name = zsp::String();
    numMeasurements = numReceivers = numEmitters = numDataSamples = 0;
    samplerate = 0.0;
    attributes.Clear();
}

bool SofaMetadata::IsEmpty() const
{
    // The rate is compared exactly, which works because the cleared state is exactly 0.0.
    return name.IsEmpty() && numMeasurements == 0 && numReceivers == 0 && numEmitters == 0 &&
           numDataSamples == 0 && samplerate == 0.0 && attributes.IsEmpty();
}

void SofaMetadata::printLine(std::ostream& os, zsp::String const& label, zsp::String const& value)
{
    std::string text = label.GetStdString();
    // Without this test the unsigned subtraction would wrap for labels over 40 characters. Those
    // are printed whole, which moves their separator to the right.
    if (text.size() < 40)
        text.append(40 - text.size(), ' ');
    os << text << " : " << value.GetStdString() << '\n';
}

void SofaMetadata::printCounts(std::ostream& os) const
{
    printLine(os, "numMeasurements", numberText(numMeasurements));
    printLine(os, "numReceivers", numberText(numReceivers));
    printLine(os, "numEmitters", numberText(numEmitters));
    printLine(os, "numDataSamples", numberText(numDataSamples));
    printLine(os, "sampling rate", numberText(samplerate));
}

void SofaMetadata::printAttributes(std::ostream& os) const
{
    zsp::StringArray const& keys = attributes.GetAllKeys();
    zsp::StringArray const& values = attributes.GetAllValues();
    // Keys and values are parallel arrays: entry i of one belongs to entry i of the other.
    for (unsigned long i = 0; i < keys.Size(); ++i)
        printLine(os, keys[i], values[i]);
}

void SofaMetadata::Print(std::ostream& os) const
{
    printCounts(os);
    printAttributes(os);
}

void SofaMetadata::Print(zsp::StringArray& lines) const
{
    std::ostringstream os;
    os.imbue(std::locale::classic());
    // A virtual call: for an HrtfMetadata it reaches the derived stream version, so the lines
    // carry that class's labels.
    Print(static_cast<std::ostream&>(os));
    lines = zsp::StringArray::SplitString(zsp::String(os.str()), zsp::String("\n"), true);
}

void HrtfMetadata::Clear()
{
    // The qualified call runs the base version; an unqualified one would call this function again
    // without end.
    SofaMetadata::Clear();
    architecture = Hrtfs::Architecture::Unspecified;
    filterType = Hrtfs::FilterType::Unknown;
}

bool HrtfMetadata::IsEmpty() const
{
    return SofaMetadata::IsEmpty() && architecture == Hrtfs::Architecture::Unspecified &&
           filterType == Hrtfs::FilterType::Unknown;
}

void HrtfMetadata::Print(std::ostream& os) const
{
    // Replaces the base's count lines with its own labels and order, and leaves out numEmitters.
    // Attributes come last, as in the base.
    printLine(os, "hrtf type", Hrtfs::GetArchitectureName(architecture));
    printLine(os, "filter type", Hrtfs::GetFilterTypeName(filterType));
    printLine(os, "coefficients", numberText(numDataSamples));
    printLine(os, "channels", numberText(numReceivers));
    printLine(os, "sampling rate", numberText(samplerate));
    printLine(os, "points", numberText(numMeasurements));
    printAttributes(os);
}

// Overriding the stream version hides the base's overloads of Print in this class, so this one has
// to be declared again to stay callable on an HrtfMetadata.
void HrtfMetadata::Print(zsp::StringArray& lines) const { SofaMetadata::Print(lines); }

HrtfMetadata const& HrtfMetadata::Empty()
{
    // Shared by all callers, hence const: whoever wants to change it has to take a copy.
    static HrtfMetadata const empty;
    return empty;
}

} // namespace Vorta
