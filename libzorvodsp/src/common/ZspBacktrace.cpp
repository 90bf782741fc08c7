#include "common/ZspBacktrace.h"

#include <cxxabi.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zsp
{

namespace
{

// ---- glibc's line: "image(symbol+offset) [address]", "image(+offset) [address]", "[address]" ----

struct GlibcLine
{
    std::string image;  // text before '('
    std::string symbol; // possibly empty
    std::string offset; // "+0x1a" or "-0x4", possibly empty
    std::string address; // " [0x...]"
};

// Splits "app(foo+0x1a) [0x40]" into "app", "foo", "+0x1a" and " [0x40]". The address keeps its
// leading blank, so the parts can be joined again without adding one. On failure the result may
// not be used.
bool ParseGlibcLine(std::string const& line, GlibcLine& parsed)
{
    // An empty line fails this search, so back() is not called on it.
    std::size_t const close = line.rfind(") [");
    if (close == std::string::npos || line.back() != ']')
        return false;
    // Searching backwards from the closing bracket keeps brackets in the path: "/a(1)/b(f+0x2)
    // [0x5]" has the image "/a(1)/b".
    std::size_t const open = line.rfind('(', close);
    if (open == std::string::npos)
        return false;
    std::string const inside = line.substr(open + 1, close - open - 1);
    std::size_t const sign = inside.find_last_of("+-");
    parsed.image = line.substr(0, open);
    parsed.symbol = sign == std::string::npos ? inside : inside.substr(0, sign);
    parsed.offset = sign == std::string::npos ? std::string() : inside.substr(sign);
    parsed.address = line.substr(close + 1);
    return true;
}

// ---- symbol lookup in the ELF symbol table, for functions that are not exported ----

struct ObjectSearch
{
    std::uintptr_t address;
    std::string path;
    // Difference between the addresses in memory and those written in the file.
    std::uintptr_t bias = 0;
    bool found = false;
};

// Called by dl_iterate_phdr for each loaded object. Returning 1 ends the iteration at the object
// that holds the address, and 0 moves on to the next.
int FindObject(dl_phdr_info* info, std::size_t, void* data)
{
    auto* search = static_cast<ObjectSearch*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        ElfW(Phdr) const& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD)
            continue;
        // Segment addresses in the file are relative to the load address, which is added to
        // compare them with a real pointer.
        std::uintptr_t const start = info->dlpi_addr + segment.p_vaddr;
        if (search->address >= start && search->address < start + segment.p_memsz)
        {
            // The main program has an empty name.
            search->path = (info->dlpi_name != nullptr && info->dlpi_name[0] != 0) ? info->dlpi_name : "/proc/self/exe";
            search->bias = info->dlpi_addr;
            search->found = true;
            return 1;
        }
    }
    return 0;
}

// Read-only view of a whole file that is unmapped on destruction. If opening or mapping fails, the
// object stays empty and Contains refuses every range, so callers need no separate error check.
// Copying is disabled because two owners would unmap the same memory twice.
class MappedFile
{
public:
    explicit MappedFile(char const* path)
    {
        int const fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat info{};
        if (::fstat(fd, &info) == 0 && info.st_size > 0)
        {
            // The mapping stays valid after the descriptor is closed, so the descriptor is not
            // kept.
            void* const data = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (data != MAP_FAILED)
            {
                m_data = static_cast<unsigned char const*>(data);
                m_size = static_cast<std::size_t>(info.st_size);
            }
        }
        ::close(fd);
    }
    ~MappedFile()
    {
        if (m_data != nullptr)
            ::munmap(const_cast<unsigned char*>(m_data), m_size);
    }
    MappedFile(MappedFile const&) = delete;
    MappedFile& operator=(MappedFile const&) = delete;

    bool Contains(std::size_t offset, std::size_t length) const
    {
        // Comparing with the remaining size avoids the sum offset + length, which could wrap
        // around for values read from a damaged file.
        return m_data != nullptr && offset <= m_size && length <= m_size - offset;
    }
    template <typename T>
    T const* At(std::size_t offset) const
    {
        return Contains(offset, sizeof(T)) ? reinterpret_cast<T const*>(m_data + offset) : nullptr;
    }
    char const* Bytes() const { return reinterpret_cast<char const*>(m_data); }

private:
    unsigned char const* m_data = nullptr;
    std::size_t m_size = 0;
};

