// What the HRTF sets need around the SOFA reader: turning the name a user gave into a local path
// or a web address, SOFA positions into the listener frame, and the file's text attributes,
// listener and source positions. No state; any thread.
#pragma once

#include "common/ZspString.h"
#include "containers/ZspStringPairArray.h"
#include "files/ZspFile.h"
#include "geometry/ZspPoint3.h"
#include "geometry/ZspPoint3Array.h"

#include "SOFACoordinates.h"
#include "SOFAUnits.h"

#include <cstddef>
#include <vector>

namespace sofa
{
class File;
}

namespace Vorta
{

class SOFAAdaptation
{
public:
    // A web address ending in "sofa" (any case) unchanged; otherwise the resolved local path.
    // Throws "Couldn't find file " and the quoted path when no file is found.
    static zsp::String GetPathOrUrlForSofa(zsp::String const& name);
    static zsp::String GetPathOrUrlForSofa(zsp::File const& file);
    // The web address that a file path holds once the working folder is taken off again (a
    // path made from "http://host/x.sofa" reads "<working folder>/http:/host/x.sofa"); empty when
    // the path is no such address.
    static zsp::String GetWebAddressInPath(zsp::String const& path);
    // Three SOFA values (x front, y left, z up; or azimuth counter-clockwise, elevation, distance)
    // as a point of the listener frame (x right, y front, z up). Throws "unexpected sofa units :"
    // and the units, or "unexpected sofa coordinate format : " and the quoted name; unknown
    // names throw the reader's messages.
    static zsp::Point3 ConvertSofaToVortaOrientation(double const* values, zsp::String const& coordinates,
                                                     zsp::String const& units);
};

class SOFAHelper
{
public:
    static zsp::Point3 ConvertSofaToVortaOrientation(double a, double b, double c, sofa::Coordinates::Type type,
                                                     sofa::Units::Type units);
    // Every global attribute of type char, in the reader's order; keys compare without case.
    static zsp::StringPairArray GetAllAttributes(sofa::File const& file);
    // "ListenerPosition" of shape (1, 3), converted; throws for another first dimension.
    static zsp::Point3 GetListenerPosition(sofa::File const& file);
    // "SourcePosition" of shape (M, 3), one converted point per measurement.
    static zsp::Point3Array GetSourcePositions(sofa::File const& file);
    // Both positions throw for a value the file never wrote (EnsureWritten).

    // Value k of a variable of `shape`, as ncdump counts it from 0: "Data.IR[3][1][2]".
    static zsp::String ValuePlace(char const* variable, std::size_t k, std::vector<std::size_t> const& shape);
    // Throws "Data.IR[0][0][0] holds the netCDF fill value (9.96921e+36): the file never wrote
    // it" for the first of the variable's values (read whole, of `shape`) that equals its fill
    // value: netCDF hands the fill value back for every value a file declared but never wrote.
    static void EnsureWritten(sofa::File const& file, char const* variable, double const* values,
                              std::vector<std::size_t> const& shape);
};

} // namespace Vorta
