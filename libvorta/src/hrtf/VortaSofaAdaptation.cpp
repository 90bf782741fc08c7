/*
 * Resolves the name of a SOFA set to a path or web address, and converts positions read from such
 * a set into listener-frame points. A name that is not plainly an address becomes a zsp::File, and
 * the File overload looks for an address hidden in the path before it looks on disk. Positions are
 * read in a fixed order: type and units, dimensions, values, fill-value check, conversion. The
 * dimensions come before the values because the buffers are sized for the expected shape.
 */
#include "hrtf/VortaSofaAdaptation.h"

#include "common/ZspExceptions.h"
#include "common/ZspURL.h"

#include "SOFAFile.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace Vorta
{

namespace
{

bool isSofaWebAddress(zsp::String const& text)
{
    return zsp::URL::IsProbablyAWebsiteURL(text) && text.EndsWithIgnoreCase("sofa");
}

zsp::String workingFolderWithSlash()
{
    // The closing slash makes the prefix test stop at a folder boundary: "/work/" does not match
    // "/workshop/x". The root folder already ends in one and gets no second.
    zsp::String folder = zsp::File::GetCurrentWorkingDirectoryAsString();
    if (!folder.EndsWith('/'))
        folder << "/";
    return folder;
}

} // namespace

zsp::String SOFAAdaptation::GetPathOrUrlForSofa(zsp::String const& name)
{
    if (isSofaWebAddress(name))
        return name;
    return GetPathOrUrlForSofa(zsp::File(zsp::File::TranslateAbsolutePathFromMaxMSP(name)));
}

zsp::String SOFAAdaptation::GetWebAddressInPath(zsp::String const& path)
{
    zsp::String rest = path;
    zsp::String const folder = workingFolderWithSlash();
    if (rest.StartsWith(folder))
        rest = rest.SubString(folder.Length());
    // Files collapse runs of '/', so the scheme's "//" may have become "/".
    for (char const* scheme : {"http:", "https:"})
    {
        // The colon belongs to the prefix, so "http:" cannot match an "https:" address and the
        // order of the two schemes does not matter.
        zsp::String const prefix(scheme);
        if (!rest.StartsWith(prefix + "/"))
            continue;
        zsp::String after = rest.SubString(prefix.Length());
        while (after.StartsWith("/"))
            after = after.SubString(1);
        zsp::String const address = prefix + "//" + after;
        // Case-sensitive, as the scheme test above.
        return address.EndsWith(zsp::String(".sofa")) ? address : zsp::String();
    }
    return {};
}

zsp::String SOFAAdaptation::GetPathOrUrlForSofa(zsp::File const& file)
{
    zsp::String const& path = file.GetFullPathName();
    // This has to come before the disk lookups: an address turned into a path normally names
    // nothing on disk and would end in the exception below.
    zsp::String const address = GetWebAddressInPath(path);
    if (!address.IsEmpty())
        return address;
    // Anything by that name is taken (a folder, a fifo, a loop of links): the outside-file gate
    // then names what it is.
    if (file.Exists())
        return path;
    // Last resort for a path that does not exist here. Unlike above, only a real file is accepted;
    // anything else falls through to the exception.
    zsp::File const relocated = zsp::File::TryToRelocate(path);
    if (!relocated.IsEmpty() && relocated.ExistsAsFile())
        return relocated.GetFullPathName();
    throw zsp::Exception("Couldn't find file " + path.Quoted('"'), ZSP_HERE);
}

zsp::Point3 SOFAAdaptation::ConvertSofaToVortaOrientation(double const* values, zsp::String const& coordinates,
                                                          zsp::String const& units)
{
    // Both names become enum values first, so the overload below does all the checking of type and
    // units. values must point to at least three numbers.
    sofa::Coordinates::Type const type = sofa::Coordinates::GetType(coordinates.GetStdString());
    sofa::Units::Type const unitsType = sofa::Units::GetType(units.GetStdString());
    return SOFAHelper::ConvertSofaToVortaOrientation(values[0], values[1], values[2], type, unitsType);
}

zsp::Point3 SOFAHelper::ConvertSofaToVortaOrientation(double a, double b, double c, sofa::Coordinates::Type type,
                                                      sofa::Units::Type units)
{
    switch (type)
    {
    case sofa::Coordinates::Spherical:
    {
        // The formulas below take angles in degrees, so other units are refused instead of giving
        // a wrong direction.
        if (units != sofa::Units::SphericalUnits)
            throw zsp::Exception("unexpected sofa units :" + zsp::String(sofa::Units::GetName(units)), ZSP_HERE);
        constexpr double radiansPerDegree = std::numbers::pi / 180.0;
        double const azimuth = a * radiansPerDegree;
        double const elevation = b * radiansPerDegree;
        // Azimuth grows towards the left while x points right, hence the minus sign. At distance 1
        // and elevation 0, azimuth 0 gives (0, 1, 0), in front, and azimuth 90 gives about (-1, 0,
        // 0), on the left; elevation 90 gives about (0, 0, 1).
        return {-c * std::sin(azimuth) * std::cos(elevation), c * std::cos(azimuth) * std::cos(elevation),
                c * std::sin(elevation)};
    }
    case sofa::Coordinates::Cartesian:
        if (units != sofa::Units::Meter)
            throw zsp::Exception("unexpected sofa units :" + zsp::String(sofa::Units::GetName(units)), ZSP_HERE);
        // SOFA's x (front) becomes y, and its y (left) becomes a negative x: (1, 2, 3) turns into
        // (-2, 1, 3).
        return {-b, a, c};
    default:
        throw zsp::Exception("unexpected sofa coordinate format : " +
                                 zsp::String(sofa::Coordinates::GetName(type)).Quoted('"'),
                             ZSP_HERE);
    }
}

zsp::StringPairArray SOFAHelper::GetAllAttributes(sofa::File const& file)
{
    std::vector<std::string> names;
    std::vector<std::string> values;
    file.GetAllCharAttributes(names, values);
    zsp::StringPairArray attributes(zsp::Case::Insensitive);
    // Bounded by both lists, so a name without a value is left out and neither vector is read past
    // its end.
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i)
        attributes.Set(zsp::String(names[i]), zsp::String(values[i]));
    return attributes;
}

