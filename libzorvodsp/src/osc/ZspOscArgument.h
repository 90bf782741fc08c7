// One typed OSC value: the OSC 1.0 type tag and the value it selects. A plain value type.
#pragma once

#include "common/ZspString.h"
#include "memory/ZspMemoryBlock.h"

namespace zsp
{

class OscArgument
{
public:
    // The types: 'i' int32, 'h' int64, 'f' float32, 'd' float64, 's' string, 'b' blob, 'T' true,
    // 'F' false. The library never creates 'd' arguments (real numbers travel as float32), but
    // every reader handles them.
    static OscArgument FromInt32(int value) noexcept;
    static OscArgument FromInt64(long long value) noexcept;
    static OscArgument FromFloat32(float value) noexcept;
    static OscArgument FromFloat64(double value) noexcept;
    static OscArgument FromBool(bool value) noexcept;
    static OscArgument FromString(String const& text);
    static OscArgument FromBlob(MemoryBlock&& blob) noexcept;

    char GetType() const noexcept { return m_type; }
    bool IsNumber() const noexcept { return m_type == 'i' || m_type == 'h' || m_type == 'f' || m_type == 'd'; }

    // The stored value of the argument's own type.
    int GetInt32() const noexcept { return m_value.int32; }
    long long GetInt64() const noexcept { return m_value.int64; }
    float GetFloat32() const noexcept { return m_value.float32; }
    double GetFloat64() const noexcept { return m_value.float64; }
    MemoryBlock const& GetBlob() const noexcept { return m_blob; }

    // Numbers converted to double; 0 for any other type.
    double GetValueAsDouble() const noexcept;
    // 'T' and 'F' give their boolean, 'i' and 'h' true exactly for 1, 's' true for the word
    // "true" (any case); every other type false.
    bool GetValueAsBool() const noexcept;
    // 'T', 'F', or 's' holding the word "true" or "false" in any case: how a state's boolean comes
    // back from a text (a Max message box, a dump line) as a symbol.
    bool IsBooleanWord() const noexcept;
    // The text of 's'; the empty text for any other type.
    String const& GetValueAsString() const noexcept { return m_text; }

    // Integers in decimal; reals as a stream writes a double (0.5, 100, 0.333333), in fixed
    // notation with six decimals when that would need an exponent; strings between double
    // quotes with inner double quotes made spaces and line feeds written as "\n"; "true" or
    // "false"; the empty text for a blob.
    String ToString() const;
    // The text of preset files: as ToString, but each number in the shortest form that the text
    // reader (OscMessage::CreateFromText) reads back as the same value: a float32 in the fewest
    // digits that give that float again (1.995 stays "1.995", 1e-07 "1e-07"), a whole value
    // below 2^31 in all its digits. C conventions whatever the locale.
    String ToPresetText() const;

private:
    OscArgument() noexcept = default;

    char m_type = 0;
    union
    {
        int int32;
        long long int64;
        float float32;
        double float64;
        bool boolean;
    } m_value{.int64 = 0};
    String m_text;
    MemoryBlock m_blob;
};

} // namespace zsp