// The function symbol of the file that covers the file-relative address; empty when none.
std::string FindFunctionSymbol(MappedFile const& file, std::uintptr_t relative, std::uintptr_t& symbolStart)
{
    // Only 64-bit ELF files whose section headers have the expected size are read; anything else
    // yields an empty name.
    auto const* header = file.At<ElfW(Ehdr)>(0);
    if (header == nullptr || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
        header->e_ident[EI_CLASS] != ELFCLASS64 || header->e_shentsize != sizeof(ElfW(Shdr)))
        return {};
    std::size_t const sectionCount = header->e_shnum;
    // The whole section table is checked once here, so that the loops can index it directly.
    if (!file.Contains(header->e_shoff, sectionCount * sizeof(ElfW(Shdr))))
        return {};
    auto const* sections = file.At<ElfW(Shdr)>(header->e_shoff);

    // The full table comes first because it also lists functions that are not exported. The
    // dynamic table is what remains in a stripped file.
    for (Elf64_Word const wanted : {SHT_SYMTAB, SHT_DYNSYM})
    {
        for (std::size_t s = 0; s < sectionCount; ++s)
        {
            ElfW(Shdr) const& table = sections[s];
            if (table.sh_type != wanted || table.sh_entsize != sizeof(ElfW(Sym)) || table.sh_link >= sectionCount)
                continue;
            // For a symbol table, sh_link is the index of the section with its names; it was
            // checked against the section count above.
            ElfW(Shdr) const& names = sections[table.sh_link];
            if (!file.Contains(table.sh_offset, table.sh_size) || !file.Contains(names.sh_offset, names.sh_size))
                continue;
            auto const* symbols = file.At<ElfW(Sym)>(table.sh_offset);
            std::size_t const count = table.sh_size / sizeof(ElfW(Sym));
            for (std::size_t i = 0; i < count; ++i)
            {
                ElfW(Sym) const& symbol = symbols[i];
                unsigned const type = ELF64_ST_TYPE(symbol.st_info);
                if ((type != STT_FUNC && type != STT_GNU_IFUNC) || symbol.st_shndx == SHN_UNDEF)
                    continue;
                // A symbol without a size matches its exact address only. Otherwise the end is
                // exclusive: a start of 0x1000 and a size of 0x20 cover 0x101f but not 0x1020.
                bool const inside = symbol.st_size == 0 ? relative == symbol.st_value
                                                        : relative >= symbol.st_value &&
                                                              relative - symbol.st_value < symbol.st_size;
                if (!inside || symbol.st_name >= names.sh_size)
                    continue;
                char const* const name = file.Bytes() + names.sh_offset + symbol.st_name;
                // The search for the terminator stops at the end of the name section. A length
                // equal to that limit means that no terminator was found, and the symbol is
                // skipped.
                std::size_t const length = strnlen(name, names.sh_size - symbol.st_name);
                if (length == 0 || length == names.sh_size - symbol.st_name)
                    continue;
                symbolStart = symbol.st_value;
                return std::string(name, length);
            }
        }
    }
    return {};
}

// Completes a line without a symbol from the symbol table of the file that holds the address,
// in glibc's own format. Unchanged when nothing is found.
std::string ResolveFromSymbolTable(void* returnAddress, std::string const& line)
{
    // A return address may lie just past the end of a call that never returns.
    ObjectSearch search{reinterpret_cast<std::uintptr_t>(returnAddress) - 1, {}};
    dl_iterate_phdr(&FindObject, &search);
    if (!search.found)
        return line;
    MappedFile const file(search.path.c_str());
    // Removes the load address, since the symbol values are those written in the file.
    std::uintptr_t const relative = search.address - search.bias;
    std::uintptr_t start = 0;
    std::string const symbol = FindFunctionSymbol(file, relative, start);
    if (symbol.empty())
        return line;
    char offset[32];
    // Adds back the 1 that was taken off for the lookup. With a function at 0x1000 and a return
    // address of 0x101a, the search uses 0x1019 and the text shows +0x1a.
    std::snprintf(offset, sizeof offset, "+%#lx", static_cast<unsigned long>(relative + 1 - start));
    char address[32];
    std::snprintf(address, sizeof address, " [%p]", returnAddress);
    return search.path + "(" + symbol + offset + ")" + address;
}

// "???" (the six-field format), a bare "[address]" or glibc's "image(+offset) [address]".
bool LacksSymbol(std::string const& line)
{
    if (line.empty() || line.front() == '[' || line.find("???") != std::string::npos)
        return true;
    GlibcLine parsed;
    // A line that is not in glibc's format counts as having a symbol here, so a six-field line is
    // left to the later functions.
    return ParseGlibcLine(line, parsed) && parsed.symbol.empty();
}

// These two names are not mangled, so demangling would leave them without brackets. Other plain C
// names stay bare.
String ReadableSymbol(std::string const& symbol)
{
    if (symbol == "main")
        return "main()";
    if (symbol == "start")
        return "start()";
    return Demangling::Demangle(String(symbol));
}

// The six-field line "frame image address symbol + offset", split at single spaces.
bool SplitSixFields(String const& line, StringArray& fields)
{
    String collapsed(line);
    while (collapsed.Contains(String("  ")))
        collapsed.Replace("  ", " ");
    fields = StringArray::SplitString(collapsed, ' ', false);
    // In "3 app 0x10 foo + 26" the symbol is field 3, counted from zero. An image name with a
    // blank in it gives more than six fields, and the line is refused.
    return fields.Size() == 6;
}

} // namespace

