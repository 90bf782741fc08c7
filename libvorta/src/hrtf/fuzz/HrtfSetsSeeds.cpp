// Writes the SDIF HRTF set fixtures of the tests as seeds of the HRTF set fuzz target.
#include "hrtf/VortaHrtfSdifSets_test.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 1;
    }
    std::string const folder = argv[1];
    using namespace Vorta::testing;
    biquadHrtfSet(4).WriteTo(folder + "/biquads-4x25.hrtf");
    biquadHrtfSet(2, 25, 1).WriteTo(folder + "/biquads-2x50.hrtf");
    biquadHrtfSet(1, 9).WriteTo(folder + "/biquads-1x9.hrtf");
    firHrtfSet(3, 16).WriteTo(folder + "/fir-3x16.hrtf");
    firHrtfSet(1, 4).WriteTo(folder + "/fir-1x4.hrtf");
    return 0;
}
