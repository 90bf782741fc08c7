/*
 * Builds the decibel text in order: sign, magnitude, unit. Comparing both ways sends zero and NaN
 * to the plain "0". Zero decimals truncates, so 3.7 gives "+3".
 */
#include "common/ZspStringFormatting.h"

#include <cmath>

namespace zsp
{

String StringFormatting::decibelsToString(double value, int numDecimals, bool withUnit)
{
    String text;
    if (value > 0.0 || value < 0.0)
    {
        double const magnitude = std::fabs(value);
        text = String(value > 0.0 ? "+" : "-");
        if (numDecimals == 0)
        {
            double const whole = std::trunc(magnitude);
            // The bound keeps the cast within long long; larger magnitudes are printed by "%.0f".
            text += whole < 9.0e18 ? String(static_cast<long long>(whole)) : String(whole, String("%.0f"));
        }
        else if (numDecimals > 0)
        {
            text += String(magnitude, static_cast<unsigned int>(numDecimals));
        }
        else
        {
            text += String(magnitude, String("%.0f"));
        }
    }
    else
    {
        text = String("0");
    }
    if (withUnit)
        text += " dB";
    return text;
}

} // namespace zsp
