// Binary OSC encoding and decoding of typical traffic, and the same with liblo for reference:
// a source position (address and three floats), and a state bundle of 24 such messages with a few
// flags and a string, as processors dump them. Run:
//   build/bin/zorvodsp_bench --benchmark_filter=Osc
#include "osc/ZspOscBundle.h"
#include "osc/ZspOscInputStream.h"
#include "osc/ZspOscOutputStream.h"

#include "TimedInTurns.h"

#include <benchmark/benchmark.h>

#if ZORVO_HAVE_LIBLO
#include <lo/lo.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

char const* const kAddress = "/source/12/xyz";
constexpr int kBundleMessages = 24;

zsp::OscMessage TypicalMessage()
{
    zsp::OscMessage message{zsp::OscAddressPattern(kAddress)};
    message.Add(1.5f);
    message.Add(-2.25f);
    message.Add(0.75f);
    return message;
}

std::string BundleAddress(int i) { return "/source/" + std::to_string(i + 1) + "/xyz"; }

zsp::OscBundle TypicalBundle()
{
    zsp::OscBundle bundle;
    for (int i = 0; i < kBundleMessages; ++i)
    {
        zsp::OscMessage message{zsp::OscAddressPattern(BundleAddress(i).c_str())};
        message.Add(0.5f * static_cast<float>(i));
        message.Add(1.0f);
        message.Add(-0.25f);
        bundle.Add(std::move(message));
    }
    bundle.AddNewMessage(zsp::OscAddressPattern("/dsp/mute"), false);
    bundle.AddNewMessage(zsp::OscAddressPattern("/dsp/bypass"), false);
    bundle.AddNewMessage(zsp::OscAddressPattern("/reverb/tr0"), 2.5);
    bundle.AddNewMessage(zsp::OscAddressPattern("/preset/name"), zsp::String("hall"));
    return bundle;
}

std::vector<char> Encoded(zsp::OscBundle const& bundle)
{
    zsp::OscOutputStream stream;
    stream.WriteBundle(bundle);
    return std::vector<char>(stream.GetData(), stream.GetData() + stream.GetDataSize());
}

std::vector<char> Encoded(zsp::OscMessage const& message)
{
    zsp::OscOutputStream stream;
    stream.WriteMessage(message);
    return std::vector<char>(stream.GetData(), stream.GetData() + stream.GetDataSize());
}

// ---- this library ----

void BM_OscEncodeMessage(benchmark::State& state)
{
    zsp::OscMessage const message = TypicalMessage();
    for (auto _ : state)
    {
        zsp::OscOutputStream stream(64);
        stream.WriteMessage(message);
        benchmark::DoNotOptimize(stream.GetData());
    }
}
BENCHMARK(BM_OscEncodeMessage);

// One packet decoded into new storage, as a receiver without a bundle of its own does.
void DecodeIntoNew(std::vector<char> const& packet)
{
    benchmark::DoNotOptimize(zsp::OscBundle::CreateFromData(packet.data(), packet.size()).Size());
}

void BM_OscDecodeMessage(benchmark::State& state)
{
    std::vector<char> const packet = Encoded(TypicalMessage());
    for (auto _ : state)
        DecodeIntoNew(packet);
}
BENCHMARK(BM_OscDecodeMessage);

// Like liblo's serialisation into the caller's buffer: the stream's storage is reused.
void BM_OscEncodeMessageReused(benchmark::State& state)
{
    zsp::OscMessage const message = TypicalMessage();
    zsp::OscOutputStream stream(64);
    for (auto _ : state)
    {
        stream.SetPosition(0);
        stream.WriteMessage(message);
        benchmark::DoNotOptimize(stream.GetData());
    }
}
BENCHMARK(BM_OscEncodeMessageReused);

// The message alone, as the packet's reader returns it: inline arguments and pooled address
// texts, so once the texts are known nothing is allocated.
void BM_OscDecodeMessageReused(benchmark::State& state)
{
    std::vector<char> const packet = Encoded(TypicalMessage());
    for (auto _ : state)
    {
        zsp::OscInputStream stream(packet.data(), packet.size());
        zsp::OscMessage const message = stream.ReadMessage();
        benchmark::DoNotOptimize(message.GetNumArguments());
    }
}
BENCHMARK(BM_OscDecodeMessageReused);

// A whole packet decoded into the bundle that held the previous one (messages assigned in place):
// allocation-free once warm.
void BM_OscDecodeMessageIntoReused(benchmark::State& state)
{
    std::vector<char> const packet = Encoded(TypicalMessage());
    zsp::OscBundle reused;
    for (auto _ : state)
    {
        zsp::OscInputStream(packet.data(), packet.size()).ReadPacketInto(reused, packet.size());
        benchmark::DoNotOptimize(reused.Size());
    }
}
BENCHMARK(BM_OscDecodeMessageIntoReused);

void BM_OscDecodeBundleIntoReused(benchmark::State& state)
{
    std::vector<char> const packet = Encoded(TypicalBundle());
    zsp::OscBundle reused;
    for (auto _ : state)
    {
        zsp::OscInputStream(packet.data(), packet.size()).ReadPacketInto(reused, packet.size());
        benchmark::DoNotOptimize(reused.Size());
    }
    state.SetItemsProcessed(state.iterations() * (kBundleMessages + 4));
}
BENCHMARK(BM_OscDecodeBundleIntoReused);

void BM_OscEncodeBundle(benchmark::State& state)
{
    zsp::OscBundle const bundle = TypicalBundle();
    for (auto _ : state)
    {
        zsp::OscOutputStream stream(1024);
        stream.WriteBundle(bundle);
        benchmark::DoNotOptimize(stream.GetData());
    }
    state.SetItemsProcessed(state.iterations() * (kBundleMessages + 4));
}
BENCHMARK(BM_OscEncodeBundle);

