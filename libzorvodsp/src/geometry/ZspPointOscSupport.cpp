/*
 * Builds OSC addresses for points, reads points from message arguments and checks the index part
 * of an address. The point reader that reports through text settles the value count itself and
 * then hands over to the throwing one; for the index check it is the reverse, the throwing form
 * wraps the reporting one. No state is kept between calls.
 */
#include "geometry/ZspPointOscSupport.h"

#include "common/ZspBoundedText.h"
#include "common/ZspExceptions.h"
#include "geometry/ZspCoordinatesConverter.h"
#include "geometry/ZspPoint3.h"
#include "osc/ZspOscAddress.h"
#include "osc/ZspOscMessage.h"

namespace zsp::PointOsc
{

OscAddressPattern FormatAddress(String const& prefix, Coordinates::Format const& f)
{
    // The root prefix is dropped because a slash is appended next: "/" with the key "aed" gives
    // "/aed", not "//aed".
    String address = prefix == "/" ? String() : prefix;
    address << "/" << Coordinates::GetFormatName(f);
    return OscAddressPattern(address);
}

Vector<double> GetArgumentsAsNumbers(OscMessage const& m)
{
    Vector<double> values;
    // All or nothing: one non-numeric argument gives an empty vector, the same result as a message
    // without arguments.
    if (!m.AllArgumentsAreNumbers())
        return values;
    values.Resize(m.GetNumArguments());
    for (unsigned long i = 0; i < values.Size(); ++i)
        values[i] = m.GetArgument(i).GetValueAsDouble();
    return values;
}

bool SetFromArguments(Point3& p, Coordinates::Format const& f, OscMessage const& m)
{
    unsigned long const count = m.GetNumArguments();
    if (count == 0 || !m.AllArgumentsAreNumbers())
        return false;
    // A point takes at most three values: the common counts are read on the stack (the audio
    // thread parses positions), longer lists only reach the converter's count error.
    double stackValues[OscArgumentList::kInline];
    // Must come before the stack loop, which writes count entries into an array of kInline.
    if (count > OscArgumentList::kInline)
    {
        Vector<double> const values = GetArgumentsAsNumbers(m);
        return CoordinatesConverter::Float2Coordinates(p, f, values.Data(), static_cast<unsigned int>(values.Size()));
    }
    for (unsigned long i = 0; i < count; ++i)
        stackValues[i] = m.GetArgument(i).GetValueAsDouble();
    return CoordinatesConverter::Float2Coordinates(p, f, stackValues, static_cast<unsigned int>(count));
}

bool SetFromArguments(Point3& p, Coordinates::Format const& f, OscMessage const& m, BoundedText& why)
{
    unsigned long const count = m.GetNumArguments();
    if (count == 0 || !m.AllArgumentsAreNumbers())
        return false;
    // Tested before delegating, so a wrong count ends as text. The refusal above leaves `why`
    // untouched, which tells the two cases apart.
    if (count != Coordinates::GetNumValuesPerPoint(f))
    {
        why << "invalid number of coordinates in list"; // as the converter refuses it
        return false;
    }
    return SetFromArguments(p, f, m);
}

void DetectIndexError(OscMessage const& m, OscAddress const& prefix, unsigned long count)
{
    std::string reason; // grows only for a refusal
    BoundedText why(reason, true);
    if (DetectIndexError(m, prefix, count, why))
        throw Exception(String(reason), ::zsp::SourceLineInfo("ZspPoint3Array", __LINE__));
}

bool DetectIndexError(OscMessage const& m, OscAddress const& prefix, unsigned long count, BoundedText& why) noexcept
{
    OscAddressPattern const& pattern = m.GetPattern();
    unsigned long const indexPart = prefix.GetNumPatterns();
    // A message with no more parts than the prefix has no index to read, so it is not refused.
    if (indexPart == 0 || pattern.GetNumPatterns() <= indexPart)
        return false;
    String const& name = prefix.GetPattern(0);
    String const& index = pattern.GetPattern(indexPart);
    if (count == 0 && (index == "*" || index == "?"))
    {
        why << "there is no " << name.ToStringView();
        return true;
    }
    // Names pass here, and so do wildcards when count is above 0.
    if (!index.IsDigit())
        return false;
    long long const value = index.GetInt64Value(); // saturates: a huge index stays out of range
    // The lower bound comes first, so the cast never sees a negative value. With count 4, "4"
    // passes while "0" and "5" are refused.
    if (value >= 1 && static_cast<unsigned long long>(value) <= count)
        return false;
    why << "invalid " << name.ToStringView() << " index \"" << value << "\" ?";
    return true;
}

} // namespace zsp::PointOsc
