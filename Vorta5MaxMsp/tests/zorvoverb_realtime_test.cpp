// vorta5.zorvoverb~ loaded in this process by the host runtime, its DSP chain running: queued
// messages of every kind are applied block after block by perform without allocating or freeing
// on the audio thread. The operator new/delete family of this program counts per thread.
#define ZSP_ALLOCATION_COUNTER_DEFINE_HOOK
#include "memory/ZspAllocationCounter.h"

#include "Session.h"
#include "maxsdk_host.h"
#include "zorvoverb/VortaZorvoVerbSetLoads_test.h"
#include "zorvoverb/VortaZorvoVerbVocabulary_test.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr long kBlock = 64;
constexpr double kRate = 48000.0;

class ZorvoVerbInProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        maxsdk::host::Settings settings;
        settings.sampleRate = kRate;
        settings.blockSize = kBlock;
        maxsdk::host::configure(settings);
        maxsdk::host::setLineSink([this](std::string_view line) { lines.emplace_back(line); });
        open("@sources 4 @speakers 6 @internals 8");
    }

    void TearDown() override
    {
        close();
        maxsdk::host::setLineSink([](std::string_view) {});
    }

    // A new object with those arguments, its DSP chain started.
    void open(std::string const& arguments)
    {
        maxsdk::host::LoadedClass const loaded =
            maxsdk::host::loadExternal("vorta5.zorvoverb~", ZORVO_BINARY_DIR "/externals");
        ASSERT_NE(loaded.cls, nullptr) << loaded.error;
        std::string error;
        std::vector<t_atom> atoms;
        ASSERT_TRUE(maxsdk::host::parseText(arguments, atoms, error)) << error;
        object = maxsdk::host::newObject(loaded.cls, atoms, error);
        ASSERT_NE(object, nullptr) << error;
        maxsdk::host::DspLayout const layout = maxsdk::host::dspLayout(object);
        maxsdk::host::DspRequest request;
        request.inletCordChannels.assign(size_t(layout.signalInlets), 1);
        request.outletsConnected = true;
        chain = maxsdk::host::startDsp(object, request, error);
        ASSERT_TRUE(chain) << error;
        inputs.assign(size_t(chain->numInputs()), std::vector<double>(size_t(kBlock), 0.0));
        outputs.assign(size_t(chain->numOutputs()), std::vector<double>(size_t(kBlock), 0.0));
        for (auto& channel : inputs)
            inPointers.push_back(channel.data());
        for (auto& channel : outputs)
            outPointers.push_back(channel.data());
    }

    void close()
    {
        maxsdk::host::setAudioThread(false);
        chain.reset();
        if (object != nullptr)
        {
            maxsdk::host::stopDsp(object);
            maxsdk::host::freeObject(object);
        }
        object = nullptr;
        inputs.clear();
        outputs.clear();
        inPointers.clear();
        outPointers.clear();
    }

    // Queued by the object, as any message sent while the audio runs.
    // A fresh object with 4 sources and `speakers` loudspeakers: a ring the type takes (see
    // SpeakerMoves), then the panning type, each applied by a block.
    void openWithLayoutAndType(unsigned int speakers, double tilt, char const* type);
    void send(std::string const& text)
    {
        std::vector<t_atom> atoms;
        std::string error;
        ASSERT_TRUE(maxsdk::host::parseText(text, atoms, error)) << error;
        maxsdk::host::sendAtoms(object, 0, atoms);
    }

    // One block on the audio thread (which runs the queue first); what it allocated and freed.
    void render(std::size_t& allocations, std::size_t& frees)
    {
        for (auto& channel : inputs)
            for (long i = 0; i < kBlock; ++i)
                channel[size_t(i)] = (i % 16) < 8 ? 0.25 : -0.25;
        maxsdk::host::setAudioThread(true);
        {
            zsp::testing::AllocationCounter const counter;
            chain->perform(inPointers.data(), outPointers.data());
            // C's malloc and free too (sanitizer builds): FFTW's, inside the convolutions, included.
            allocations = counter.GetCount() + counter.GetCAllocationCount();
            frees = counter.GetFreeCount() + counter.GetCFreeCount();
        }
        maxsdk::host::setAudioThread(false);
        maxsdk::host::advanceSamples(kBlock);
        if (maxsdk::host::mainThreadWorkDue())
            maxsdk::host::serviceMainThread();
    }

    void render()
    {
        std::size_t allocations = 0, frees = 0;
        render(allocations, frees);
    }

    // Per block, its messages sent and one block rendered; with `counted`, each block must neither
    // allocate nor free on the audio thread (named by its first message).
    void renderBlocks(std::vector<std::vector<std::string>> const& blocks, bool counted)
    {
        for (std::vector<std::string> const& texts : blocks)
        {
            for (std::string const& text : texts)
                send(text);
            std::size_t allocations = 0, frees = 0;
            render(allocations, frees);
            if (!counted)
                continue;
            EXPECT_EQ(allocations, 0u) << texts.front();
            EXPECT_EQ(frees, 0u) << texts.front();
        }
    }

    // One block that must neither allocate nor free on the audio thread; `where` names it.
    void renderAllocatingNothing(std::string const& where)
    {
        std::size_t allocations = 0, frees = 0;
        render(allocations, frees);
        EXPECT_EQ(allocations, 0u) << where;
        EXPECT_EQ(frees, 0u) << where;
    }

    // The packet as a "FullPacket" message (its length and address), as an OSC sender's outlet
    // sends it; what the delivering thread allocated and freed.
    void sendPacket(std::vector<char> const& packet, std::size_t& allocations, std::size_t& frees)
    {
        t_atom atoms[2];
        atom_setlong(&atoms[0], static_cast<t_atom_long>(packet.size()));
        atom_setlong(&atoms[1], static_cast<t_atom_long>(reinterpret_cast<std::uintptr_t>(packet.data())));
        t_symbol* const selector = gensym("FullPacket");
        zsp::testing::AllocationCounter const counter;
        maxsdk::host::sendMessage(object, 0, selector, 2, atoms);
        allocations = counter.GetCount() + counter.GetCAllocationCount();
        frees = counter.GetFreeCount() + counter.GetCFreeCount();
    }

    t_object* object = nullptr;
    std::unique_ptr<maxsdk::host::DspChain> chain;
    std::vector<std::vector<double>> inputs, outputs;
    std::vector<double*> inPointers, outPointers;
    std::vector<std::string> lines;
};

