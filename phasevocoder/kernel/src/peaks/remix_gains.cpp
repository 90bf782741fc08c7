// Reading and printing the "-vu_remix" settings.

#include "peaks/remix_gains.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "tmx/messages.h"

// Splits the remix text at its first two commas into a sinusoid gain, a noise gain and a mixing
// limit, and prints the resulting settings. A sinusoid gain that does not initialise ends the
// parsing at once, with the noise gain and the limit untouched, and the printing then stays silent
// too. For "0.5,2,F3.5" the commas are at 3 and 5, the noise text is "2" and the limit is 3.5.
void parseRemixGains(const std::string& s, RemixGainHandler& sinusoid, RemixGainHandler& noise, bool& belowVuf,
                     float& belowNF0, RemixGainHandler::RtVector& rt, int channel) {
    const std::size_t p = s.find(',');
    sinusoid.text = s.substr(0, p);
    if (!sinusoid.init_nosc_from_local(rt, channel, 1.0f)) return;
    std::size_t q = std::string::npos;
    if (p != std::string::npos) {
        q = s.find(',', p + 1);
        noise.text = s.substr(p + 1, q == std::string::npos ? std::string::npos : q - p - 1);
    }
    noise.init_nosc_from_local(rt, channel, 1.0f);
    // A trailing comma, as in "1,1,", leaves no character to test, so the limit keeps the caller's
    // value.
    if (q != std::string::npos && q + 1 < s.size()) {
        if (s[q + 1] == 'V') belowVuf = true;
        // A bare "F" makes strtod read the terminating null and return 0, which printRemixGains
        // shows as off.
        if (s[q + 1] == 'F') belowNF0 = static_cast<float>(std::strtod(s.c_str() + q + 2, nullptr));
    }
}

void printRemixGains(const RemixGainHandler& sinusoid, const RemixGainHandler& noise, bool belowVuf, float belowNF0,
                     bool useResidual, int slopeCount, double maxSlope) {
    if (!sinusoid.isInitialised()) return;
    auto range = [](const RemixGainHandler& h, const char* single, const char* pair) {
        // A gain in a real-time slot has no bounds known here, so its range prints as minus to
        // plus infinity.
        if (h.getCount() > 1 || h.getSlot() >= 0) {
            const double inf = std::numeric_limits<double>::infinity();
            const double lo = h.getSlot() >= 0 ? -inf : h.getConstant();
            const double hi = h.getSlot() >= 0 ? inf : h.getConstant();
            ComplexParamMess(LookupMessage(pair), lo, hi);
        } else {
            ComplexParamMess(LookupMessage(single), static_cast<double>(h.getConstant()));
        }
    };
    range(sinusoid, "analyse-fft:vu_sinmix", "analyse-fft:vu_sinmix2");
    if (noise.isInitialised()) range(noise, "analyse-fft:vu_noimix", "analyse-fft:vu_noimix2");
    ComplexParamMess(LookupMessage("analyse-fft:vu_mix_below_vuf"), LookupMessage(belowVuf ? "general:on" : "general:off"));
    // Stays an empty string when the limit is off, so the message still gets its argument; a limit
    // of 2.5 gives "(n=2.50)".
    char n[32] = "";
    if (belowNF0 != 0) std::snprintf(n, sizeof n, "(n=%.2f)", static_cast<double>(belowNF0));
    ComplexParamMess(LookupMessage("analyse-fft:vu_mix_below_nf0"), LookupMessage(belowNF0 != 0 ? "general:on" : "general:off"),
                     n);
    ComplexParamMess(LookupMessage("analyse-fft:vu_mix_use_residual"), LookupMessage(useResidual ? "general:on" : "general:off"));
    if (useResidual) {
        ComplexParamMess(LookupMessage("analyse-fft:vu_peaksl_num_slopes"), slopeCount);
        ComplexParamMess(LookupMessage("analyse-fft:vu_peaksl_max_slope"), maxSlope);
    }
}
