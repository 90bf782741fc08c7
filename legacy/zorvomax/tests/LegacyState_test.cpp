// The attribute services of the older layer driven in process on legacy.test, loaded by the
// runtime like maxhost loads it: the pattr flat state ("getvalueof"/"setvalueof" are host
// callbacks that no message reaches), preset lines, dictionaries, metadata and the method
// documentation records.
#include <maxsdk.h>
#include <maxsdk_host.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "legacyzorvomax.h"

namespace legacytest {
namespace {

using namespace legacy;

class InProcess : public ::testing::Test {
protected:
    // Runs once for the suite: the host is configured and the shared symbols are filled before the
    // external is loaded. The class is then kept in a static member, while each test gets an
    // object of its own.
    static void SetUpTestSuite() {
        maxsdk::host::configure({});
        zorvomax_common_symbols_init();
        auto loaded = maxsdk::host::loadExternal("legacy.test", ZORVO_BINARY_DIR "/externals");
        ASSERT_NE(loaded.cls, nullptr) << loaded.error;
        cls = loaded.cls;
    }
    void SetUp() override {
        // The sink is set before the object is made, so lines posted while the box text is being
        // applied are caught too.
        maxsdk::host::setLineSink([this](std::string_view line) { lines.emplace_back(line); });
        std::string error;
        std::vector<t_atom> box;
        maxsdk::host::parseText(boxText, box, error);
        x = maxsdk::host::newObject(cls, box, error);
        ASSERT_NE(x, nullptr) << error;
    }
    void TearDown() override {
        // The object goes first, so lines it posts while being freed still reach a live vector.
        // The sink holds a pointer to this fixture and must be removed before the fixture is
        // destroyed.
        if (x != nullptr) maxsdk::host::freeObject(x);
        maxsdk::host::setLineSink(nullptr);
    }
    // Returns the lines posted since the last call and empties the store, so each check covers
    // just the steps before it. An expected "" therefore means that those steps were silent.
    std::string take() {
        std::string text;
        for (const std::string& l : lines) text += l + "\n";
        lines.clear();
        return text;
    }
    std::string state() {
        // A zero count and a null pointer ask the layer to allocate the atoms itself. The caller
        // then owns them and releases them with sysmem_freeptr.
        long ac = 0;
        t_atom* av = nullptr;
        EXPECT_EQ(zorvomax_getvalueof(x, &ac, &av), MAX_ERR_NONE);
        const std::string text = maxsdk::host::formatAtoms(ac, av);
        if (av != nullptr) sysmem_freeptr(av);
        return text;
    }