// A ring of n loudspeakers at elevations +-tilt (a line of four for a negative tilt) set whole
// and moved, in several forms; the values change with the round.
std::vector<std::string> SpeakerMoves(unsigned int n, double tilt, int round);

// Every kind of message a user automates, with values that change from one round to the next
// (loudspeaker moves: see the test of every panning type below).
std::vector<std::vector<std::string>> MessageRounds(int round)
{
    std::string const a = std::to_string(-170 + 7 * round);
    std::string const small = std::to_string(0.1 * (round % 5 + 1));
    std::string const d = std::to_string(1.5 + 0.25 * (round % 4));
    std::vector<std::vector<std::string>> kinds;
    // Each source, each coordinate form, then all of them through a wildcard.
    std::vector<std::string> sources;
    for (int s = 1; s <= 4; ++s)
    {
        std::string const n = std::to_string(s);
        sources.push_back("/source/" + n + "/xyz " + small + " " + d + " 0.2");
        sources.push_back("/source/" + n + "/aed " + a + " 10 " + d);
        sources.push_back("/source/" + n + "/xy " + d + " -" + small);
    }
    sources.push_back("/source/*/aed " + a + " 5 " + d);
    sources.push_back("/source/[1-3]/xyz 1 " + d + " 0");
    sources.push_back("/source/[2-4]/azim " + a);
    sources.push_back("/source/?/elev 5");
    sources.push_back("/source/2/dist " + d);
    kinds.push_back(sources);
    // The listener in each form (the engine's: taken, changing nothing), then moves after it, in
    // one block.
    std::vector<std::string> const speakers = SpeakerMoves(6, 0.0, round);
    kinds.push_back({"/listener/xyz 0.1 " + small + " 0", "/listener/aed " + a + " 5 0.2",
                     "/listener/ypr " + a + " 5 " + std::to_string(round % 4),
                     "/listener/head/radius " + std::to_string(8 + round % 3),
                     "/listener/[y]aw " + std::to_string(round), "/source/1/aed " + a + " 5 " + d,
                     speakers[0], speakers[1], "/source/*/xyz " + small + " 1 0", "/listener/xyz 0 0 0"});
    kinds.push_back({"/reverb/gain " + std::to_string(-3 - round % 4), "/reverb/tr0 " + std::to_string(1.5 + 0.1 * (round % 4)),
                     "/reverb/trl " + std::to_string(1.1 + 0.01 * (round % 3)), "/reverb/trm 0.95",
                     "/reverb/trh " + std::to_string(0.4 + 0.01 * (round % 3)),
                     "/reverb/fl " + std::to_string(240 + round % 5), "/reverb/fh " + std::to_string(3900 + round % 5),
                     "/reverb/air " + std::to_string(round % 2), "/reverb/air/freq " + std::to_string(9000 + round % 7),
                     "/reverb/infinite 0", "/reverb/min " + std::to_string(40 + round % 3),
                     "/reverb/density " + std::to_string(0.8 + 0.01 * (round % 3)),
                     "/reverb/roomoffset " + std::to_string(round % 3)});
    kinds.push_back({"/early/min " + std::to_string(2 + round % 3), "/early/max " + std::to_string(40 + round % 3),
                     "/early/distr " + std::to_string(0.4 + 0.1 * (round % 2)),
                     "/early/width " + std::to_string(30 + round % 4),
                     "/early/shape " + std::to_string(0.3 + 0.1 * (round % 3)),
                     "/cluster/min " + std::to_string(20 + round % 3), "/cluster/max " + std::to_string(80 + round % 3),
                     "/cluster/distr " + std::to_string(0.4 + 0.1 * (round % 2))});
    for (char const* section : {"direct", "room", "early", "cluster"})
    {
        std::string const prefix = std::string("/") + section + "/filter/";
        kinds.push_back({prefix + "params " + std::to_string(-1 - round % 3) + " -2 -3 250 4000",
                         prefix + "mute 0", prefix + "bypass " + std::to_string(round % 2), prefix + "bypass 0"});
    }
    kinds.push_back({"/dsp/mute 1", "/dsp/mute 0", "/dsp/bypass 1", "/dsp/bypass 0"});
    // Every source at once, the other spellings of the reverberation parameters, and the delay
    // lists of the state (8 internal channels).
    std::string const list8 = " 11 12 13 14 15 16 17 " + std::to_string(18 + round % 3);
    kinds.push_back({"/sources/aed " + a + " 0 2 10 0 2 20 0 2 30 0 " + d,
                     "/sources/xyz 1 2 0 -1 2 0 1 -2 0 0 " + d + " 1",
                     "/reverb/air/enable " + std::to_string(round % 2), "/reverb/air/cutoff 8000",
                     "/reverb/roomsize 3", "/reverb/room/size 3", "/source/1/radius 1",
                     "/source/2/mute " + std::to_string(round % 2), "/source/*/mute 0",
                     "/source/1/spread " + small, "/listener/xyz 0 0 0",
                     "/early/delays" + list8, "/cluster/delays" + list8, "/reverb/delays" + list8});
    return kinds;
}

