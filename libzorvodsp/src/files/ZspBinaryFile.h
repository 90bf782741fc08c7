// Reads or writes a whole file in one call (binary presets).
#pragma once

#include "files/ZspFile.h"
#include "memory/ZspMemoryBlock.h"

#include "outsidefiles.h"

namespace zsp
{

class MemoryOutputStream;

class BinaryFile
{
public:
    // The bytes become the whole file (files/ZspFileReplacement.h: complete before it replaces
    // the earlier file, which goes to the trash), its folder made first as a FileWriter makes it.
    // True when written; false when the write fails once begun (a full disk: the reason in the
    // system log, the earlier file as it was). Throws the overwrite rule's refusals
    // (File::OverwriteIfNeeded), a folder that cannot be made ("Couldn't create or write in
    // folder \"DIR\": ..."), what keeps the file from being opened ("\"PATH\" cannot be written:
    // Permission denied (it is write-protected: mode 444)") and an earlier version that cannot
    // be kept.
    static bool WriteData(char const* data, unsigned long count, File const& file, Overwrite const& overwrite);
    static bool WriteData(MemoryOutputStream const& stream, File const& file, Overwrite const& overwrite);

    // The whole file into `block` (exactly the bytes read), within the format's limit. Throws as
    // FileReader.
    static void ReadData(MemoryBlock& block, File const& file, outside::Format const& format);
    static MemoryBlock ReadData(File const& file, outside::Format const& format);
    // The same for a file of no particular format, under the general limit
    // (outside::formats::AnyFile).
    static void ReadData(MemoryBlock& block, File const& file);
    static MemoryBlock ReadData(File const& file);
};

} // namespace zsp