// Entry 0 is this function itself, followed by its callers from the innermost outwards.
StringArray Backtrace::GetStack(unsigned int maxFrames, bool functionNamesOnly)
{
    StringArray stack;
    if (maxFrames == 0)
        return stack;
    // The cap bounds the buffer and keeps the conversions to int below in range.
    maxFrames = std::min(maxFrames, 1024u);
    // Room for frames above this one that a sanitizer's backtrace interceptor may add; they are
    // dropped by finding this function's own return address among the captured frames.
    constexpr unsigned int kSpare = 4;
    std::vector<void*> captured(maxFrames + kSpare);
    int const capturedCount = backtrace(captured.data(), static_cast<int>(captured.size()));
    if (capturedCount <= 0)
        return stack;
    int first = 0;
    void* const returnAddress = __builtin_return_address(0);
    // Normally the return address stands at index 1, just after this function's own frame, and
    // nothing is dropped. With one extra frame on top it is at index 2, so the list starts at 1.
    // If it is not found, the list starts at 0.
    for (int i = 1; i < capturedCount && i <= static_cast<int>(kSpare) + 1; ++i)
        if (captured[static_cast<std::size_t>(i)] == returnAddress)
        {
            first = i - 1;
            break;
        }
    // The spare slots must not lengthen the result: with maxFrames 10, 14 captured frames and a
    // start of 1, 13 remain and 10 are kept.
    int const count = std::min(capturedCount - first, static_cast<int>(maxFrames));
    std::vector<void*> const frames(captured.begin() + first, captured.begin() + first + count);
    // All the texts lie in one block from malloc, so a single free of the array releases them and
    // the strings must not be freed one by one.
    char** const lines = backtrace_symbols(frames.data(), count);
    if (lines == nullptr)
        return stack;
    // Building strings can throw, and the C array has no owner that would release it, so it is
    // freed here before the exception goes on.
    try
    {
        for (int i = 0; i < count; ++i)
        {
            std::string line = lines[i];
            if (LacksSymbol(line))
                line = ResolveFromSymbolTable(frames[static_cast<std::size_t>(i)], line);
            // Asked again because the lookup returns the line unchanged when it finds nothing.
            bool const noSymbol = LacksSymbol(line);
            if (noSymbol)
                stack.PushBack("???");
            else if (functionNamesOnly)
                stack.PushBack(getFunctionNameFromBacktraceSymbol(String(line)));
            else
                stack.PushBack(demangleBacktraceSymbol(String(line)));
        }
    }
    catch (...)
    {
        std::free(lines);
        throw;
    }
    std::free(lines);
    return stack;
}

String Backtrace::GetCallerFunctionName()
{
    // Innermost first: GetStack, this function, the function that asks, its caller.
    StringArray const stack = GetStack(4, true);
    // The fixed index counts stack frames, so another function put between these calls would shift
    // it. A stack that is too shallow gives an empty text.
    return stack.Size() >= 4 ? stack[3] : String();
}

// Tries glibc's format first and the six-field format second. An empty result means that the line
// has no symbol or fits neither.
String Backtrace::getFunctionNameFromBacktraceSymbol(String const& line)
{
    if (line.IsEmpty())
        return String();
    GlibcLine parsed;
    if (ParseGlibcLine(line.GetStdString(), parsed))
        return parsed.symbol.empty() ? String() : ReadableSymbol(parsed.symbol);
    StringArray fields;
    if (!SplitSixFields(line, fields))
        return String();
    return ReadableSymbol(fields[3].GetStdString());
}

// Replaces only the symbol and keeps the rest: "app(_Z3foov+0x1a) [0x40]" becomes "app(foo()+0x1a)
// [0x40]".
String Backtrace::demangleBacktraceSymbol(String const& line)
{
    if (line.IsEmpty())
        return String();
    GlibcLine parsed;
    if (ParseGlibcLine(line.GetStdString(), parsed))
    {
        if (parsed.symbol.empty())
            return String();
        String result(parsed.image);
        result << "(" << ReadableSymbol(parsed.symbol) << parsed.offset << ")" << parsed.address;
        return result;
    }
    StringArray fields;
    if (!SplitSixFields(line, fields))
        return String();
    fields[3] = ReadableSymbol(fields[3].GetStdString());
    // Joined with single blanks, so the column padding of the original line is not restored.
    return fields.Flattened(" ");
}

// Turns "_Z3foov" into "foo()". A name that is not mangled, such as "printf", makes the call fail
// and comes back unchanged.
String Demangling::Demangle(String const& name)
{
    int status = 0;
    // With no buffer passed in, the function allocates the result with malloc, so each path below
    // has to free it.
    char* const readable = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    if (status != 0 || readable == nullptr)
    {
        std::free(readable);
        return name;
    }
    String result(readable);
    std::free(readable);
    return result;
}

} // namespace zsp
