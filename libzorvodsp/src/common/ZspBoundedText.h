// Text appended within the capacity its storage already has, for texts made where nothing may be
// allocated (a refusal's reason written on the audio thread): what does not fit is cut. A text
// that may grow (`mayGrow`) takes everything: for the same writers where allocating is allowed
// (the text of an exception), which allocate only once something is written.
#pragma once

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <type_traits>

namespace zsp
{

class BoundedText
{
public:
    explicit BoundedText(std::string& text, bool mayGrow = false) noexcept : m_text(text), m_mayGrow(mayGrow) {}

    BoundedText& operator<<(std::string_view piece) noexcept
    {
        std::size_t const room = m_mayGrow ? piece.size() : m_text.capacity() - m_text.size();
        m_text.append(piece.data(), std::min(room, piece.size()));
        return *this;
    }
    BoundedText& operator<<(char const* piece) noexcept { return *this << std::string_view(piece); }
    BoundedText& operator<<(char c) noexcept { return *this << std::string_view(&c, 1); }
    // In decimal, as String writes an integer.
    template <typename Integer, std::enable_if_t<std::is_integral_v<Integer> && !std::is_same_v<Integer, char> &&
                                                     !std::is_same_v<Integer, bool>,
                                                 int> = 0>
    BoundedText& operator<<(Integer value) noexcept
    {
        char digits[24];
        auto const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
    }
    // Between double quotes, as String::Quoted('"') writes it: a text already between double or
    // single quotes is written as it is.
    BoundedText& Quoted(std::string_view piece) noexcept
    {
        bool const quoted = piece.size() >= 1 && ((piece.front() == '"' && piece.back() == '"') ||
                                                  (piece.front() == '\'' && piece.back() == '\''));
        if (quoted)
            return *this << piece;
        return *this << '"' << piece << '"';
    }

    bool IsEmpty() const noexcept { return m_text.empty(); }
    std::string_view View() const noexcept { return m_text; }
    void Clear() noexcept { m_text.clear(); }
    // For writers that trim what they wrote.
    std::string& Text() noexcept { return m_text; }

private:
    std::string& m_text;
    bool m_mayGrow;
};

} // namespace zsp