// A minimal OSC 1.0 encoder for the packets below: float or one int32 argument.
class PacketWriter
{
public:
    void Text(std::string const& text)
    {
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.insert(bytes.end(), 4 - text.size() % 4, '\0');
    }
    void Int32(std::uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<char>((value >> shift) & 0xff));
    }
    void Message(std::string const& address, std::vector<float> const& values)
    {
        std::size_t const sizeAt = bytes.size();
        Int32(0); // the element's size, written below
        Text(address);
        Text("," + std::string(values.size(), 'f'));
        for (float const value : values)
        {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            Int32(bits);
        }
        std::uint32_t const size = static_cast<std::uint32_t>(bytes.size() - sizeAt - 4);
        for (int k = 0; k < 4; ++k)
            bytes[sizeAt + std::size_t(k)] = static_cast<char>((size >> (24 - 8 * k)) & 0xff);
    }
    void MessageWithInt(std::string const& address, std::int32_t value)
    {
        std::size_t const sizeAt = bytes.size();
        Int32(0);
        Text(address);
        Text(",i");
        Int32(static_cast<std::uint32_t>(value));
        std::uint32_t const size = static_cast<std::uint32_t>(bytes.size() - sizeAt - 4);
        for (int k = 0; k < 4; ++k)
            bytes[sizeAt + std::size_t(k)] = static_cast<char>((size >> (24 - 8 * k)) & 0xff);
    }
    void BundleHeader()
    {
        Text("#bundle");
        Int32(0);
        Int32(1); // immediately
    }

    std::vector<char> bytes;
};

// An automation frame as one bundle: every source moved (each coordinate form in turn), a
// wildcard move, a reverberation parameter and a mute.
std::vector<char> AutomationPacket(int round)
{
    PacketWriter packet;
    packet.BundleHeader();
    float const a = static_cast<float>(-170 + 7 * round);
    float const d = 1.5f + 0.25f * static_cast<float>(round % 4);
    for (int s = 1; s <= 4; ++s)
    {
        std::string const prefix = "/source/" + std::to_string(s);
        switch ((s + round) % 3)
        {
        case 0:
            packet.Message(prefix + "/aed", {a, 10.0f, d});
            break;
        case 1:
            packet.Message(prefix + "/xyz", {0.5f, d, 0.2f});
            break;
        default:
            packet.Message(prefix + "/xy", {d, -0.5f});
            break;
        }
    }
    packet.Message("/source/*/elev", {static_cast<float>(round % 5)});
    packet.Message("/reverb/tr0", {1.5f + 0.1f * static_cast<float>(round % 4)});
    packet.MessageWithInt("/dsp/mute", 0);
    return packet.bytes;
}

TEST_F(ZorvoVerbInProcess, QueuedMessagesOfEveryKindNeitherAllocateNorFreeOnThePerformThread)
{
    // Warm-up: the first sight of each address text stores it for good, and the queue grows to
    // the size of a round.
    for (int round = 0; round < 3; ++round)
    {
        for (auto const& kind : MessageRounds(round))
            for (std::string const& text : kind)
                send(text);
        render();
        render();
    }
    lines.clear();
    for (int round = 3; round < 9; ++round)
    {
        for (auto const& kind : MessageRounds(round))
        {
            // All the sources' moves in one block, as automation sends them; the others one
            // block each, so that a failure names its message.
            if (kind.front().rfind("/source/", 0) == 0 || kind.front().rfind("/listener/", 0) == 0)
            {
                for (std::string const& text : kind)
                    send(text);
                renderAllocatingNothing("round " + std::to_string(round) + ": " + kind.front());
                continue;
            }
            for (std::string const& text : kind)
            {
                send(text);
                renderAllocatingNothing("round " + std::to_string(round) + ": " + text);
            }
        }
        // A block without messages in between, as automation leaves them.
        std::size_t allocations = 0, frees = 0;
        render(allocations, frees);
        EXPECT_EQ(allocations + frees, 0u);
    }
    // Every message was taken: nothing was reported.
    for (std::string const& line : lines)
        EXPECT_EQ(line.find("error"), std::string::npos) << line;
}

// Automation sent as binary bundles ("FullPacket"): once warm, neither the delivering thread
// (decoding into the object's kept bundle, copying into the queue's handed-back storage) nor the
// perform thread allocates or frees, and every message is taken.
TEST_F(ZorvoVerbInProcess, FullPacketAutomationAllocatesNothingOnEitherThread)
{
    std::size_t allocations = 0, frees = 0;
    // Warm-up: the address texts stored, the kept bundles and the queue's pools grown.
    for (int round = 0; round < 6; ++round)
    {
        std::vector<char> const packet = AutomationPacket(round);
        sendPacket(packet, allocations, frees);
        render();
    }
    lines.clear();
    for (int round = 6; round < 14; ++round)
    {
        std::vector<char> const packet = AutomationPacket(round);
        sendPacket(packet, allocations, frees);
        EXPECT_EQ(allocations, 0u) << "round " << round << ", delivering thread";
        EXPECT_EQ(frees, 0u) << "round " << round << ", delivering thread";
        render(allocations, frees);
        EXPECT_EQ(allocations, 0u) << "round " << round << ", perform thread";
        EXPECT_EQ(frees, 0u) << "round " << round << ", perform thread";
    }
    for (std::string const& line : lines)
        EXPECT_EQ(line.find("error"), std::string::npos) << line;
}


