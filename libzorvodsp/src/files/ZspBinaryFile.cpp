#include "files/ZspBinaryFile.h"
#include "files/ZspFileReader.h"
#include "files/ZspFileReplacement.h"
#include "files/ZspFileWriter.h"
#include "memory/ZspMemoryOutputStream.h"

namespace zsp
{

bool BinaryFile::WriteData(char const* data, unsigned long count, File const& file, Overwrite const& overwrite)
{
    // As a writer made of a FileWriter: the overwrite rule, then the file's folder made (its
    // exception when it cannot be); what keeps the file from being opened throws, a write that
    // fails returns false.
    file.OverwriteIfNeeded(overwrite);
    FileWriter::MakeFolderFor(file);
    return WriteWholeFile(file, overwrite, std::string_view(data, count), WhenNotWritten::Throws,
                          WhenNotWritten::ReturnsFalse);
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

void BinaryFile::ReadData(MemoryBlock& block, File const& file) { ReadData(block, file, outside::formats::AnyFile); }

MemoryBlock BinaryFile::ReadData(File const& file) { return ReadData(file, outside::formats::AnyFile); }

} // namespace zsp
