// The OSC form of a point: one message whose only address part names a coordinate format.
#include "geometry/ZspPoint3.h"

#include "common/ZspBoundedText.h"
#include "common/ZspExceptions.h"
#include "geometry/ZspCoordinatesConverter.h"
#include "geometry/ZspCoordinatesFormat.h"
#include "geometry/ZspPointOscSupport.h"
#include "osc/ZspOscAddress.h"
#include "osc/ZspOscMessage.h"

namespace zsp
{

// Failures are reported as raised by the point class itself.
#define ZSP_POINT3_HERE ::zsp::SourceLineInfo("ZspPoint3", __LINE__)

OscMessage Point3::CreateOscMessage(Coordinates::Format const& f) const
{
    return CreateOscMessage(f, String());
}

OscMessage Point3::CreateOscMessage(Coordinates::Format const& f, String const& prefix) const
{
    Vector<double> values;
    // A format without output values, such as Azim, leaves the vector empty; the message then has
    // an address and no arguments.
    CoordinatesConverter::coordinates2Float(values, *this, f);
    return OscMessage(PointOsc::FormatAddress(prefix, f), values);
}

// The first `count` address parts have already been matched by the caller. For "/speaker/2/xyz"
// the count is 2, and exactly one further part, the format, must remain. Address errors throw;
// otherwise the result tells whether the arguments set the point.
bool Point3::ProcessMessageAfterFirstPatterns(OscMessage const& m, unsigned long count)
{
    OscAddressPattern const& pattern = m.GetPattern(); // trimmed, the parts after the first `count`
    // Checked before the part is fetched, since GetPattern(count) needs that part to exist.
    if (pattern.GetNumPatterns() != count + 1)
        throw Exception("invalid coordinate message", ZSP_POINT3_HERE);
    String const& key = pattern.GetPattern(count);
    Coordinates::Format format;
    if (!Coordinates::FindFormat(key, format))
        throw Exception("invalid coordinate format: " + key.Quoted('"'), ZSP_POINT3_HERE);
    return PointOsc::SetFromArguments(*this, format, m);
}

// Takes the same steps as the overload above, but writes the reason for an address error into
// `why` and returns false.
bool Point3::ProcessMessageAfterFirstPatterns(OscMessage const& m, unsigned long count, BoundedText& why)
{
    OscAddressPattern const& pattern = m.GetPattern(); // the parts after the first `count` are read
    if (pattern.GetNumPatterns() != count + 1)
    {
        why << "invalid coordinate message";
        return false;
    }
    String const& key = pattern.GetPattern(count);
    Coordinates::Format format;
    if (!Coordinates::FindFormat(key, format))
    {
        why << "invalid coordinate format: ";
        why.Quoted(key.ToStringView());
        return false;
    }
    return PointOsc::SetFromArguments(*this, format, m, why);
}

bool Point3::ProcessMessage(OscMessage const& m) { return ProcessMessageAfterFirstPatterns(m, 0); }

// Only address errors become false here. The arguments go through the throwing SetFromArguments,
// so "/aed 1 2", with one value missing, still raises an exception.
bool Point3::ProcessMessageWithoutThrow(OscMessage const& m)
{
    OscAddressPattern const& pattern = m.GetPattern();
    Coordinates::Format format;
    // The number of parts is tested first, so part 0 is read only when it exists.
    if (pattern.GetNumPatterns() != 1 || !Coordinates::FindFormat(pattern.GetPattern(0), format))
        return false;
    return PointOsc::SetFromArguments(*this, format, m);
}

} // namespace zsp
