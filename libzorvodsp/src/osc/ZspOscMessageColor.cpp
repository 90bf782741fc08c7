// Colours and float lists read from a message's arguments (the GUI's colour addresses).
#include "osc/ZspOscMessage.h"

#include "utils/ZspColors.h"

namespace zsp
{

template <typename T>
Vector<T> OscMessage::GetArgumentsAsFloatArray() const
{
    Vector<T> values;
    unsigned long const count = GetNumArguments();
    // One argument that is not a number empties the whole result, so a caller does not get a
    // shortened list with shifted positions.
    if (count == 0 || !AllArgumentsAreNumbers())
        return values;
    values.Reserve(count);
    for (unsigned long i = 0; i < count; ++i)
    {
        OscArgument const& argument = GetArgument(i);
        switch (argument.GetType())
        {
        case 'f': values.PushBack(static_cast<T>(argument.GetFloat32())); break;
        case 'd': values.PushBack(static_cast<T>(argument.GetFloat64())); break;
        case 'i': values.PushBack(static_cast<T>(argument.GetInt32())); break;
        // After the check above, 'h' is the one number tag left for this branch.
        default: values.PushBack(static_cast<T>(argument.GetInt64())); break;
        }
    }
    return values;
}

// The template's body is visible in this source file alone, so other files can link against these
// two types; a further type needs its own line here.
template Vector<float> OscMessage::GetArgumentsAsFloatArray<float>() const;
template Vector<double> OscMessage::GetArgumentsAsFloatArray<double>() const;

ColorRGBA OscMessage::GetArgumentsAsRGBA() const
{
    // A name counts only as the sole argument. A text among several arguments leaves the number
    // list empty, which gives opaque black.
    if (GetNumArguments() == 1 && GetArgument(0).GetType() == 's')
        return ColorRGBA(Colors::GetColor(GetArgument(0).GetValueAsString()));

    Vector<float> values = GetArgumentsAsFloatArray<float>();
    float rgba[4] = {0.f, 0.f, 0.f, 1.f};
    unsigned long const used = values.Size() < 4 ? values.Size() : 4;
    for (unsigned long i = 0; i < used; ++i)
    {
        // Values are clamped, not scaled: an integer 255 becomes 1.
        float v = values[i];
        if (v > 1.f)
            v = 1.f;
        else if (v < 0.f)
            v = 0.f; // a NaN passes unchanged
        rgba[i] = v;
    }
    return ColorRGBA(rgba[0], rgba[1], rgba[2], rgba[3]);
}

} // namespace zsp
