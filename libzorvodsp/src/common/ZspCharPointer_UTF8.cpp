/*
 * Decodes UTF-8 leniently: malformed bytes still give a value and no error is reported. Reading,
 * advancing and measuring a character all go through Decode, so they agree on how many bytes it
 * takes; Length scans the bytes by itself.
 */
#include "common/ZspCharPointer_UTF8.h"

namespace zsp
{

namespace
{

bool IsContinuation(unsigned char byte) noexcept { return (byte & 0xC0) == 0x80; }

// Reads the character at text; stores the number of bytes it occupies.
char32_t Decode(char const* text, std::size_t& size) noexcept
{
    auto const lead = static_cast<unsigned char>(text[0]);
    // Size 0 at the terminator means that advancing there leaves the cursor where it is.
    size = lead == 0 ? 0 : 1;
    if (lead < 0x80)
        return lead;
    if (IsContinuation(lead))
        return lead & 0x7F;

    char32_t value;
    int expected;
    // The top two bits are known to be set here, so the next bits give the sequence length. For C3
    // A9, the lead leaves 3 and one byte is expected: (3 << 6) | 0x29 = 0xE9.
    if ((lead & 0x20) == 0)
    {
        value = lead & 0x3F;
        expected = 1;
    }
    else if ((lead & 0x10) == 0)
    {
        value = lead & 0x1F;
        expected = 2;
    }
    else
    {
        value = lead & 0x0F;
        expected = 3;
    }
    for (int i = 0; i < expected; ++i)
    {
        auto const next = static_cast<unsigned char>(text[size]);
        // The terminator is not a continuation byte either, so a sequence cut off by the end of
        // the text is never read past it.
        if (!IsContinuation(next))
            break;
        value = (value << 6) | (next & 0x3F);
        ++size;
    }
    return value;
}

} // namespace

char32_t CharPointer_UTF8::operator*() const noexcept
{
    std::size_t size;
    return Decode(m_data, size);
}

CharPointer_UTF8& CharPointer_UTF8::operator++() noexcept
{
    m_data += GetCharacterSize();
    return *this;
}

char32_t CharPointer_UTF8::GetAndAdvance() noexcept
{
    std::size_t size;
    char32_t const c = Decode(m_data, size);
    m_data += size;
    return c;
}

std::size_t CharPointer_UTF8::GetCharacterSize() const noexcept
{
    std::size_t size;
    Decode(m_data, size);
    return size;
}

std::size_t CharPointer_UTF8::Length() const noexcept
{
    std::size_t count = 0;
    char const* p = m_data;
    while (*p != 0)
    {
        auto const byte = static_cast<unsigned char>(*p++);
        // Takes any number of continuation bytes, while Decode stops at the expected count: C3 A9
        // A9 is one character here but two steps of operator++.
        if (byte >= 0x80)
            while (IsContinuation(static_cast<unsigned char>(*p)))
                ++p;
        ++count;
    }
    return count;
}

int CharPointer_UTF8::CompareUpTo(CharPointer_UTF8 other, int n) const noexcept
{
    CharPointer_UTF8 self = *this;
    for (int i = 0; i < n; ++i)
    {
        char32_t const a = self.GetAndAdvance();
        char32_t const b = other.GetAndAdvance();
        if (a != b)
            return a < b ? -1 : 1;
        // Equal and zero ends the comparison even when n is larger. A zero on one side only has
        // already returned above as the smaller value.
        if (a == 0)
            return 0;
    }
    return 0;
}

} // namespace zsp
