// libFuzzer target of the older library's byte reader: the input is both the file and the
// script of operations run over it (typed reads, positions, skips, copies, and chunks whose
// length is read from the file and checked against what is left, as the format readers do).
// Nothing may read past the data, hang or allocate beyond the file's size.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "files/ZorvoDspFileReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace legacy::zorvodsp;
    const int memory = ::memfd_create("legacy-filereader-fuzz", MFD_CLOEXEC);
    if (memory < 0) return 0;
    if (size > 0 && ::write(memory, data, size) != static_cast<ssize_t>(size)) {
        ::close(memory);
        return 0;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(memory);
    auto reader = std::make_unique<FileReader>(String(path.c_str()));
    if (reader->GetSize() != size) std::abort();
    for (std::size_t op = 0; op < size && op < 256; ++op) {
        switch (data[op] % 10) {
        case 0: (void)reader->ReadUInt16LittleEndian(); break;
        case 1: (void)reader->ReadUInt32BigEndian(); break;
        case 2: (void)reader->ReadUInt64LittleEndian(); break;
        case 3: reader->SetPosition(static_cast<std::int64_t>(reader->ReadUInt32LittleEndian()) - 8); break;
        case 4: reader->Skip(data[op] >> 4); break;
        case 5: {
            // A chunk: its length comes from the file and is trusted only up to what is left.
            const std::uint32_t length = reader->ReadUInt32LittleEndian();
            if (length > reader->GetBytesLeft()) break;
            std::vector<std::uint8_t> chunk(length);
            if (reader->Read(chunk.data(), length) != length) std::abort();
            break;
        }
        case 6: reader = std::make_unique<FileReader>(*reader); break;
        case 7: (void)reader->ReadByte(); break;
        case 8: reader->SetPosition(-static_cast<std::int64_t>(data[op])); break;
        default: (void)reader->ReadUInt16BigEndian(); break;
        }
        if (reader->GetPosition() > reader->GetSize()) std::abort();
    }
    reader.reset();
    ::close(memory);
    return 0;
}
