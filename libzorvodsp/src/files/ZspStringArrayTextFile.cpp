#include "containers/ZspStringArray.h"
#include "files/ZspFile.h"

#include <fstream>

namespace zsp
{

bool StringArray::SaveAsTextFile(File const& file, Overwrite const& overwrite, String const& separator) const
{
    File target(file);
    if (!target.HasAnExtension())
        target.AppendExtension(".txt");
    if (!target.OverwriteIfNeeded(overwrite))
        return false;
    std::ofstream stream(target.GetFullPathName().c_str(), std::ios::out | std::ios::trunc | std::ios::binary);
    if (!stream.is_open())
        return false;
    for (String const& text : *this)
        stream << text << separator;
    stream.flush();
    stream.close();
    return true;
}

} // namespace zsp