// N loudspeakers 2 m away on a ring turned by `turn` degrees, `tilt` degrees up and down in turn
// (0: horizontal); a negative tilt: a line along x, 4 m ahead.
std::vector<std::string> SpeakerMoves(unsigned int n, double tilt, int round)
{
    double const turn = 4.0 * (round % 3);
    if (tilt < 0)
    {
        std::string const x = std::to_string(1.4 + 0.05 * (round % 3));
        return {"/speakers/xyz -" + x + " 4 0 -0.5 4 0 0.5 4 0 " + x + " 4 0",
                "/speaker/2/xyz -0." + std::to_string(4 + round % 3) + " 4 0",
                "/speakers/xy -1.6 4 -0.6 4 0.6 4 " + std::to_string(1.6 + 0.05 * (round % 3)) + " 4",
                "/speaker/{3}/xyz 0." + std::to_string(4 + round % 3) + " 4 0"};
    }
    auto const ring = [&](char const* form, double rotation) {
        std::string text = std::string("/speakers/") + form;
        for (unsigned int k = 0; k < n; ++k)
        {
            double const azimuth = rotation + 360.0 * k / n - 180.0;
            double const elevation = k % 2 == 0 ? tilt : -tilt;
            if (std::string(form) == "aed")
            {
                text += " " + std::to_string(azimuth) + " " + std::to_string(elevation) + " 2";
                continue;
            }
            double const a = azimuth * 3.141592653589793 / 180.0, e = elevation * 3.141592653589793 / 180.0;
            // x to the right, y ahead: azimuth 0 straight ahead, positive to the right
            text += " " + std::to_string(2.0 * std::cos(e) * std::sin(a)) + " " +
                    std::to_string(2.0 * std::cos(e) * std::cos(a)) + " " + std::to_string(2.0 * std::sin(e));
        }
        return text;
    };
    std::string const second = std::to_string(360.0 / n - 180.0 + turn + 3.0);
    return {ring("aed", turn), "/speaker/2/aed " + second + " " + std::to_string(-tilt) + " 2",
            ring("xyz", -turn), "/speaker/2/aed " + second + " " + std::to_string(-tilt) + " 1.8"};
}

void ZorvoVerbInProcess::openWithLayoutAndType(unsigned int speakers, double tilt, char const* type)
{
    close();
    open("@sources 4 @speakers " + std::to_string(speakers) + " @internals 8");
    // A line of loudspeakers is laid out in "dbap2d", which takes any layout: the vector-base
    // panners of a new box refuse it, "laap" their ring.
    if (tilt < 0.0)
        send("/panning/type dbap2d");
    send(SpeakerMoves(speakers, tilt, 0).front());
    render();
    send("/panning/type " + std::string(type));
    render();
}


// Loudspeaker moves with DSP on, for every panning type the engine renders with (each on a
// loudspeaker count and layout it takes): the layout and its tables are built on the sending
// thread and taken over between blocks, so the perform thread neither allocates nor frees.
TEST_F(ZorvoVerbInProcess, SpeakerMovesNeitherAllocateNorFreeOnThePerformThreadForEveryPanningType)
{
    struct Case
    {
        char const* type;
        unsigned int speakers;
        double tilt; // see SpeakerMoves
    };
    Case const cases[] = {
        {"binaural", 2, 0.0},  {"sphericalheadmodel", 2, 0.0}, {"snowman", 2, 0.0},   {"nearfieldbinaural", 2, 0.0},
        {"xy", 2, 0.0},        {"ms", 2, 0.0},               {"ab", 2, 0.0},         {"stereopan", 2, 0.0},
        {"surround", 4, 0.0},  {"panr", 6, 0.0},             {"angular", 6, 0.0},    {"vbap2d", 6, 0.0},
        {"vbip2d", 6, 0.0},    {"vbap3d", 6, 30.0},          {"vbip3d", 6, 30.0},    {"vbap", 6, 0.0},
        {"vbap", 6, 30.0},     {"vbip", 6, 30.0},            {"dbap2d", 6, 20.0},    {"dbap3d", 6, 20.0},
        {"bformat", 4, 0.0},   {"hoa2d", 5, 0.0},            {"hoa3d", 9, 20.0},     {"nfchoa2d", 5, 0.0},
        {"nfchoa3d", 9, 20.0}, {"spcap", 6, 20.0},           {"knn", 6, 20.0},       {"subwoofers", 6, 0.0},
        {"aep2d", 6, 0.0},     {"aep3d", 6, 20.0},           {"wfs", 8, 0.0},        {"dualbandvbp", 6, 30.0},
        {"lbap", 6, 30.0},     {"laap", 4, -1.0},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + ", " + std::to_string(c.speakers) + " speakers");
        openWithLayoutAndType(c.speakers, c.tilt, c.type);
        lines.clear();
        // Warm-up: the first sight of each address text stores it, the queue grows.
        for (int round = 0; round < 2; ++round)
            for (std::string const& text : SpeakerMoves(c.speakers, c.tilt, round))
            {
                send(text);
                render();
            }
        for (int round = 2; round < 5; ++round)
            for (std::string const& text : SpeakerMoves(c.speakers, c.tilt, round))
            {
                send(text);
                renderAllocatingNothing("round " + std::to_string(round) + ": " + text);
            }
        // Every move was taken, and the type is the one asked for.
        for (std::string const& line : lines)
            EXPECT_EQ(line.find("error"), std::string::npos) << line;
        lines.clear();
        send("/panning/type " + std::string(c.type));
        render();
        for (std::string const& line : lines)
            EXPECT_EQ(line.find("error"), std::string::npos) << line;
    }
}