void BM_OscDecodeBundle(benchmark::State& state)
{
    std::vector<char> const packet = Encoded(TypicalBundle());
    for (auto _ : state)
        DecodeIntoNew(packet);
    state.SetItemsProcessed(state.iterations() * (kBundleMessages + 4));
}
BENCHMARK(BM_OscDecodeBundle);

#if ZORVO_HAVE_LIBLO

// ---- liblo, on the same bytes ----

lo_message LoTypicalMessage()
{
    lo_message message = lo_message_new();
    lo_message_add_float(message, 1.5f);
    lo_message_add_float(message, -2.25f);
    lo_message_add_float(message, 0.75f);
    return message;
}

void BM_OscEncodeMessageLiblo(benchmark::State& state)
{
    lo_message const message = LoTypicalMessage();
    std::vector<char> buffer(lo_message_length(message, kAddress));
    for (auto _ : state)
    {
        std::size_t size = buffer.size();
        benchmark::DoNotOptimize(lo_message_serialise(message, kAddress, buffer.data(), &size));
    }
    if (std::vector<char>(buffer) != Encoded(TypicalMessage()))
        state.SkipWithError("liblo encodes other bytes");
    lo_message_free(message);
}
BENCHMARK(BM_OscEncodeMessageLiblo);

void DecodeMessageLiblo(char* data, std::size_t size)
{
    int result = 0;
    lo_message const message = lo_message_deserialise(data, size, &result);
    benchmark::DoNotOptimize(message);
    lo_message_free(message);
}

// liblo decodes bundles only inside its server's dispatch; this walks the elements the same way
// and decodes each message with lo_message_deserialise.
void DecodeBundleLiblo(std::vector<char>& packet)
{
    std::size_t position = 16; // "#bundle" and the time tag
    while (position + 4 <= packet.size())
    {
        std::uint32_t size;
        std::memcpy(&size, packet.data() + position, 4);
        size = __builtin_bswap32(size);
        DecodeMessageLiblo(packet.data() + position + 4, size);
        position += 4 + size;
    }
}

void BM_OscDecodeMessageLiblo(benchmark::State& state)
{
    std::vector<char> packet = Encoded(TypicalMessage());
    for (auto _ : state)
        DecodeMessageLiblo(packet.data(), packet.size());
}
BENCHMARK(BM_OscDecodeMessageLiblo);

void BM_OscEncodeBundleLiblo(benchmark::State& state)
{
    lo_timetag const immediately = {0, 1};
    lo_bundle const bundle = lo_bundle_new(immediately);
    std::vector<std::string> addresses;
    for (int i = 0; i < kBundleMessages; ++i)
        addresses.push_back(BundleAddress(i));
    for (int i = 0; i < kBundleMessages; ++i)
    {
        lo_message const message = lo_message_new();
        lo_message_add_float(message, 0.5f * static_cast<float>(i));
        lo_message_add_float(message, 1.0f);
        lo_message_add_float(message, -0.25f);
        lo_bundle_add_message(bundle, addresses[i].c_str(), message);
    }
    lo_message const mute = lo_message_new();
    lo_message_add_false(mute);
    lo_bundle_add_message(bundle, "/dsp/mute", mute);
    lo_message const bypass = lo_message_new();
    lo_message_add_false(bypass);
    lo_bundle_add_message(bundle, "/dsp/bypass", bypass);
    lo_message const time = lo_message_new();
    lo_message_add_float(time, 2.5f);
    lo_bundle_add_message(bundle, "/reverb/tr0", time);
    lo_message const name = lo_message_new();
    lo_message_add_string(name, "hall");
    lo_bundle_add_message(bundle, "/preset/name", name);

    std::vector<char> buffer(lo_bundle_length(bundle));
    for (auto _ : state)
    {
        std::size_t size = buffer.size();
        benchmark::DoNotOptimize(lo_bundle_serialise(bundle, buffer.data(), &size));
    }
    if (buffer != Encoded(TypicalBundle()))
        state.SkipWithError("liblo encodes other bytes");
    state.SetItemsProcessed(state.iterations() * (kBundleMessages + 4));
    lo_bundle_free_recursive(bundle);
}
BENCHMARK(BM_OscEncodeBundleLiblo);

void BM_OscDecodeBundleLiblo(benchmark::State& state)
{
    std::vector<char> packet = Encoded(TypicalBundle());
    for (auto _ : state)
        DecodeBundleLiblo(packet);
    state.SetItemsProcessed(state.iterations() * (kBundleMessages + 4));
}
BENCHMARK(BM_OscDecodeBundleLiblo);

// Decoding into new storage against liblo in turns on the same bytes (maxhostbench::timeInTurns):
// x_liblo is the median over the turns of each turn's ratio; ns and liblo_ns the medians of the
// per-packet times. Argument: 0 one message, 1 the bundle.
void BM_OscDecodeAgainstLiblo(benchmark::State& state)
{
    bool const bundle = state.range(0) != 0;
    std::vector<char> packet = bundle ? Encoded(TypicalBundle()) : Encoded(TypicalMessage());
    maxhostbench::timeInTurns(
        state, [&] { DecodeIntoNew(packet); },
        [&] {
            if (bundle)
                DecodeBundleLiblo(packet);
            else
                DecodeMessageLiblo(packet.data(), packet.size());
        },
        bundle ? 40 : 1000, "x_liblo", "liblo");
    state.SetLabel(bundle ? "28-message bundle" : "one message");
}
BENCHMARK(BM_OscDecodeAgainstLiblo)->Arg(0)->Arg(1)->Iterations(400);

#endif

} // namespace