    static inline t_class* cls = nullptr;
    // Sets b and c away from their defaults and leaves a at 0.5, so the starting flat state is
    // "0.5 4 5 6 bar".
    std::string boxText = "@b 4 5 6 @c bar";
    t_object* x = nullptr;
    std::vector<std::string> lines;
};

TEST_F(InProcess, FlatStateRoundTrip) {
    EXPECT_EQ(state(), "0.5 4 5 6 bar");
    EXPECT_EQ(take(), "");
    // Through the host callbacks the runtime would call.
    long ac = 0;
    t_atom* av = nullptr;
    object_method(x, gensym("getvalueof"), &ac, &av);
    ASSERT_EQ(ac, 5);
    atom_setfloat(&av[0], 0.1);
    atom_setsym(&av[4], gensym("qux"));
    // object_method passes its arguments as pointer-sized values, so the count is cast to a
    // pointer, while getvalueof above receives the addresses of both variables to fill in.
    object_method(x, gensym("setvalueof"), reinterpret_cast<void*>(ac), av);
    sysmem_freeptr(av);
    EXPECT_EQ(state(), "0.10000000149011612 4 5 6 qux");

    std::vector<t_atom> four(4);
    for (t_atom& a : four) atom_setlong(&a, 1);
    zorvomax_setvalueof(x, 4, four.data());
    EXPECT_EQ(take(), "error legacy.test: setvalueof error (received 4 atoms. 5 atoms were expected)\n");
    // A wrong count is refused before the first value is stored, so the state is the one set
    // through the callback. Zero atoms are a silent no-op and no error.
    EXPECT_EQ(state(), "0.10000000149011612 4 5 6 qux");
    zorvomax_setvalueof(x, 0, nullptr);
    EXPECT_EQ(take(), "");
}

TEST_F(InProcess, AnotherAtomTypeInTheFlatStateStoresZero) {
    std::vector<t_atom> atoms(5);
    atom_setfloat(&atoms[0], 2.0);
    // Object atoms are neither number nor symbol. This one falls on the first value of b, which
    // becomes 0 with a warning, and the remaining values are still stored. That differs from a
    // symbol in the same place, which makes the attribute refuse its whole list.
    atom_setobj(&atoms[1], x);
    atom_setlong(&atoms[2], 9);
    atom_setlong(&atoms[3], 9);
    atom_setsym(&atoms[4], gensym("z"));
    zorvomax_setvalueof(x, 5, atoms.data());
    EXPECT_EQ(take(), "warn legacy.test: unknown atom type in zorvomax_setvalueof\n");
    EXPECT_EQ(state(), "2. 0 9 9 z");
}

TEST_F(InProcess, MemoryPassedInIsNeverOverrun) {
    // A non-null pointer and a count of 2 offer the caller's own memory. The state needs five
    // atoms, so just the first two are written, the count stays 2, and the loss is reported as a
    // warning and an error.
    t_atom room[2];
    long ac = 2;
    t_atom* av = room;
    zorvomax_getvalueof(x, &ac, &av);
    EXPECT_EQ(ac, 2);
    EXPECT_EQ(maxsdk::host::formatAtoms(ac, room), "0.5 4");
    EXPECT_EQ(take(),
              "warn legacy.test: zorvomax_getvalueof : memory passed in\n"
              "error legacy.test: 5 atoms allocated but 2 atoms stored by the pattrstorage\n");
    // Null addresses leave nowhere to report a count or a pointer, so the call posts a bug line
    // and returns.
    zorvomax_getvalueof(x, nullptr, nullptr);
    EXPECT_EQ(take(), "bug legacy.test: zorvomax_getvalueof : there is a problem\n");
}

TEST_F(InProcess, PresetLineGoesIntoTheBoundBufferAndRecalls) {
    zorvomax_preset(x);  // nothing bound: nothing stored, nothing posted
    EXPECT_EQ(take(), "");
    t_object* buffer = binbuf_new();
    // The preset object is stood in for by a buffer bound to the "_preset" symbol. The binding is
    // taken off right after the call, because symbols are shared by the whole process and later
    // tests would otherwise write into a freed buffer.
    gensym("_preset")->s_thing = buffer;
    object_method(x, gensym("preset"));
    gensym("_preset")->s_thing = nullptr;
    long ac = 0;
    t_atom* av = nullptr;
    ASSERT_EQ(binbuf_getatoms(buffer, &ac, &av), MAX_ERR_NONE);
    ASSERT_EQ(ac, 9);  // object, class name, "recallpreset", five values, end of line
    EXPECT_EQ(av[0].a_type, A_OBJ);
    EXPECT_EQ(av[0].a_w.w_obj, x);
    // Starts after the object atom and takes six atoms: the class name, the message name and the
    // first four values. The fifth value, bar, is covered by the recall below.
    EXPECT_EQ(maxsdk::host::formatAtoms(6, av + 1), "legacy.test recallpreset 0.5 4 5 6");
    EXPECT_EQ(av[8].a_type, A_SEMI);
    // The preset object recalls it with "recallpreset" and the stored values.
    object_attr_setsym(x, gensym("c"), gensym("changed"));
    // Skipping three atoms (object, class name, "recallpreset") leaves the five values, which go
    // through the same message a user would send.
    maxsdk::host::sendMessage(x, 0, gensym("recallpreset"), 5, av + 3);
    EXPECT_EQ(state(), "0.5 4 5 6 bar");
    object_free(buffer);
}

TEST_F(InProcess, AttributeMetadata) {
    // The argument of GetLabel and GetDescription is the text returned when the attribute has no
    // such metadata or does not exist. Here a has a label but no description.
    const MaxAttribute a(x, gensym("a"));
    EXPECT_EQ(a.GetLabel("none"), "A float");
    EXPECT_EQ(a.GetDescription("none"), "none");
    EXPECT_EQ(a.GetValueOf(gensym("default"), ""), "0.50");  // a float metadata: "%.2f"
    EXPECT_EQ(a.GetOrder(), 2);
    EXPECT_TRUE(a.CanBeReset());
    EXPECT_FALSE(a.IsInvisible());
    EXPECT_EQ(MaxAttribute(x, gensym("b")).GetValueOf(gensym("order"), ""), "1");
    EXPECT_FALSE(MaxAttribute(x, gensym("c")).CanBeReset());
    EXPECT_FALSE(MaxAttribute(x, gensym("c")).HasOrder());
    EXPECT_TRUE(MaxAttribute(x, gensym("hidden")).IsInvisible());
    EXPECT_FALSE(MaxAttribute(x, gensym("nothing")).Exists());
    EXPECT_EQ(MaxAttribute(x, gensym("nothing")).GetLabel("dflt"), "dflt");
    EXPECT_TRUE(MaxAttribute(x, gensym("patching_rect")).IsBoxAttribute());
    std::vector<zorvodsp::String> choices;
    // An attribute without a list of choices yields the fallback as its single choice, so callers
    // get a non-empty list.
    a.GetEnumChoices(choices, "only");
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0], "only");