// A layout the panners refuse (two loudspeakers in one place) is reported and leaves the layout in
// use, as without audio; the moves after it, in the next blocks or in the same block, are still
// prepared off the perform thread: a block with the refused layout and a move allocates what the
// refused layout alone does.
TEST_F(ZorvoVerbInProcess, SpeakerMovesAfterARefusedLayoutNeitherAllocateNorFree)
{
    struct Case
    {
        char const* type;
        unsigned int speakers;
        double tilt; // see SpeakerMoves
    };
    Case const cases[] = {{"vbap", 6, 0.0}, {"vbap", 6, 30.0}, {"dbap2d", 6, 20.0}, {"lbap", 6, 30.0}, {"knn", 6, 20.0}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + ", tilt " + std::to_string(c.tilt));
        openWithLayoutAndType(c.speakers, c.tilt, c.type);
        for (int round = 0; round < 2; ++round)
            for (std::string const& text : SpeakerMoves(c.speakers, c.tilt, round))
            {
                send(text);
                render();
            }
        // A ring whose second loudspeaker stands on the first.
        std::string refused = "/speakers/aed";
        for (unsigned int k = 0; k < c.speakers; ++k)
        {
            unsigned int const at = k == 1 ? 0 : k;
            refused.append(" ")
                .append(std::to_string(360.0 * at / c.speakers - 180.0))
                .append(" ")
                .append(std::to_string(at % 2 == 0 ? c.tilt : -c.tilt))
                .append(" 2");
        }
        for (int round = 2; round < 5; ++round)
        {
            lines.clear();
            send(refused);
            std::size_t refusedAllocations = 0, refusedFrees = 0;
            render(refusedAllocations, refusedFrees);
            int errors = 0;
            for (std::string const& line : lines)
                errors += line.find("almost coincident") != std::string::npos ? 1 : 0;
            EXPECT_EQ(errors, 1) << "round " << round;
            lines.clear();
            // The next block's moves, then a refused layout and a move in one block.
            for (std::string const& text : SpeakerMoves(c.speakers, c.tilt, round))
            {
                send(text);
                renderAllocatingNothing("round " + std::to_string(round) + ": " + text);
            }
            // The refused layout runs at its turn (its error text and the panners' refusal
            // allocate), the move after it only swaps what was prepared.
            send(refused);
            send(SpeakerMoves(c.speakers, c.tilt, round).front());
            std::size_t allocations = 0, frees = 0;
            render(allocations, frees);
            EXPECT_EQ(allocations, refusedAllocations) << "round " << round;
            EXPECT_EQ(frees, refusedFrees) << "round " << round;
            errors = 0;
            for (std::string const& line : lines)
                errors += line.find("almost coincident") != std::string::npos ? 1 : 0;
            EXPECT_EQ(errors, 1) << "round " << round;
        }
    }
}

// Moves with a wildcard in the first word reach the loudspeakers and, for "/s[op]*/N/...", the
// sources too: the message runs whole on the perform thread, its loudspeaker part taking the layout
// prepared on the sending thread, so nothing is allocated or freed there either.
TEST_F(ZorvoVerbInProcess, WildcardSpeakerMovesNeitherAllocateNorFree)
{
    struct Case
    {
        char const* type;
        unsigned int speakers;
        double tilt; // see SpeakerMoves
    };
    Case const cases[] = {{"vbap", 6, 0.0}, {"vbap", 6, 30.0}, {"dbap2d", 6, 20.0}, {"knn", 6, 20.0}, {"hoa2d", 5, 0.0}};
    auto const wildcardMoves = [](Case const& c, int round) {
        std::vector<std::string> moves;
        for (std::string const& text : SpeakerMoves(c.speakers, c.tilt, round))
        {
            std::string::size_type const words = text.find('/', 1);
            std::string const first = text.substr(1, words - 1);
            // "/speake?s/aed ...", "/s[op]*/2/aed ..." (source 2 and loudspeaker 2)
            moves.push_back((first == "speakers" ? "/speake?s" : "/s[op]*") + text.substr(words));
        }
        return moves;
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + ", tilt " + std::to_string(c.tilt));
        openWithLayoutAndType(c.speakers, c.tilt, c.type);
        for (int round = 0; round < 2; ++round)
            for (std::string const& text : wildcardMoves(c, round))
            {
                send(text);
                render();
            }
        lines.clear();
        for (int round = 2; round < 5; ++round)
            for (std::string const& text : wildcardMoves(c, round))
            {
                send(text);
                renderAllocatingNothing("round " + std::to_string(round) + ": " + text);
            }
        for (std::string const& line : lines)
            EXPECT_EQ(line.find("error"), std::string::npos) << line;
    }
}


