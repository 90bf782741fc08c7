// Test aid: a byte writer that assembles WAV, RF64, Wave64 and AIFF files chunk by chunk.
#pragma once

#include "common/ZspString.h"
#include "files/ZspFile.h"
#include "files/ZspFileTestSupport.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace zsp::testing
{

class ByteWriter
{
public:
    ByteWriter& Text(std::string const& text)
    {
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    ByteWriter& Bytes(std::vector<unsigned char> const& more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    ByteWriter& Zeros(size_t count)
    {
        bytes.insert(bytes.end(), count, 0);
        return *this;
    }
    ByteWriter& LE(std::uint64_t value, int width)
    {
        for (int b = 0; b < width; ++b)
            bytes.push_back(static_cast<unsigned char>(value >> (8 * b)));
        return *this;
    }
    ByteWriter& BE(std::uint64_t value, int width)
    {
        for (int b = width; b-- > 0;)
            bytes.push_back(static_cast<unsigned char>(value >> (8 * b)));
        return *this;
    }
    ByteWriter& FloatLE(float value)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return LE(bits, 4);
    }
    ByteWriter& DoubleLE(double value)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &value, 8);
        return LE(bits, 8);
    }
    ByteWriter& Append(ByteWriter const& other) { return Bytes(other.bytes); }
    // A RIFF chunk: identifier, little-endian 32-bit size, payload, pad byte when odd.
    ByteWriter& RiffChunk(std::string const& id, ByteWriter const& payload)
    {
        Text(id).LE(payload.bytes.size(), 4).Append(payload);
        if (payload.bytes.size() % 2 != 0)
            Zeros(1);
        return *this;
    }
    // An AIFF chunk: identifier, big-endian 32-bit size, payload, pad byte when odd.
    ByteWriter& AiffChunk(std::string const& id, ByteWriter const& payload)
    {
        Text(id).BE(payload.bytes.size(), 4).Append(payload);
        if (payload.bytes.size() % 2 != 0)
            Zeros(1);
        return *this;
    }
    size_t Size() const { return bytes.size(); }
    // Also copies the file into ZORVO_FUZZ_SEED_DIR when set (seeds of scripts/fuzz-audiofiles.sh).
    void WriteTo(std::filesystem::path const& path) const
    {
        write(path);
        if (char const* const seeds = std::getenv("ZORVO_FUZZ_SEED_DIR"))
            write(std::filesystem::path(seeds) / ("seed-" + std::to_string(seedCounter()++) + "-" + path.filename().string()));
    }

    std::vector<unsigned char> bytes;

private:
    void write(std::filesystem::path const& path) const
    {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<char const*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    static int& seedCounter()
    {
        static int counter = 0;
        return counter;
    }
};

// A plain "fmt " payload of 16 bytes.
inline ByteWriter FmtPayload(int formatTag, int channels, std::uint32_t rate, int bits)
{
    ByteWriter w;
    int const blockAlign = channels * bits / 8;
    w.LE(static_cast<std::uint16_t>(formatTag), 2).LE(static_cast<std::uint16_t>(channels), 2).LE(rate, 4);
    w.LE(rate * static_cast<std::uint32_t>(blockAlign), 4).LE(static_cast<std::uint16_t>(blockAlign), 2);
    w.LE(static_cast<std::uint16_t>(bits), 2);
    return w;
}

// A RIFF WAVE file around the given chunks.
inline ByteWriter RiffWave(ByteWriter const& chunks)
{
    ByteWriter w;
    w.Text("RIFF").LE(4 + chunks.Size(), 4).Text("WAVE").Append(chunks);
    return w;
}

// A PCM WAV file with the 44-byte header.
inline ByteWriter PcmWav(int channels, std::uint32_t rate, int bits, ByteWriter const& data)
{
    ByteWriter chunks;
    chunks.RiffChunk("fmt ", FmtPayload(1, channels, rate, bits)).RiffChunk("data", data);
    return RiffWave(chunks);
}

// Wave64 identifiers.
inline std::vector<unsigned char> Wave64Id(std::string const& letters)
{
    std::vector<unsigned char> id(letters.begin(), letters.end());
    std::vector<unsigned char> const riffTail{0x2E, 0x91, 0xCF, 0x11, 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
    std::vector<unsigned char> const chunkTail{0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
    std::vector<unsigned char> const listTail{0x2F, 0x91, 0xCF, 0x11, 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
    auto const& tail = letters == "riff" ? riffTail : letters == "list" ? listTail : chunkTail;
    id.insert(id.end(), tail.begin(), tail.end());
    return id;
}

// A Wave64 chunk: 16-byte identifier, 64-bit size counting the 24 header bytes, payload padded to 8.
inline ByteWriter& Wave64Chunk(ByteWriter& w, std::string const& letters, ByteWriter const& payload)
{
    w.Bytes(Wave64Id(letters)).LE(payload.Size() + 24, 8).Append(payload);
    w.Zeros((8 - payload.Size() % 8) % 8);
    return w;
}

inline ByteWriter Wave64File(ByteWriter const& chunks)
{
    ByteWriter w;
    w.Bytes(Wave64Id("riff")).LE(40 + chunks.Size(), 8).Bytes(Wave64Id("wave")).Append(chunks);
    return w;
}

// The 80-bit extended encoding of a whole rate.
inline ByteWriter ExtendedRate(std::uint32_t rate)
{
    int exponent = 0x401E;
    std::uint32_t mantissa = rate;
    while ((mantissa & 0x80000000u) == 0)
    {
        mantissa <<= 1;
        --exponent;
    }
    ByteWriter w;
    w.BE(static_cast<std::uint16_t>(exponent), 2).BE(mantissa, 4).BE(0, 4);
    return w;
}

inline ByteWriter CommPayload(int channels, std::uint32_t frames, int bits, std::uint32_t rate,
                              std::string const& compression = "")
{
    ByteWriter w;
    w.BE(static_cast<std::uint16_t>(channels), 2).BE(frames, 4).BE(static_cast<std::uint16_t>(bits), 2);
    w.Append(ExtendedRate(rate));
    if (!compression.empty())
        w.Text(compression).BE(0, 1).BE(0, 1); // empty Pascal name, padded
    return w;
}

inline ByteWriter SsndPayload(ByteWriter const& data)
{
    ByteWriter w;
    w.BE(0, 4).BE(0, 4).Append(data);
    return w;
}

inline ByteWriter AiffForm(std::string const& type, ByteWriter const& chunks)
{
    ByteWriter w;
    w.Text("FORM").BE(4 + chunks.Size(), 4).Text(type).Append(chunks);
    return w;
}

// A temporary working folder for reader tests: files written there, their quoted paths as the
// readers' messages give them, and the message of the exception a call raises.
class AudioFileTest : public TemporaryHomeTest
{
protected:
    template <typename Writer>
    File Write(std::string const& name, Writer const& w)
    {
        w.WriteTo(m_work / name);
        return File(String((m_work / name).string()));
    }
    std::string Quoted(std::string const& name) const { return "\"" + (m_work / name).string() + "\""; }
    static std::string MessageOf(std::function<void()> const& f)
    {
        try
        {
            f();
        }
        catch (std::exception const& e)
        {
            return e.what();
        }
        return "no exception";
    }
};

} // namespace zsp::testing
