// The OSC vocabulary of point arrays: one position (/speaker/3/aed) or all of them
// (/speakers/aed), their report as a list message or a bundle, and arrays read from a list.
#include "geometry/ZspPoint3Array.h"

#include "common/ZspExceptions.h"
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
[[noreturn]] void throwNumberHint(String const& pluralPart, OscMessage const& m, SourceLineInfo const& location)
{
    String hint("maybe you meant \"/");
    hint << pluralPart.SubString(0, pluralPart.Length() - 1) << "/number " << m.StringRepresentationWithoutPattern()
         << "\" ?";
    throw Exception(hint, location);
}

bool isNumberAfterPlural(OscAddressPattern const& pattern)
{
    return pattern.GetNumPatterns() == 2 && pattern.GetPattern(1) == "number" && pattern.GetPattern(0).EndsWith('s');
}

} // namespace

bool Point3Array::ProcessMessage(OscAddress const& one, OscAddress const& all, OscMessage const& m)
{
    OscAddressPattern const& pattern = m.GetPattern();
    bool set = false;
    if (pattern.StartsWith(one) && pattern.GetNumPatterns() == 3)
    {
        OscMessage const m2 = m.WithFirstPatternsTrimmed(2);
        // The index is read from the message (a wildcard selects each point it matches).
        OscIndexMatching::ForEachMatchingIndex(pattern, 1, Size(), [&](unsigned long i) {
            Point3 point = (*this)[i];
            if (point.ProcessMessage(m2))
            {
                (*this)[i] = point;
                set = true;
            }
        });
        if (!set)
            PointOsc::DetectIndexError(m, one, Size());
        return set;
    }

    if (pattern.StartsWith(all) && pattern.GetNumPatterns() == 2)
    {
        String const& key = pattern.GetLastPattern();
        if (Coordinates::IsValidFormatName(key))
        {
            if (m.GetNumArguments() == 0)
                throw Exception("missing arguments", ZSP_POINT3ARRAY_HERE);
            if (!m.AllArgumentsAreNumbers())
                throw Exception("invalid arguments type", ZSP_POINT3ARRAY_HERE);
            Coordinates::Format const format = Coordinates::GetFormat(key);
            unsigned long const count = m.GetNumArguments();
            unsigned int const n = Coordinates::GetNumValuesPerPoint(format);
            // "none" has no values per point: any list is refused before dividing by it.
            if (n == 0 || count % n != 0)
                throw Exception("invalid number of coordinates in list", ZSP_POINT3ARRAY_HERE);
            if (count / n != Size())
            {
                String message("invalid number of coordinates in list.");
                message << " Expected " << String(Size()) << (Size() > 1 ? " positions " : " position ")
                        << "but received " << String(count / n) << " in list.";
                throw Exception(message, ZSP_POINT3ARRAY_HERE);
            }
            Vector<double> const values = PointOsc::GetArgumentsAsNumbers(m);
            return CoordinatesConverter::Float2Coordinates(*this, format, values.Data(),
                                                           static_cast<unsigned int>(values.Size()));
        }
        if (isNumberAfterPlural(pattern))
            throwNumberHint(pattern.GetPattern(0), m, ZSP_POINT3ARRAY_HERE);
        throw Exception("invalid coordinate format: " + key.Quoted('"'), ZSP_POINT3ARRAY_HERE);
    }
    return set;
}

bool Point3Array::ProcessSpeakerMessage(OscMessage const& m)
{
    static OscAddress const speaker("/speaker");
    static OscAddress const speakers("/speakers");
    return ProcessMessage(speaker, speakers, m);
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
    OscAddressPattern const& pattern = m.GetPattern();
    String const& key = pattern.GetLastPattern();
    if (Coordinates::IsValidFormatName(key))
    {
        Coordinates::Format const format = Coordinates::GetFormat(key);
        unsigned int const n = Coordinates::GetNumValuesPerPoint(format);
        values.Clear();
        if (m.AllArgumentsAreNumbers())
        {
            values.Resize(m.GetNumArguments());
            for (unsigned long i = 0; i < values.Size(); ++i)
                values[i] = m.GetArgument(i).GetValueAsDouble();
        }
        // "none" (no values per point) is refused with the other counts that make no positions.
        if (n == 0 || values.IsEmpty() || values.Size() % n != 0)
            throw Exception("invalid number of coordinates in list", ZSP_POINT3ARRAY_HERE);
        // The points start as new ones: a format of fewer values than three keeps nothing of
        // what the array held.
        points.Clear();
        CoordinatesConverter::Float2Coordinates(points, format, values.Data(), static_cast<unsigned int>(values.Size()));
        return;
    }
    if (isNumberAfterPlural(pattern))
        throwNumberHint(pattern.GetPattern(0), m, ZSP_POINT3ARRAY_HERE);
    throw Exception("invalid coordinate format: " + key.Quoted('"'), ZSP_POINT3ARRAY_HERE);
}

} // namespace zsp