// Phantom loudspeakers and the triangulation changed with DSP on, each followed in the same block
// by loudspeaker moves: the direct and early panners are re-triangulated on the sending thread
// and take the result between blocks, and the moves are prepared with the new settings, so the
// perform thread neither allocates nor frees.
TEST_F(ZorvoVerbInProcess, LayoutSettingsChangesAndTheMovesAfterThemNeitherAllocateNorFree)
{
    struct Case
    {
        char const* type;
        unsigned int speakers;
        double tilt; // see SpeakerMoves
    };
    Case const cases[] = {{"vbap", 6, 30.0},   {"vbap", 6, 0.0},   {"vbip", 6, 30.0},
                          {"vbap3d", 6, 30.0}, {"vbip3d", 6, 30.0}, {"dualbandvbp", 6, 30.0}};
    // The blocks of a round: its settings changes, then moves (the settings are back where they
    // started at the end of the round).
    auto const settingsBlocks = [](Case const& c, int round) {
        std::vector<std::string> const moves = SpeakerMoves(c.speakers, c.tilt, round);
        return std::vector<std::vector<std::string>>{
            {"/phantom/nadir 1", moves[0]},
            {"/triangulation/mode legacy", moves[1]},
            {"/phantom/zenith 1", "/phantom/nadir 0", moves[2], moves[3]},
            {"/triangulation/mode delaunay", "/phantom/* 0", moves[1]}};
    };
    // Then a source move, panned with the new tables.
    auto const sourceMove = [](int round) { return "/source/1/aed " + std::to_string(10 * round) + " -20 2"; };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + ", tilt " + std::to_string(c.tilt));
        openWithLayoutAndType(c.speakers, c.tilt, c.type);
        for (int round = 0; round < 2; ++round)
            for (std::vector<std::string> const& texts : settingsBlocks(c, round))
            {
                for (std::string const& text : texts)
                    send(text);
                send(sourceMove(round));
                render();
            }
        lines.clear();
        for (int round = 2; round < 5; ++round)
            for (std::vector<std::string> const& texts : settingsBlocks(c, round))
            {
                for (std::string const& text : texts)
                    send(text);
                send(sourceMove(round));
                renderAllocatingNothing("round " + std::to_string(round) + ": " + texts.front());
            }
        for (std::string const& line : lines)
            EXPECT_EQ(line.find("error"), std::string::npos) << line;
    }
}


// "/reference/..." is offered to the engine's panners, which move their listener: the tables of
// each re-localisation are built on the sending thread, and the loudspeaker moves and settings
// changes sent after it are prepared for that listener, so none of them allocates or frees.
TEST_F(ZorvoVerbInProcess, ReferenceMovesAndTheMovesAfterThemNeitherAllocateNorFree)
{
    for (char const* type : {"vbap", "vbap3d", "dbap2d", "knn"})
    {
        SCOPED_TRACE(type);
        close();
        open("@sources 4 @speakers 6 @internals 8");
        send(SpeakerMoves(6, 30.0, 0).front());
        render();
        send("/panning/type " + std::string(type));
        render();
        for (int round = 0; round < 4; ++round)
        {
            std::vector<std::string> const moves = SpeakerMoves(6, 30.0, round);
            std::vector<std::vector<std::string>> const blocks = {
                {"/reference/yaw " + std::to_string(10 + round), "/reference/xyz 0.1 " + std::to_string(0.05 * round) + " 0"},
                {moves[0], "/source/1/aed " + std::to_string(10 * round) + " -20 2", moves[1]},
                {"/reference/pitch 0", moves[2], "/reference/yaw 0"},
                {"/phantom/nadir 1", moves[2]},
                {"/phantom/nadir 0", moves[3]}};
            SCOPED_TRACE("round " + std::to_string(round));
            renderBlocks(blocks, round >= 1); // round 0: warm-up
        }
        for (std::string const& line : lines)
            EXPECT_EQ(line.find("error"), std::string::npos) << line;
    }
}

// A panning type change with loudspeaker moves before and after it in the same block: the new
// panners are built on the sending thread for the layout the moves before it make, and the moves
// after it are prepared for the new panners, so the perform thread neither allocates nor frees.
TEST_F(ZorvoVerbInProcess, PanningTypeChangesAndTheMovesAroundThemNeitherAllocateNorFree)
{
    close();
    open("@sources 4 @speakers 6 @internals 8");
    auto const blocks = [](int round) {
        std::vector<std::string> const moves = SpeakerMoves(6, 30.0, round);
        return std::vector<std::vector<std::string>>{{moves[0], "/panning/type vbap3d", moves[1]},
                                                     {moves[2], "/panning/type dbap2d", moves[3]},
                                                     {moves[0], "/panning/type vbap", moves[1]},
                                                     {"/panning/type knn", moves[2], moves[3]}};
    };
    send(SpeakerMoves(6, 30.0, 0).front());
    render();
    for (int round = 0; round < 5; ++round)
        for (std::vector<std::string> const& texts : blocks(round))
        {
            for (std::string const& text : texts)
                send(text);
            send("/source/2/aed " + std::to_string(-10 * round) + " 10 2");
            std::size_t allocations = 0, frees = 0;
            render(allocations, frees);
            if (round < 2)
                continue; // warm-up
            EXPECT_EQ(allocations, 0u) << "round " << round << ": " << texts[1];
            EXPECT_EQ(frees, 0u) << "round " << round << ": " << texts[1];
        }
    for (std::string const& line : lines)
        EXPECT_EQ(line.find("error"), std::string::npos) << line;
}

