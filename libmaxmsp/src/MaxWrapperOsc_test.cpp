/*
 * Checks the conversions between Max atoms and OSC messages or bundles, in both directions, on an
 * object made by a simulated host. The fixture diverts console lines into one vector and outlet
 * messages into another, so a test calls a conversion and then compares these texts. A FullPacket
 * is only two atoms, a byte count and an address held as an integer, so whatever owns the bytes
 * must outlive the call that reads them. Refusals are compared by their full exception text.
 */
#include "MaxWrapperOsc.h"

#include "common/ZspExceptions.h"
#include "osc/ZspOscInputStream.h"
#include "osc/ZspOscOutputStream.h"

#include <maxsdk_host.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Set once by SetUpTestSuite, before the first object is made; oscNew and each SetUp read it.
t_class* oscClass = nullptr;

void* oscNew(t_symbol*, long, t_atom*) { return object_alloc(oscClass); }

t_atom Long(t_atom_long value)
{
    t_atom atom;
    atom_setlong(&atom, value);
    return atom;
}

t_atom Float(double value)
{
    t_atom atom;
    atom_setfloat(&atom, value);
    return atom;
}

t_atom Symbol(char const* name)
{
    t_atom atom;
    atom_setsym(&atom, gensym(name));
    return atom;
}

// The braces zero the value, so an atom with only its type set has no indeterminate content. It
// serves the types that conversion must refuse.
t_atom OfType(short type)
{
    t_atom atom{};
    atom.a_type = type;
    return atom;
}

// The text of the exception a call throws, or "no exception".
template <typename F>
std::string thrownText(F&& call)
{
    // Another kind of exception isn't caught here: it leaves the helper and fails the test instead
    // of passing as text.
    try
    {
        call();
    }
    catch (zsp::Exception const& error)
    {
        return error.what();
    }
    return "no exception";
}

// Collects the console lines and the messages leaving outlets; a "FullPacket" is decoded during
// the outlet call, while its bytes live.
class OscConversion : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        maxsdk::host::configure({});
        oscClass = class_new("maxmsp.osc.test", (method)oscNew, nullptr, sizeof(t_object), nullptr, A_GIMME, 0);
    }

    void SetUp() override
    {
        maxsdk::host::setLineSink([this](std::string_view line) { lines.emplace_back(line); });
        // Both sinks capture this fixture, so they must be removed before it is destroyed.
        maxsdk::host::setOutletHook([this](long, t_object*, t_symbol* selector, long ac, t_atom const* av) {
            std::string text = selector->s_name;
            // A "FullPacket" with another number of atoms is formatted like an ordinary message,
            // since its atoms can't be read as size and address.
            if (text == "FullPacket" && ac == 2)
            {
                auto const size = static_cast<unsigned long>(av[0].a_w.w_long);
                zsp::OscInputStream stream(reinterpret_cast<void const*>(av[1].a_w.w_long), size);
                zsp::OscBundle::Element const element = stream.ReadElementWithKnownSize(size);
                // The decoded text is copied into the string, so nothing in sent points into the
                // packet. Two messages give, for example, FullPacket 48: /a 1, /b "x".
                text.append(" ").append(std::to_string(size)).append(": ").append(element.GetBundle()->ToString(", ").GetStdString());
            }
            else if (ac > 0)
                text.append(" ").append(maxsdk::host::formatAtoms(ac, av));
            sent.push_back(text);
            return true;
        });
        std::string error;
        x = maxsdk::host::newObject(oscClass, {}, error);
        // A fatal failure here keeps the test body from running, so the tests can use x without
        // checking it.
        ASSERT_NE(x, nullptr) << error;
        outlet = outlet_new(x, nullptr);
    }

    void TearDown() override
    {
        // The object goes first, while the sinks still work: a line posted during its release
        // still has a living vector to land in.
        maxsdk::host::freeObject(x);
        maxsdk::host::setOutletHook(nullptr);
        maxsdk::host::setLineSink(nullptr);
    }

    t_object* x = nullptr;
    void* outlet = nullptr;
    std::vector<std::string> lines;
    std::vector<std::string> sent;
};

