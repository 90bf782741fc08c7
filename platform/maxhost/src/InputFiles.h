// Files the host reads (the input WAV, script files, OSC packets, dialog answers): a folder, a
// file that cannot be opened or an empty file is refused with a one-line reason.
#pragma once

#include <string>
#include <vector>

namespace maxhost {

// True when `path` can be opened for reading and is neither a folder nor an empty file (pipes
// and devices are not opened here); otherwise false with `error` = "cannot read WHATPATH: REASON"
// (`what` such as "script ").
bool checkReadableFile(const std::string& path, std::string& error, const std::string& what = {});
// The whole content of such a file; an empty content is refused too.
bool readWholeFile(const std::string& path, std::vector<char>& bytes, std::string& error,
                   const std::string& what = {});

} // namespace maxhost