// Source moves of the near-field HOA panners: the near-field filters and high-passes of each
// order follow the source's distance, designed in closed form into the storage they have, so a
// move allocates nothing, at a new distance or the same one (a rotation of the scene), with the
// high-passes in use or not.
TEST_F(ZorvoVerbInProcess, NearFieldHoaMovesNeitherAllocateNorFree)
{
    struct Case
    {
        char const* type;
        unsigned int speakers;
    };
    for (Case const c : {Case{"nfchoa2d", 7}, Case{"nfchoa3d", 16}})
    {
        SCOPED_TRACE(c.type);
        close();
        open("@sources 4 @speakers " + std::to_string(c.speakers) + " @internals 8");
        send("/panning/type " + std::string(c.type));
        render();
        lines.clear();
        for (int round = 0; round < 6; ++round)
        {
            std::string const d = std::to_string(0.3 + 0.45 * round);
            std::vector<std::vector<std::string>> const blocks = {
                {"/source/1/aed 30 10 " + d, "/source/2/aed -60 0 " + d, "/source/*/dist " + d},
                {"/source/[1-4]/aed " + std::to_string(10 * round) + " 5 2", "/source/3/xyz 0.5 " + d + " 0.2"},
                {"/reference/yaw " + std::to_string(7 * round), "/source/4/azim " + std::to_string(-20 * round)},
                {"/nfc/highpass " + std::to_string(round % 2), "/source/1/dist " + d, "/listener/xyz 0 0 0"}};
            SCOPED_TRACE("round " + std::to_string(round));
            renderBlocks(blocks, round >= 1); // round 0: warm-up (the address texts stored, the queue grown)
        }
        for (std::string const& line : lines)
            EXPECT_EQ(line.find("error"), std::string::npos) << line;
    }
}

// What a new object does once allocates nothing on the audio thread either: the first block
// after DSP starts (the host entry's float buffers are sized by dsp64), and the first message
// of each kind (the tables their handlers read are built with the object).
TEST_F(ZorvoVerbInProcess, FirstBlockAndFirstMessagesAllocateNothing)
{
    close();
    open("@sources 4 @speakers 6 @internals 8");
    renderAllocatingNothing("first block");
    for (char const* text : {"/listener/head/radius 9", "/panning/type vbap", "/source/1/aed 10 0 2",
                             "/source/2/xyz 1 1 0", "/*/2/aed 20 0 2", "/panning/type hoa3d"})
    {
        send(text);
        renderAllocatingNothing(text);
    }
}

// Moves queued before the first block of a new box (a loadbang's positions, after a panning
// type or not) run in that block without allocating.
TEST_F(ZorvoVerbInProcess, MovesSentBeforeTheFirstBlockAllocateNothing)
{
    for (char const* type : {"", "/panning/type nfchoa2d", "/panning/type hoa3d"})
    {
        close();
        open("@sources 4 @speakers 6 @internals 8");
        if (*type != '\0')
            send(type);
        for (char const* text : {"/source/1/aed 10 0 2", "/source/2/xyz 1 1 0", "/*/3/aed 20 0 3", "/source/4/dist 1.5"})
            send(text);
        renderAllocatingNothing(std::string("first block after ") + (*type != '\0' ? type : "moves alone"));
    }
}