    SymbolList names = GetAttributeNames(x, 2);
    // More names may follow, since unordered attributes come after these two. The test therefore
    // asks for at least two and checks the front of the list.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], gensym("b"));  // order 1, then order 2, then the unordered ones
    EXPECT_EQ(names[1], gensym("a"));
    EXPECT_EQ(CompareAttributeOrder(1, 2), -1);
    EXPECT_EQ(CompareAttributeOrder(2, 2), 0);
    // An order of 0 stands for none and sorts after a real order. That is why 0 against 2 gives 1,
    // and 3 against 0 gives 1 as well, since the larger order goes first in neither case.
    EXPECT_EQ(CompareAttributeOrder(0, 2), 1);
    EXPECT_EQ(CompareAttributeOrder(3, 0), 1);
    const SymbolList publicNames = GetPublicAttributes(x);
    // The public list is alphabetical and ignores the order metadata, by which b would precede a.
    // The flat state follows this same sequence.
    EXPECT_EQ(publicNames, (SymbolList{gensym("a"), gensym("b"), gensym("c")}));
    EXPECT_EQ(take(), "");
}

TEST_F(InProcess, StateDictionaryAndCreationDictionary) {
    t_dictionary* d = GetStateAsDictionary(x);
    long n = 0;
    t_symbol** keys = nullptr;
    dictionary_getkeys_ordered(d, &n, &keys);
    // One key for each public attribute, in the order of the flat state. The key array is released
    // with dictionary_freekeys, separately from the dictionary.
    ASSERT_EQ(n, 3);
    EXPECT_EQ(keys[0], gensym("a"));
    EXPECT_EQ(keys[2], gensym("c"));
    dictionary_freekeys(d, n, keys);
    long ac = 0;
    t_atom* av = nullptr;
    dictionary_getatoms(d, gensym("b"), &ac, &av);
    EXPECT_EQ(maxsdk::host::formatAtoms(ac, av), "4 5 6");

    t_dictionary* creation = dictionary_new();
    dictionary_appendfloat(creation, gensym("a"), 3.0);
    dictionary_appendsym(creation, gensym("c"), gensym("fromdict"));
    t_atom arg;
    atom_setobj(&arg, creation);
    // The 3 is the number of names that follow and must match them, as a variadic call cannot
    // count its own arguments. Missing zz makes the result false, but a and c are applied and stay
    // applied. The creation dictionary has no b, so b keeps 4 5 6.
    EXPECT_FALSE(zorvomax_dictionary_set_attributes(x, 1, &arg, 3, gensym("a"), gensym("c"), gensym("zz")));
    EXPECT_EQ(take(),
              "error legacy.test: dictionary dont have entry for zz\n"
              "error legacy.test: error parsing dictionary\n");
    EXPECT_EQ(state(), "3. 4 5 6 fromdict");
    // With no names requested nothing can be missing, so the call succeeds silently. The two calls
    // after it have no dictionary atom at all and post one bug line each.
    EXPECT_TRUE(zorvomax_dictionary_set_attributes(x, 1, &arg, 0));
    EXPECT_FALSE(zorvomax_dictionary_set_attributes(x, 0, nullptr, 0));
    EXPECT_FALSE(zorvomax_process_dictionary_arg(x, 0, nullptr));
    EXPECT_EQ(take(),
              "bug legacy.test: couldnt process dictionnary\n"
              "bug legacy.test: couldnt process dictionnary\n");
    object_free(creation);
    object_free(d);
}

