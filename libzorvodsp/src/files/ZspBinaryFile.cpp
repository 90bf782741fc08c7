#include "files/ZspBinaryFile.h"
#include "files/ZspFileReader.h"
#include "files/ZspFileWriter.h"
#include "memory/ZspMemoryOutputStream.h"

namespace zsp
{

bool BinaryFile::WriteData(char const* data, unsigned long count, File const& file, Overwrite const& overwrite)
{
    file.OverwriteIfNeeded(overwrite);
    FileWriter writer(file);
    if (!writer.IsOpen())
        return count == 0;
    return writer.Write(data, count);
}

bool BinaryFile::WriteData(MemoryOutputStream const& stream, File const& file, Overwrite const& overwrite)
{
    return WriteData(stream.GetData(), stream.GetDataSize(), file, overwrite);
}

void BinaryFile::ReadData(MemoryBlock& block, File const& file, outside::Format const& format)
{
    FileReader reader(file, format);
    reader.Read(block);
}

MemoryBlock BinaryFile::ReadData(File const& file, outside::Format const& format)
{
    MemoryBlock block;
    ReadData(block, file, format);
    return block;
}

} // namespace zsp