TEST_F(OscConversion, AtomsBecomeArguments)
{
    // 2.5 has an exact 32-bit float form, so the comparison below needs no tolerance. Integer
    // atoms become 64-bit arguments ('h'), not int32.
    t_atom atoms[] = {Float(2.5), Long(3), Symbol("a\\b"), Long(-7)};
    zsp::OscMessage const message = maxmsp::Atoms2OscMessage(x, gensym("/reverb/tr0"), 4, atoms);
    ASSERT_EQ(message.GetNumArguments(), 4u);
    EXPECT_EQ(message.GetArgument(0).GetType(), 'f');
    EXPECT_EQ(message.GetArgument(0).GetFloat32(), 2.5f);
    EXPECT_EQ(message.GetArgument(1).GetType(), 'h');
    EXPECT_EQ(message.GetArgument(1).GetInt64(), 3);
    EXPECT_EQ(message.GetArgument(2).GetType(), 's');
    EXPECT_EQ(message.GetArgument(2).GetValueAsString(), "a\\b");

    // And back: longs stay longs, a backslash leaves as a slash.
    maxmsp::OutletOsc(outlet, message);
    EXPECT_EQ(sent, std::vector<std::string>{"/reverb/tr0 2.5 3 a/b -7"});
}

TEST_F(OscConversion, MalformedMessagesAreRefused)
{
    // The refusal quotes the address with its atoms, hence "2 0.5" at the end of the text.
    t_atom two[] = {Long(2), Float(0.5)};
    EXPECT_EQ(thrownText([&] { maxmsp::Atoms2OscMessage(x, gensym("reverb/tr0"), 2, two); }),
              "malformed OSC address (missing initial '/') : reverb/tr0 2 0.5");
    struct Case
    {
        short type;
        char const* text;
    };
    Case const cases[] = {
        {A_SEMI, "unexpected atom type (A_SEMI) in \"/a 1\""},
        {A_COMMA, "unexpected atom type (A_COMMA) in \"/a 1\""},
        {A_DOLLAR, "unexpected atom type (A_DOLLAR) in \"/a 1\""},
        {A_DOLLSYM, "unexpected atom type (A_DOLLSYM) in \"/a 1\""},
        {A_NOTHING, "unexpected atom type in \"/a 1\""},
    };
    for (Case const& c : cases)
    {
        // The good atom comes first: the quoted message shows "/a 1", without the refused atom.
        t_atom atoms[] = {Long(1), OfType(c.type)};
        EXPECT_EQ(thrownText([&] { maxmsp::Atoms2OscMessage(x, gensym("/a"), 2, atoms); }), c.text) << c.type;
    }
}

TEST_F(OscConversion, AtomFormats)
{
    t_atom atoms[] = {Symbol("s"), Long(1), Float(0.5)};
    maxmsp::AtomArrayRef const list(3, atoms);
    struct Case
    {
        char const* format;
        bool exact;
        bool accepted;
    };
    // Without exact, a format may cover just the first atoms: "s" passes for three atoms, but
    // fails when exact. It may never ask for more atoms than there are, so "slnl" fails either
    // way. An 'n' takes the long and the float alike, while 'f' refuses the long 1 and 's' refuses
    // a number. An unknown letter such as 'x' is refused, and an empty format asks for nothing.
    Case const cases[] = {
        {"s", false, true}, {"s", true, false}, {"sln", true, true}, {"sif", true, true},
        {"snn", true, true}, {"sfn", true, false}, {"ssn", true, false}, {"sbb", true, false}, // 0.5 is no boolean
        {"sb", false, true}, {"bb", false, true},  // a symbol passes as a boolean
        {"slnl", false, false}, {"sx", false, false}, {"", false, true},
    };
    for (Case const& c : cases)
        EXPECT_EQ(list.CheckAtomsFormat(c.format, c.exact), c.accepted) << c.format << " " << c.exact;
    EXPECT_EQ(list.ToString(), "s 1 0.5");
}

