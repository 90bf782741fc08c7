// The description of an HRTF set as the panners hand it out. Only the name (the file name or
// address given to the loader) is held so far; the rest of the set's description joins it with
// the HRTF data sets.
#pragma once

#include "common/ZspString.h"

namespace Vorta
{

class Hrtf;

class HrtfMetadata
{
public:
    zsp::String name;

    bool IsEmpty() const noexcept { return name.IsEmpty(); }
    void Clear() { name = zsp::String(); }

    // One shared empty description, made on first use and kept until the process ends; panners
    // that hold no set hand it out.
    static HrtfMetadata const& Empty();
};

} // namespace Vorta
