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
    // Checks File::OverwriteIfNeeded (an allowed replacement moves the old file to the trash),
    // creates the folder and the file and writes the bytes; true when all were written.
    static bool WriteData(char const* data, unsigned long count, File const& file, Overwrite const& overwrite);
    static bool WriteData(MemoryOutputStream const& stream, File const& file, Overwrite const& overwrite);

    // The whole file into `block` (exactly the bytes read), within the format's limit. Throws as
    // FileReader.
    static void ReadData(MemoryBlock& block, File const& file, outside::Format const& format);
    static MemoryBlock ReadData(File const& file, outside::Format const& format);
};

} // namespace zsp