TEST_F(OscConversion, FullPacketsAreDecodedWhileTheyLive)
{
    zsp::OscBundle bundle;
    bundle.AddNewMessage("/gain", 0.5);
    bundle.AddNewMessage("/name", zsp::String("b"));
    // The atoms below carry the address of this stream's buffer, so the stream has to live as long
    // as they are used.
    zsp::OscOutputStream stream(256);
    ASSERT_TRUE(stream.WriteBundle(bundle));
    t_atom atoms[] = {Long(static_cast<t_atom_long>(stream.GetDataSize())),
                      Long(static_cast<t_atom_long>(reinterpret_cast<std::uintptr_t>(stream.GetData())))};
    zsp::OscBundle const decoded = maxmsp::FullPacketToBundle(atoms, 2);
    EXPECT_EQ(decoded.ToString(", "), bundle.ToString(", "));

    // A message alone comes back in a bundle of its own.
    zsp::OscOutputStream single(256);
    // Written without a bundle around it, so the packet starts with the address "/gain" instead of
    // a bundle header.
    ASSERT_TRUE(single.WriteMessage(*bundle[0].GetMessage()));
    t_atom message[] = {Long(static_cast<t_atom_long>(single.GetDataSize())),
                        Long(static_cast<t_atom_long>(reinterpret_cast<std::uintptr_t>(single.GetData())))};
    zsp::OscBundle const one = maxmsp::FullPacketToBundle(message, 2);
    ASSERT_EQ(one.Size(), 1u);
    EXPECT_EQ(one[0].GetMessage()->ToString(), "/gain 0.5");

    // Decoded into a kept bundle (an object's receiver) whatever it held before: the same.
    zsp::OscBundle kept;
    // The order goes from two messages to one and back again, so elements left over from the
    // longer packet would show in the text.
    for (t_atom* packet : {atoms, message, atoms, message})
    {
        maxmsp::FullPacketToBundle(packet, 2, kept);
        EXPECT_EQ(kept.ToString(", "), maxmsp::FullPacketToBundle(packet, 2).ToString(", "));
        EXPECT_EQ(kept.GetTimeTag(), maxmsp::FullPacketToBundle(packet, 2).GetTimeTag());
    }
}

TEST_F(OscConversion, FullPacketLengthsAreCheckedBeforeAnyRead)
{
    // The address is real and readable, so the negative and the large packet below are refused for
    // their length alone.
    char const garbage[] = "garbage!";
    auto const address = static_cast<t_atom_long>(reinterpret_cast<std::uintptr_t>(garbage));
    // A size without an address: the atom count is wrong before any value matters.
    t_atom one[] = {Long(1)};
    EXPECT_EQ(thrownText([&] { maxmsp::FullPacketToBundle(one, 1); }), "invalid FullPacket message  : 1");
    t_atom withFloat[] = {Float(1.5), Long(3)};
    EXPECT_EQ(thrownText([&] { maxmsp::FullPacketToBundle(withFloat, 2); }), "invalid FullPacket message  : 1.5 3");
    // Neither a negative nor an implausibly large length, nor the null address, is ever read.
    t_atom negative[] = {Long(-1), Long(address)};
    EXPECT_EQ(thrownText([&] { maxmsp::FullPacketToBundle(negative, 2); }),
              "invalid FullPacket message  : -1 " + std::to_string(address));
    // One byte above the limit, the nearest length that must be refused.
    t_atom large[] = {Long(maxmsp::kMaximumFullPacketSize + 1), Long(address)};
    EXPECT_EQ(thrownText([&] { maxmsp::FullPacketToBundle(large, 2); }),
              "invalid FullPacket message  : " + std::to_string(maxmsp::kMaximumFullPacketSize + 1) + " " +
                  std::to_string(address));
    t_atom null[] = {Long(16), Long(0)};
    EXPECT_EQ(thrownText([&] { maxmsp::FullPacketToBundle(null, 2); }), "invalid FullPacket message  : 16 0");
    // An empty packet holds no OSC element.
    t_atom empty[] = {Long(0), Long(0)};
    EXPECT_EQ(thrownText([&] { maxmsp::FullPacketToBundle(empty, 2); }),
              "Corrupted FullPacket message. Make sure you don't use [speedlim] or [zl] or [defer] or [deferlow], etc.");

    // Eight bytes is a possible OSC size, being a multiple of four, so here the content is at
    // fault: it begins with neither '/' nor "#bundle".
    t_atom corrupted[] = {Long(8), Long(address)};
    EXPECT_EQ(thrownText([&] { maxmsp::FullPacketToBundle(corrupted, 2); }),
              "Corrupted FullPacket message. Make sure you don't use [speedlim] or [zl] or [defer] or [deferlow], etc.");

    // Decoding into a kept bundle refuses the same atoms with the same texts.
    zsp::OscBundle kept;
    // The texts are pinned above for the returning overload, so it is enough that both overloads
    // agree. The same kept bundle goes through all the refusals.
    for (auto [atoms, count] : std::vector<std::pair<t_atom*, long>>{
             {one, 1}, {withFloat, 2}, {negative, 2}, {large, 2}, {null, 2}, {empty, 2}, {corrupted, 2}})
        EXPECT_EQ(thrownText([&] { maxmsp::FullPacketToBundle(atoms, count, kept); }),
                  thrownText([&] { maxmsp::FullPacketToBundle(atoms, count); }));
}