zsp::Point3 SOFAHelper::GetListenerPosition(sofa::File const& file)
{
    sofa::Coordinates::Type type = sofa::Coordinates::Cartesian;
    sofa::Units::Type units = sofa::Units::Meter;
    if (!file.GetListenerPosition(type, units))
        throw zsp::Exception("couldn't retrieve ListenerPosition:Type or :Units ", ZSP_HERE);
    std::vector<std::size_t> dimensions;
    file.GetVariableDimensions(dimensions, "ListenerPosition");
    // The empty test guards the access to dimensions[0]. A set with a single measurement passes
    // even if declared [M C], as its first dimension is 1 as well.
    if (dimensions.empty() || dimensions[0] != 1)
        throw zsp::Exception("ListenerPosition is [M C] which is not yet supported. Only [I C] is supported.",
                             ZSP_HERE);
    double values[3] = {0.0, 0.0, 0.0};
    if (file.GetListenerPosition(values, 1, 3)) // a failed read leaves the origin
        EnsureWritten(file, "ListenerPosition", values, {1, 3});
    return ConvertSofaToVortaOrientation(values[0], values[1], values[2], type, units);
}

zsp::Point3Array SOFAHelper::GetSourcePositions(sofa::File const& file)
{
    std::size_t const m = file.GetNumMeasurements();
    sofa::Coordinates::Type type = sofa::Coordinates::Cartesian;
    sofa::Units::Type units = sofa::Units::Meter;
    if (!file.GetSourcePosition(type, units))
        throw zsp::Exception("couldn't retrieve SourcePosition or :Units ", ZSP_HERE);
    std::vector<std::size_t> dimensions;
    file.GetVariableDimensions(dimensions, "SourcePosition");
    if (dimensions.size() != 2)
        throw zsp::Exception("unexpected dimensionality for SourcePosition", ZSP_HERE);
    // The buffer below holds m * 3 values, so the variable must have just that shape. The size
    // test above makes both indices valid.
    if (dimensions[0] != m || dimensions[1] != 3)
        throw zsp::Exception("unexpected dimensions for SourcePosition", ZSP_HERE);
    std::vector<double> values(m * 3);
    if (!file.GetSourcePosition(values.data(), m, 3))
        throw zsp::Exception("couldn't retrieve SourcePosition", ZSP_HERE);
    // Checked on the raw values: after conversion a fill value would no longer compare equal. For
    // m = 3 this covers 9 values, of which 3 to 5 form point 1.
    EnsureWritten(file, "SourcePosition", values.data(), {m, 3});
    zsp::Point3Array points(m);
    for (std::size_t i = 0; i < m; ++i)
        points[i] = ConvertSofaToVortaOrientation(values[3 * i], values[3 * i + 1], values[3 * i + 2], type, units);
    return points;
}

// Peels indices off k from the last dimension, which varies fastest. For shape (4, 2, 4) and k =
// 30: 30 % 4 = 2 leaves 7, 7 % 2 = 1 leaves 3, and 3 % 4 = 3, giving "[3][1][2]".
zsp::String SOFAHelper::ValuePlace(char const* variable, std::size_t k, std::vector<std::size_t> const& shape)
{
    std::vector<std::size_t> index(shape.size(), 0);
    for (std::size_t d = shape.size(); d-- > 0;)
    {
        // An extent of 0 counts as 1, since the modulo and division below cannot take 0.
        std::size_t const extent = shape[d] == 0 ? 1 : shape[d];
        index[d] = k % extent;
        k /= extent;
    }
    zsp::String place(variable);
    for (std::size_t i : index)
        place << "[" << zsp::String(static_cast<unsigned long>(i)) << "]";
    return place;
}

void SOFAHelper::EnsureWritten(sofa::File const& file, char const* variable, double const* values,
                               std::vector<std::size_t> const& shape)
{
    double fill = 0.0;
    // Without a fill value to compare with, nothing can be told about the values and they are
    // accepted.
    if (!file.GetFillValue(variable, fill))
        return;
    // The product of the extents must not exceed the number of values passed in. An extent of 0
    // makes it 0 and nothing is tested; an empty shape means one value.
    std::size_t count = 1;
    for (std::size_t extent : shape)
        count *= extent;
    for (std::size_t k = 0; k < count; ++k)
        if (values[k] == fill)
            throw zsp::Exception(ValuePlace(variable, k, shape) + " holds the netCDF fill value (" +
                                     zsp::String(fill, zsp::String("%g")) + "): the file never wrote it",
                                 ZSP_HERE, false);
}

} // namespace Vorta
