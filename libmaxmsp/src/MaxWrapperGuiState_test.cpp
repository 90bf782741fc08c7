/*
 * Tests the conversion between OSC bundles and Max dictionaries in both directions, on a bare
 * object of a class registered for these tests. The fixture collects the console lines the host
 * emits, so error cases are checked by the text posted as well as by the result. One test takes a
 * bundle to a dictionary and back and looks at order, atom forms and types; the other feeds a null
 * dictionary, an argument with no atom form, a nested dictionary and a malformed key.
 */
#include "MaxWrapperGuiState.h"

#include "memory/ZspMemoryBlock.h"

#include <maxsdk_host.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

t_class* guiStateClass = nullptr;

void* guiStateNew(t_symbol*, long, t_atom*) { return object_alloc(guiStateClass); }

class GuiStateDict : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        maxsdk::host::configure({});
        // Made once for the suite. guiStateNew allocates from this pointer, so it must be set
        // before the first SetUp creates an object.
        guiStateClass = class_new("maxmsp.guistate.test", (method)guiStateNew, nullptr, sizeof(t_object), nullptr,
                                  A_GIMME, 0);
    }
    void SetUp() override
    {
        // Set before the object is created, so that lines posted during its creation are collected
        // too.
        maxsdk::host::setLineSink([this](std::string_view line) { lines.emplace_back(line); });
        std::string error;
        x = maxsdk::host::newObject(guiStateClass, {}, error);
        ASSERT_NE(x, nullptr) << error;
    }
    void TearDown() override
    {
        maxsdk::host::freeObject(x);
        // The sink captures this fixture, so it must be gone before the fixture is destroyed.
        maxsdk::host::setLineSink(nullptr);
    }
    bool Logged(std::string const& part) const
    {
        for (std::string const& line : lines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
    t_object* x = nullptr;
    std::vector<std::string> lines;
};

std::vector<std::string> GuiStateTexts(zsp::OscBundle const& bundle)
{
    std::vector<std::string> out;
    // GetMessage is null for a nested bundle, so this helper takes flat bundles only.
    for (auto const& element : bundle)
        out.push_back(element.GetMessage()->ToString().c_str());
    return out;
}

} // namespace

TEST_F(GuiStateDict, RoundTripKeepsOrderAndAtomForms)
{
    zsp::OscBundle state;
    zsp::OscMessage params{zsp::OscAddressPattern("/direct/filter/params")};
    params.Add(1);
    params.AddArgument(zsp::OscArgument::FromFloat64(2.5));
    params.Add(zsp::String("x"));
    state.Add(params);
    zsp::OscMessage one{zsp::OscAddressPattern("/reverb/gain")};
    one.Add(-6.f);
    state.Add(one);
    state.Add(zsp::OscMessage{zsp::OscAddressPattern("/window/reset")});
    zsp::OscMessage flag{zsp::OscAddressPattern("/reverb/air")};
    flag.Add(true);
    state.Add(flag);
    zsp::OscMessage again{zsp::OscAddressPattern("/reverb/gain")};
    again.Add(3.f);
    state.Add(again); // the same address: one entry, the later value

    t_dictionary* d = maxmsp::OscToDict(state);
    // Five messages went in, but two share "/reverb/gain", which leaves four entries.
    EXPECT_EQ(dictionary_getentrycount(d), 4);
    // Three arguments are stored as an atom array and a single one as a plain atom. No argument at
    // all gives an atom array again, so the address survives the round trip.
    EXPECT_EQ(dictionary_entryisatomarray(d, gensym("/direct/filter/params")), 1);
    EXPECT_EQ(dictionary_entryisatomarray(d, gensym("/reverb/gain")), 0);
    EXPECT_EQ(dictionary_entryisatomarray(d, gensym("/window/reset")), 1);

    zsp::OscBundle const back = maxmsp::DictToBundle(x, d);
    std::vector<std::string> const texts = GuiStateTexts(back);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], "/direct/filter/params 1 2.5 \"x\"");
    EXPECT_EQ(texts[1], "/reverb/gain 3"); // replaced in its place
    EXPECT_EQ(texts[2], "/window/reset");
    // The OSC types sent are not kept: the int 1 comes back as 'h' and the float64 2.5 as 'f', the
    // types that long and float atoms give.
    EXPECT_EQ(back.begin()->GetMessage()->GetArgument(0).GetType(), 'h');
    EXPECT_EQ(back.begin()->GetMessage()->GetArgument(1).GetType(), 'f');
    // Three steps from the first message reach the fourth, "/reverb/air".
    EXPECT_EQ((++++++back.begin())->GetMessage()->GetArgument(0).GetType(), 'h'); // T as long 1
    maxmsp::FreeStateDict(d);
}

TEST_F(GuiStateDict, BadEntriesAndKeys)
{
    EXPECT_TRUE(maxmsp::DictToBundle(x, nullptr).IsEmpty());
    EXPECT_TRUE(Logged("dict is null ? "));

    // An argument with no atom form leaves its message out.
    zsp::OscBundle state;
    zsp::OscMessage blob{zsp::OscAddressPattern("/blob")};
    blob.AddArgument(zsp::OscArgument::FromBlob(zsp::MemoryBlock(4)));
    state.Add(blob);
    zsp::OscMessage kept{zsp::OscAddressPattern("/kept")};
    kept.Add(2);
    state.Add(kept);
    t_dictionary* d = maxmsp::OscToDict(state);
    EXPECT_TRUE(Logged("error here (unexpected OSC type tag)"));
    EXPECT_EQ(dictionary_hasentry(d, gensym("/blob")), 0);

    // A nested dictionary is skipped with an error; the other entries stay.
    t_dictionary* inner = dictionary_new();
    dictionary_appenddictionary(d, gensym("/nested"), reinterpret_cast<t_object*>(inner));
    zsp::OscBundle const back = maxmsp::DictToBundle(x, d);
    EXPECT_EQ(GuiStateTexts(back), (std::vector<std::string>{"/kept 2"}));
    EXPECT_TRUE(Logged("entry /nested is not atomarray ? "));

    // A key without its initial "/" stops the conversion.
    dictionary_appendlong(d, gensym("gain"), 1);
    // The dictionary still holds the valid "/kept", yet the call throws instead of returning a
    // partial bundle.
    try
    {
        maxmsp::DictToBundle(x, d);
        ADD_FAILURE() << "no exception";
    }
    catch (std::exception const& e)
    {
        EXPECT_NE(std::string(e.what()).find("malformed OSC address (missing initial '/') : "), std::string::npos);
    }
    // The dictionary remains the test's to free after the throw.
    maxmsp::FreeStateDict(d);
    EXPECT_STREQ(maxmsp::MaxErrorName(-4), "MAX_ERR_OUT_OF_MEM");
    EXPECT_STREQ(maxmsp::MaxErrorName(-9), "unknown MAX_ERR");
}