TEST_F(OscConversion, BundlesLeaveAsOneMessageAsMessagesOrAsFullPacket)
{
    zsp::OscBundle one;
    one.AddNewMessage("/a", 1);
    // With false, a bundle of a single message leaves as that plain message, not as a packet.
    maxmsp::OutletFullPacket(outlet, one, false);

    zsp::OscBundle two;
    two.AddNewMessage("/a", 1);
    two.AddNewMessage("/b", zsp::String("x"));
    maxmsp::OutletFullPacket(outlet, two, false);

    zsp::OscBundle nested;
    nested.AddNewMessage("/c", true);
    nested.AddBundle(zsp::OscBundle(two));
    // With true, the messages leave one by one in order, the nested bundle's after "/c"; the
    // boolean true leaves as 1.
    maxmsp::OutletFullPacket(outlet, nested, true);

    // An empty bundle sends nothing when split into messages, but as a packet it still leaves as
    // the bare 16-byte header: 8 for "#bundle" with its null and 8 for the time tag. So these two
    // calls add one entry to sent.
    maxmsp::OutletFullPacket(outlet, zsp::OscBundle(), true);
    maxmsp::OutletFullPacket(outlet, zsp::OscBundle(), false);

    // "/a" int32 (12 bytes) and "/b" string (12 bytes) as elements of a bundle: 16 + 2 x (4 + 12).
    EXPECT_EQ(sent, (std::vector<std::string>{"/a 1", "FullPacket 48: /a 1, /b \"x\"", "/c 1", "/a 1", "/b x",
                                              "FullPacket 16: "}));
}

TEST_F(OscConversion, ArgumentsWithoutAnAtomAreSkipped)
{
    // A blob has no atom form. As the only argument it leaves nothing to send, and then not even
    // the bare address goes out; one console line tells of it.
    zsp::OscMessage message{zsp::OscAddressPattern("/blob")};
    message.AddArgument(zsp::OscArgument::FromBlob(zsp::MemoryBlock("ab", 2)));
    maxmsp::OutletOsc(outlet, message);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(lines, std::vector<std::string>{"post : error in maxmsp::OutletOsc (unexpected type tag)"});

    // The blob stays first in the message, so four arguments give three atoms: the blob is skipped
    // and the others close up in order.
    message.Add(true);
    message.Add(false);
    message.Add(zsp::String("c:\\x"));
    zsp::Vector<maxmsp::Atom> const atoms = maxmsp::ConvertArgumentsToAtoms(message);
    EXPECT_EQ(maxsdk::host::formatAtoms(static_cast<long>(atoms.Size()), atoms.Data()), "1 0 c:/x");
    // Only the last line is compared, because the OutletOsc call above already posted one with a
    // different wording.
    EXPECT_EQ(lines.back(), "error : error here (unexpected OSC type tag) ");
}

TEST_F(OscConversion, TheDumpOutletIsFoundInTheObjectsObex)
{
    zsp::OscMessage message{zsp::OscAddressPattern("/dsp/latency")};
    message.Add(12);
    // The outlet exists already, but isn't stored under "dumpout" yet: the message is dropped with
    // an error line.
    maxmsp::DumpOsc(x, message);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(lines, std::vector<std::string>{"error maxmsp.osc.test: no dump outlet "});

    // From here the same call finds the outlet by this name, so the key must match the one that
    // DumpOsc looks up.
    object_obex_store(x, gensym("dumpout"), static_cast<t_object*>(outlet));
    maxmsp::DumpOsc(x, message);
    EXPECT_EQ(sent, std::vector<std::string>{"/dsp/latency 12"});
}

} // namespace
