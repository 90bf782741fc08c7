// Test aid of the reverberator's counting-allocator tests (the engine's, in this library, and the
// external's, through the host): the set loads the documentation does not list ("/hrtf" with a
// file, "/nearfield/file", "/load") that change what the panners' filter and delay stages are made
// of, for the panning types they reach: HRTF and near-field compensation sets of the other filter
// kind (biquads, FIR) or another coefficient count, WFS directivity sets of another filter length,
// WFS filter sets whose delays go beyond 100 ms and then further. The sets are written into a
// folder (SDIF test writer); each block's messages are sent, then the block runs.
#pragma once

#include "hrtf/VortaHrtfSdifSets_test.h"
#include "wfs/WfsTestSets_test.h"
#include "zorvoverb/VortaZorvoVerbVocabulary_test.h"

#include <fstream>
#include <string>
#include <vector>

namespace ZorvoVerbTest
{

inline std::string WriteSetFile(std::string const& folder, std::string const& name, std::string const& bytes)
{
    std::string const path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// One block per change, for the case's panning type (none for the types without such sets); the
// last block of each type goes back to the sets of its first.
inline std::vector<std::vector<std::string>> SetLoadBlocks(VocabularyCase const& c, std::string const& folder)
{
    std::string const type = c.type;
    std::vector<std::vector<std::string>> blocks;
    auto quoted = [](std::string const& path) { return "\"" + path + "\""; };
    if (type == "binaural" || type == "nearfieldbinaural")
    {
        using namespace Vorta::testing;
        std::string const longFir = WriteSetFile(folder, "long.hrtf", firHrtfSet(4, 256).Bytes());
        std::string const shortFir = WriteSetFile(folder, "short.hrtf", firHrtfSet(4, 128).Bytes());
        std::string const biquads =
            WriteSetFile(folder, "cells.hrtf", biquadHrtfSet(4, 13, 2, {}, "Binaural", "48000").Bytes());
        for (std::string const& set : {longFir, shortFir, biquads, std::string("kemar"), shortFir,
                                       std::string("kemar")})
            blocks.push_back({"/hrtf " + quoted(set)});
        if (type == "nearfieldbinaural")
        {
            std::string const compensationType = "NearfieldCompensationFilter";
            std::string const firNear =
                WriteSetFile(folder, "fir.near", firHrtfSet(3, 64, compensationType).Bytes());
            std::string const shortNear =
                WriteSetFile(folder, "short.near", firHrtfSet(3, 16, compensationType).Bytes());
            std::string const cellsNear =
                WriteSetFile(folder, "cells.near", biquadHrtfSet(3, 13, 2, {}, compensationType, "48000").Bytes());
            std::string const moreCellsNear =
                WriteSetFile(folder, "more.near", biquadHrtfSet(3, 25, 2, {}, compensationType, "48000").Bytes());
            for (std::string const& set : {firNear, shortNear, cellsNear, moreCellsNear, firNear})
                blocks.push_back({"/nearfield/file " + quoted(set), "/source/1/aed 20 0 0.5"});
            // Both kinds of set in one block.
            blocks.push_back({"/hrtf " + quoted(longFir), "/nearfield/file " + quoted(cellsNear)});
            blocks.push_back({"/hrtf kemar", "/nearfield/file " + quoted(firNear)});
        }
        return blocks;
    }
    if (type == "wfs")
    {
        using namespace wfs::testing;
        unsigned int const n = c.speakers;
        std::string const filters = WriteSetFile(folder, "filters.sdif", filterSet(4, n).Bytes());
        // One delay beyond the lines' initial 100 ms, then a longer one (up to the 1000 ms allowed).
        std::string const far = WriteSetFile(folder, "far.sdif", filterSet(4, n, {"XDEL", 1, 2, 300.0}).Bytes());
        std::string const farther =
            WriteSetFile(folder, "farther.sdif", filterSet(4, n, {"XDEL", 2, 1, 900.0}).Bytes());
        std::string const shortFirs = WriteSetFile(folder, "short.sdif", directivitySet(4, n, 3, 16).Bytes());
        std::string const longFirs = WriteSetFile(folder, "long.sdif", directivitySet(4, n, 3, 48).Bytes());
        for (std::string const& set : {filters, shortFirs, longFirs, far, shortFirs, farther, filters, longFirs})
            blocks.push_back({"/load " + quoted(set), "/source/1/xyz 0.5 3 0"});
    }
    return blocks;
}

} // namespace ZorvoVerbTest
