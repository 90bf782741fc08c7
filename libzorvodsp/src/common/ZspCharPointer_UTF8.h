// Non-owning cursor over NUL-terminated UTF-8 text, read character by character.
#pragma once

#include <cstddef>

namespace zsp
{

class CharPointer_UTF8
{
public:
    explicit CharPointer_UTF8(char const* text) noexcept : m_data(text) {}

    char const* GetAddress() const noexcept { return m_data; }

    // The character at the cursor. A stray continuation byte reads as its low 7 bits; a lead
    // byte takes only the continuation bytes that follow it, so truncated sequences end early.
    char32_t operator*() const noexcept;

    // Moves past one character, consuming the same bytes that operator* reads.
    CharPointer_UTF8& operator++() noexcept;
    char32_t GetAndAdvance() noexcept;

    // Number of bytes the character at the cursor occupies (0 at the terminator).
    std::size_t GetCharacterSize() const noexcept;

    // Number of characters up to the terminator: every byte from 0x80 up counts as one together
    // with all the continuation bytes that follow it.
    std::size_t Length() const noexcept;

    bool IsEmpty() const noexcept { return *m_data == 0; }

    // Compares at most n characters of the two texts: 0 when they agree on the first n or end
    // together before, otherwise −1 or +1 by the first differing character. 0 when n ≤ 0.
    int CompareUpTo(CharPointer_UTF8 other, int n) const noexcept;

    bool operator==(CharPointer_UTF8 const& other) const noexcept { return m_data == other.m_data; }
    bool operator!=(CharPointer_UTF8 const& other) const noexcept { return m_data != other.m_data; }

private:
    char const* m_data;
};

} // namespace zsp
