// Resolves a file name received in a message to a file. The host wrapper installs one that
// searches the host's search path into every OSC interface.
#pragma once

#include "common/ZspString.h"
#include "files/ZspFile.h"

namespace zsp
{

class FilePathSearcher
{
public:
    virtual ~FilePathSearcher() = default;
    virtual File SearchInPath(String const& name) const = 0;
};

} // namespace zsp