// The external's whole documented vocabulary as its "/post/doc" lists it (the engine's addresses,
// "/dsp" and the common ones), sent with valid values while blocks run, for every panning type:
// the perform routine neither allocates nor frees, from the first sight of each message on. (The
// panners' own addresses are sent in the engine's vocabulary test of the library.) Then the set
// loads that change what the filter and delay stages are made of.
TEST_F(ZorvoVerbInProcess, EveryDocumentedMessageAllocatesNothingInPerformForEveryPanningType)
{
    std::filesystem::path const folder =
        std::filesystem::temp_directory_path() / ("zorvoverb_external_vocabulary_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The documentation as the console shows it: "pattern types : description".
    lines.clear();
    send("/post/doc");
    std::vector<ZorvoVerbTest::VocabularyEntry> vocabulary;
    std::string const prefix = "post vorta5.zorvoverb~: ";
    for (std::string const& line : lines)
    {
        if (line.rfind(prefix, 0) != 0)
            continue;
        std::string const entry = line.substr(prefix.size());
        std::string::size_type const colon = entry.find(" : ");
        std::string const head = entry.substr(0, colon);
        std::string::size_type const space = head.find(' ');
        vocabulary.push_back({head.substr(0, space), space == std::string::npos ? "" : head.substr(space + 1),
                              colon == std::string::npos ? "" : entry.substr(colon + 3)});
    }
    ASSERT_GT(vocabulary.size(), 50u);
    for (ZorvoVerbTest::VocabularyCase const& c : ZorvoVerbTest::VocabularyCases())
    {
        SCOPED_TRACE(std::string(c.type) + ", " + std::to_string(c.speakers) + " speakers");
        close();
        open("@sources " + std::to_string(ZorvoVerbTest::kVocabularySources) + " @speakers " +
             std::to_string(c.speakers) + " @internals 8");
        if (c.tilt < 0.0)
            send("/panning/type dbap2d"); // a line: see openWithLayoutAndType
        send(ZorvoVerbTest::VocabularyLayout(c, "aed", 1.0));
        send("/panning/type " + std::string(c.type));
        render();
        lines.clear();
        ZorvoVerbTest::VocabularyMessages const messages(c, {}, folder.string(), true);
        for (ZorvoVerbTest::VocabularyEntry const& entry : vocabulary)
        {
            std::vector<std::string> texts;
            std::string reason;
            if (!messages.Of(entry, 0, texts, reason))
            {
                ADD_FAILURE() << "no valid values known for " << entry.pattern << " " << entry.types;
                continue;
            }
            for (std::string const& text : texts)
                send(text);
            if (!texts.empty())
                renderAllocatingNothing(texts.front());
        }
        // Then the set loads that change what the stages are made of (kind, size, length).
        for (std::vector<std::string> const& texts : ZorvoVerbTest::SetLoadBlocks(c, folder.string()))
        {
            for (std::string const& text : texts)
                send(text);
            renderAllocatingNothing(texts.front());
        }
        for (std::string const& line : lines)
            EXPECT_EQ(line.find("error"), std::string::npos) << line;
    }
    std::filesystem::remove_all(folder);
}

// Refused messages through the external while its DSP runs: a refused layout (also through a
// wildcard first word), a refused phantom or triangulation change, a planar type's layout tilted
// by "/reference/pitch", values the engine refuses, a block size other than the host's. The block
// that runs each neither allocates nor frees; the console line, posted from the main thread, gives
// the reason, and "/dump" then reports the layout of before.
TEST_F(ZorvoVerbInProcess, RefusedMessagesAllocateNothingAndDumpThePreviousLayout)
{
    std::string const ring = "/speakers/aed -180 0 2 -120 0 2 -60 0 2 0 0 2 60 0 2 120 0 2";
    std::string const dome = "/speakers/aed 0 10 2 60 45 2 120 10 2 180 45 2 240 10 2 300 45 2";
    struct Case
    {
        char const* type;
        std::vector<std::string> setup;
        std::string message;
        char const* reason;
    };
    std::vector<Case> const cases = {
        {"vbap", {ring}, "/speaker/2/aed -180 0 2", "almost coincident"},
        {"dbap2d", {ring}, "/*/2/aed -180 0 2", "almost coincident"},
        {"vbap2d", {ring}, "/reference/pitch 30", "not planar"},
        {"vbip2d", {ring}, "/reference/roll 20", "not planar"},
        {"vbap3d", {"/phantom/nadir 1", dome}, "/phantom/nadir 0", "must be inside"},
        {"dualbandvbp", {"/phantom/nadir 1", dome}, "/triangulation/mode nonsense", "invalid triangulation mode"},
        {"spcap", {ring}, "/reverb/tr0 foo", "not a number: \"foo\""},
        {"knn", {ring}, "/source/9/aed 10 0 1", "invalid source index \"9\" ?"},
        {"dbap2d", {ring}, "/source/number 2", "cannot change the number of sources"},
        {"vbap", {ring}, "/dsp/buffersize 512", "the block size changes only when DSP starts"},
    };
    // The dump's packet printed as maxhost prints it, one line per message.
    auto const dumpedLayout = [this] {
        lines.clear();
        // Sent from the main thread once the block has run the queue up to the dump.
        maxsdk::host::setOutletHook(&maxhost::printFullPacket);
        send("/dump");
        render();
        maxsdk::host::setOutletHook(nullptr);
        for (std::string const& line : lines)
            if (line.find("/speakers/aed") != std::string::npos)
                return line;
        return std::string();
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + ": " + c.message);
        close();
        open("@sources 4 @speakers 6 @internals 8");
        send("/panning/type " + std::string(c.type));
        render();
        for (std::string const& text : c.setup)
        {
            send(text);
            render();
        }
        std::string const before = dumpedLayout();
        ASSERT_FALSE(before.empty());
        lines.clear();
        send(c.message);
        renderAllocatingNothing(c.message);
        bool reported = false;
        for (std::string const& line : lines)
        {
            std::string::size_type const reason = line.find("Reason: ");
            reported = reported || (line.find("when processing") != std::string::npos &&
                                    reason != std::string::npos && line.find(c.reason, reason) != std::string::npos);
        }
        EXPECT_TRUE(reported) << (lines.empty() ? std::string("(nothing posted)") : lines.front());
        EXPECT_EQ(dumpedLayout(), before);
    }
}

// A block longer than announced at DSP start (1000 frames at a 64-frame vector, a host fault) is
// processed in pieces of 64 frames: perform allocates and frees nothing for it, and posts nothing.
TEST_F(ZorvoVerbInProcess, ABlockLongerThanAnnouncedAllocatesNothing)
{
    render();
    render();
    std::vector<std::vector<double>> longIns(inputs.size(), std::vector<double>(1000, 0.25));
    std::vector<std::vector<double>> longOuts(outputs.size(), std::vector<double>(1000, 7.0));
    std::vector<double*> ins, outs;
    for (auto& channel : longIns)
        ins.push_back(channel.data());
    for (auto& channel : longOuts)
        outs.push_back(channel.data());
    lines.clear();
    maxsdk::host::setAudioThread(true);
    for (int round = 0; round < 3; ++round)
    {
        zsp::testing::AllocationCounter const counter;
        ASSERT_TRUE(chain->perform(ins.data(), outs.data(), 1000));
        ZSP_EXPECT_NO_HEAP_USE(counter.GetHeapUse()) << "round " << round;
    }
    maxsdk::host::setAudioThread(false);
    maxsdk::host::serviceMainThread();
    EXPECT_EQ(lines, std::vector<std::string>{});
    for (auto const& channel : longOuts)
        for (double s : channel)
            ASSERT_TRUE(std::isfinite(s) && s != 7.0);
}

} // namespace
