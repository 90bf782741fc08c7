#include "containers/ZspStringArray.h"
#include "files/ZspFile.h"
#include "files/ZspFileReplacement.h"

#include <string>

namespace zsp
{

bool StringArray::SaveAsTextFile(File const& file, Overwrite const& overwrite, String const& separator) const
{
    File target(file);
    if (!target.HasAnExtension())
    {
        CheckNameForWriting(target); // a device is not the stem of a new name
        target.AppendExtension(".txt");
    }
    std::string text;
    for (String const& item : *this)
        text.append(item.c_str(), item.Length()).append(separator.c_str(), separator.Length());
    // The overwrite rule's refusals pass; a file that cannot be opened or written gives false.
    return WriteWholeFile(target, overwrite, text, WhenNotWritten::ReturnsFalse, WhenNotWritten::ReturnsFalse);
}

} // namespace zsp
