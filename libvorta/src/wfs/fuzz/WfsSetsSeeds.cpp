// Writes the WFS set fixtures of the tests as seeds of the WFS set fuzz target.
#include "wfs/WfsTestSets_test.h"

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
    using namespace wfs::testing;
    filterSet(4, 8).WriteTo(folder + "/filters-4x8.sdif");
    filterSet(1, 2).WriteTo(folder + "/filters-1x2.sdif");
    directivitySet(4, 8, 3, 5).WriteTo(folder + "/directivity-4x8.sdif");
    directivitySet(2, 2, 9, 4).WriteTo(folder + "/directivity-2x2.sdif");
    return 0;
}