TEST_F(InProcess, OutletHelpersSendBuiltAtoms) {
    void* outlet = zorvomax_dumpout_get(x);
    ASSERT_NE(outlet, nullptr);
    // Each letter states the type of one argument: f a floating-point number, i and l a long, s a
    // symbol. Since variadic arguments are not converted, an integer has to be passed as a long
    // even for i, hence 3L.
    zorvomax_outlet_anything_va(outlet, gensym("pos"), "fils", 4, 0.25, 3L, 7L, gensym("aed"));
    const float values[3] = {1.0f, -0.5f, 2.0f};
    zorvomax_outlet_floats(outlet, gensym("gains"), 3, values);
    // With the unknown letter x, or with a count of 2 for the single letter of "f", nothing is
    // sent, not even the part that could be read. The bug lines carry no object name, because the
    // helper receives just the outlet.
    zorvomax_outlet_anything_va(outlet, gensym("bad"), "fx", 2, 1.0, 2L);
    zorvomax_outlet_anything_va(outlet, gensym("short"), "f", 2, 1.0, 2.0);
    EXPECT_EQ(take(),
              "outlet 0: pos 0.25 3 7 aed\n"
              "outlet 0: gains 1. -0.5 2.\n"
              "bug : zorvomax_outlet_anything_va : unknown type letter 'x'\n"
              "bug : zorvomax_outlet_anything_va : 2 values for \"f\"\n");
}

TEST_F(InProcess, ExportdictTakesARelativePathAsItIs) {
    namespace fs = std::filesystem;
    // The process number in the name keeps test processes running at the same time out of each
    // other's folder.
    const fs::path folder = fs::temp_directory_path() / ("legacy_export_" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    t_atom name;
    atom_setsym(&name, gensym("relative.json"));
    zorvomax_exportdict(x, gensym("exportdict"), 1, &name);
    // The working folder is restored before the checks and the clean-up, because it belongs to the
    // whole process and its folder is about to be removed. Finding the file there shows that a
    // bare name is resolved against the working folder.
    fs::current_path(previous);
    EXPECT_TRUE(fs::exists(folder / "relative.json"));
    fs::remove_all(folder);
    EXPECT_EQ(take(), "");
}

TEST_F(InProcess, MethodDocumentationRecords) {
    t_dictionary* methods = zorvomax::class_doc_methods(cls);
    ASSERT_NE(methods, nullptr);
    long n = 0;
    t_symbol** keys = nullptr;
    dictionary_getkeys_ordered(methods, &n, &keys);
    std::string order;
    for (long i = 0; i < n; ++i) order += std::string(keys[i]->s_name) + " ";
    dictionary_freekeys(methods, n, keys);
    // The keys come in a fixed sequence that is not alphabetical. Adding or moving a documented
    // method in the layer has to be repeated here.
    EXPECT_EQ(order, "dump reset generatexml version postattributes recallpreset exportdict dumpdict ");
    t_object* record = nullptr;
    ASSERT_EQ(dictionary_getatomarray(methods, gensym("postattributes"), &record), MAX_ERR_NONE);
    long ac = 0;
    t_atom* av = nullptr;
    atomarray_getatoms(record, &ac, &av);
    // A record is a flat array: the description of the method first, then three atoms for its one
    // argument, the last two being its text and its type.
    ASSERT_EQ(ac, 4);
    EXPECT_STREQ(av[0].a_w.w_sym->s_name,
                 "post the value of an attribute to Max window. <br/> if no attribute name is specified this "
                 "post the value of all attributes.");
    EXPECT_EQ(maxsdk::host::formatAtoms(3, av + 1), "0 \"name of the attribute\" symbol");

    // A class without "classdescription" records nothing and says nothing.
    t_class* bare = class_new("legacy.bare", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    zorvomax::class_doc_method(bare, "m", "text");
    zorvomax::class_doc_method_arg(bare, "m", "arg", "int");
    EXPECT_EQ(zorvomax::class_doc_methods(bare), nullptr);
    EXPECT_EQ(take(), "");
}

}  // namespace
}  // namespace legacytest
