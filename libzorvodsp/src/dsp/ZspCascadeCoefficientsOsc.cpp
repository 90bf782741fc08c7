// The OSC face of the cascade coefficients, apart so that the coefficient values stand without
// the OSC library.
#include "dsp/ZspBiquadCoefficients.h"

#include "osc/ZspOscMessage.h"

namespace zsp
{

bool CascadeCoefficients::ProcessMessage(OscMessage const& message, Representation representation)
{
    unsigned long const count = message.GetNumArguments();
    if (!message.AllArgumentsAreNumbers() || !IsValidNumberOfCoefficientsForThisRepresentation(count, representation))
        return false;
    Vector<double> values(count);
    for (unsigned long i = 0; i < count; ++i)
        values[i] = message.GetArgument(i).GetValueAsDouble();
    setFromList(VectorSpan<double const>(values), representation);
    return true;
}

} // namespace zsp
