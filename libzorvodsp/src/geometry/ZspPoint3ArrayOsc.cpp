// The OSC vocabulary of point arrays: one position (/speaker/3/aed) or all of them
// (/speakers/aed), their report as a list message or a bundle, and arrays read from a list.
#include "geometry/ZspPoint3Array.h"

#include "common/ZspBoundedText.h"
#include "common/ZspExceptions.h"
#include "osc/ZspOscRefusalReason.h"
#include "geometry/ZspCoordinatesConverter.h"
#include "geometry/ZspPointOscSupport.h"
#include "osc/ZspOscAddress.h"
#include "osc/ZspOscBundle.h"
#include "osc/ZspOscIndexMatching.h"
#include "osc/ZspOscMessage.h"

namespace zsp
{

// Failures are reported as raised by the point-array class itself.
#define ZSP_POINT3ARRAY_HERE ::zsp::SourceLineInfo("ZspPoint3Array", __LINE__)

namespace
{

// For /speakers/number: maybe you meant "/speaker/number 4" ?
void noteNumberHint(String const& pluralPart, OscMessage const& m, BoundedText& why) noexcept
{
    std::string_view const plural = pluralPart.ToStringView();
    why << "maybe you meant \"/" << plural.substr(0, plural.size() - 1) << "/number ";
    AppendArguments(m, why);
    why << "\" ?";
}

bool isNumberAfterPlural(OscAddressPattern const& pattern)
{
    return pattern.GetNumPatterns() == 2 && pattern.GetPattern(1) == "number" && pattern.GetPattern(0).EndsWith('s');
}

// The list form's refusal of an unknown last part (a hint for "number" after a plural).
void noteUnknownListFormat(OscMessage const& m, BoundedText& why) noexcept
{
    OscAddressPattern const& pattern = m.GetPattern();
    if (isNumberAfterPlural(pattern))
        noteNumberHint(pattern.GetPattern(0), m, why);
    else
    {
        why << "invalid coordinate format: ";
        why.Quoted(pattern.GetLastPattern().ToStringView());
    }
}

// Runs `parse` with a reason text of its own and throws it as the point-array class's exception.
template <typename Parse>
auto throwingRefusal(Parse&& parse, int line)
{
    std::string reason; // grows only for a refusal
    BoundedText why(reason, true);
    auto const result = parse(why);
    if (!why.IsEmpty())
        throw Exception(String(reason), SourceLineInfo("ZspPoint3Array", static_cast<unsigned long>(line)));
    return result;
}

} // namespace

bool Point3Array::ProcessMessage(OscAddress const& one, OscAddress const& all, OscMessage const& m)
{
    OscAddressPattern const& pattern = m.GetPattern();
    if (pattern.StartsWith(one) && pattern.GetNumPatterns() == 3)
    {
        // A point's refusal is the point class's own (its exceptions pass).
        bool set = false;
        OscIndexMatching::ForEachMatchingIndex(pattern, 1, Size(), [&](unsigned long i) {
            Point3 point = (*this)[i];
            if (point.ProcessMessageAfterFirstPatterns(m, 2))
            {
                (*this)[i] = point;
                set = true;
            }
        });
        if (!set)
            PointOsc::DetectIndexError(m, one, Size());
        return set;
    }
    return throwingRefusal([&](BoundedText& why) { return ProcessMessage(one, all, m, why); }, __LINE__);
}

bool Point3Array::ProcessMessage(OscAddress const& one, OscAddress const& all, OscMessage const& m, BoundedText& why)
{
    OscAddressPattern const& pattern = m.GetPattern();
    bool set = false;
    if (pattern.StartsWith(one) && pattern.GetNumPatterns() == 3)
    {
        // The index is read from the message (a wildcard selects each point it matches); a
        // refusal ends the message, the points set before it kept.
        OscIndexMatching::ForEachMatchingIndex(pattern, 1, Size(), [&](unsigned long i) {
            if (!why.IsEmpty())
                return;
            Point3 point = (*this)[i];
            if (point.ProcessMessageAfterFirstPatterns(m, 2, why))
            {
                (*this)[i] = point;
                set = true;
            }
        });
        if (!set && why.IsEmpty())
            PointOsc::DetectIndexError(m, one, Size(), why);
        return set && why.IsEmpty();
    }

    if (pattern.StartsWith(all) && pattern.GetNumPatterns() == 2)
    {
        String const& key = pattern.GetLastPattern();
        if (!Coordinates::IsValidFormatName(key))
        {
            noteUnknownListFormat(m, why);
            return false;
        }
        if (m.GetNumArguments() == 0)
        {
            why << "missing arguments";
            return false;
        }
        if (!m.AllArgumentsAreNumbers())
        {
            why << "invalid arguments type";
            return false;
        }
        Coordinates::Format const format = Coordinates::GetFormat(key);
        unsigned long const count = m.GetNumArguments();
        unsigned int const n = Coordinates::GetNumValuesPerPoint(format);
        // "none" has no values per point: any list is refused before dividing by it.
        if (n == 0 || count % n != 0)
        {
            why << "invalid number of coordinates in list";
            return false;
        }
        if (NotePositionCountMismatch(count / n, Size(), why))
            return false;
        Vector<double> const values = PointOsc::GetArgumentsAsNumbers(m);
        return CoordinatesConverter::Float2Coordinates(*this, format, values.Data(),
                                                       static_cast<unsigned int>(values.Size()));
    }
    return set;
}

namespace
{
OscAddress const& speakerAddress()
{
    static OscAddress const address("/speaker");
    return address;
}
OscAddress const& speakersAddress()
{
    static OscAddress const address("/speakers");
    return address;
}
} // namespace

bool Point3Array::ProcessSpeakerMessage(OscMessage const& m)
{
    return ProcessMessage(speakerAddress(), speakersAddress(), m);
}

bool Point3Array::ProcessSpeakerMessage(OscMessage const& m, BoundedText& why)
{
    return ProcessMessage(speakerAddress(), speakersAddress(), m, why);
}

OscMessage Point3Array::CreateOscMessage(Coordinates::Format const& f, String const& prefix) const
{
    return OscMessage(PointOsc::FormatAddress(prefix, f), FlattenedAsList(f));
}

OscBundle Point3Array::CreateOscBundle(Coordinates::Format const& f) const
{
    OscBundle bundle;
    String const key = Coordinates::GetFormatName(f);
    Vector<double> values;
    for (unsigned long i = 0; i < Size(); ++i)
    {
        values.Clear();
        CoordinatesConverter::coordinates2Float(values, (*this)[i], f);
        String address("/");
        address << String(i + 1) << "/" << key;
        bundle.Add(OscMessage(OscAddressPattern(address), values));
    }
    return bundle;
}

Point3Array Point3Array::FromOscMessage(OscMessage const& m)
{
    Point3Array points;
    Vector<double> values;
    FromOscMessage(m, points, values);
    return points;
}

void Point3Array::FromOscMessage(OscMessage const& m, Point3Array& points, Vector<double>& values)
{
    throwingRefusal([&](BoundedText& why) { return FromOscMessage(m, points, values, why); }, __LINE__);
}

bool Point3Array::FromOscMessage(OscMessage const& m, Point3Array& points, Vector<double>& values,
                                 BoundedText& why, unsigned long expected)
{
    OscAddressPattern const& pattern = m.GetPattern();
    String const& key = pattern.GetLastPattern();
    if (!Coordinates::IsValidFormatName(key))
    {
        noteUnknownListFormat(m, why);
        return false;
    }
    Coordinates::Format const format = Coordinates::GetFormat(key);
    unsigned int const n = Coordinates::GetNumValuesPerPoint(format);
    // "none" (no values per point) is refused with the other counts that make no positions.
    unsigned long const count = m.AllArgumentsAreNumbers() ? m.GetNumArguments() : 0;
    if (n == 0 || count == 0 || count % n != 0)
    {
        why << "invalid number of coordinates in list";
        return false;
    }
    if (expected != 0 && NotePositionCountMismatch(count / n, expected, why))
        return false;
    values.Resize(count);
    for (unsigned long i = 0; i < count; ++i)
        values[i] = m.GetArgument(i).GetValueAsDouble();
    // The points start as new ones: a format of fewer values than three keeps nothing of
    // what the array held.
    points.Clear();
    CoordinatesConverter::Float2Coordinates(points, format, values.Data(), static_cast<unsigned int>(values.Size()));
    return true;
}

} // namespace zsp
