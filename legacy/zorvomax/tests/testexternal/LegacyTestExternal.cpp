// legacy.test: a small older-style external, only for the tests, built like the older externals:
// a float, three longs, a symbol, an invisible and a private attribute, the documentation
// attributes and every common message of the older layer.
#include <maxsdk.h>

#include <cstdio>
#include <string>
#include <vector>

#include <maxsdk_host.h>

#include "legacyzorvomax.h"

namespace {

// The object header comes first, because the host treats a pointer to this struct as a t_object
// pointer. The attribute fields are reached by their offsets, so a field that changes type or
// length has to change together with its registration in ext_main.
struct LegacyTest {
    t_object ob;
    float a;
    t_atom_long b[3];
    t_symbol* c;
    t_atom_long hidden;
    t_atom_long secret;
    t_symbol* classdigest;
    t_symbol* classdescription;
    t_symbol* classseealso;
    t_symbol* externalversion;
};

// Set at the end of ext_main and read by legacyTestNew; null until the class has been registered.
t_class* legacyTestClass = nullptr;

void* legacyTestNew(t_symbol*, long argc, t_atom* argv) {
    auto* x = static_cast<LegacyTest*>(object_alloc(legacyTestClass));
    if (x == nullptr) return nullptr;
    // Gives the symbol attribute a real symbol before the creation arguments are read, so the
    // field is not a null pointer when no argument sets it.
    x->c = gensym("");
    legacy::zorvomax_dumpout_new(x);
    legacy::zorvomax_process_dictionary_arg(&x->ob, argc, argv);
    return x;
}

// Both formats take one long, so the same index serves either: io 1 with index 0 writes "messages
// (inlet 0)", another io writes "dumpout (outlet 0)". The 256 bounds the write into the host's
// text buffer.
void legacyTestAssist(LegacyTest*, void*, long io, long index, char* text) {
    std::snprintf(text, 256, io == 1 ? "messages (inlet %ld)" : "dumpout (outlet %ld)", index);
}

// The text is kept as the attribute's label, not in the object's field: classdigest gets the label
// "Test external.". The null accessors leave reading and writing the field at `offset` to the
// host's default ones.
void documentationAttribute(t_class* c, const char* name, long offset, const char* label) {
    class_addattr(c, attr_offset_new(name, gensym("symbol"), ATTR_GET_OPAQUE_USER | ATTR_SET_OPAQUE_USER,
                                     nullptr, nullptr, offset));
    class_attr_addattr_parse(c, name, "invisible", gensym("long"), 0, "1");
    MAXSDK_ATTR_SYMBOL_VALUE(c, name, "label", 0, label);
    CLASS_ATTR_CATEGORY(c, name, 0, "documentation");
}

// Test-only: sends the layer's 400 common symbols, in record order, out of the dump outlet.
void legacyTestSymbols(LegacyTest* x) {
    // Reads the record as a plain array of symbol pointers. This holds only while the record
    // consists of t_symbol* fields, kNumberOfCommonSymbols of them; a field of another kind would
    // be sent out as if it were a symbol.
    auto* const* fields = reinterpret_cast<t_symbol* const*>(legacy::zorvomax::g_common_symbols);
    std::vector<t_atom> atoms(legacy::zorvomax::kNumberOfCommonSymbols);
    for (int i = 0; i < legacy::zorvomax::kNumberOfCommonSymbols; ++i) atom_setsym(&atoms[std::size_t(i)], fields[i]);
    outlet_anything(legacy::zorvomax_dumpout_get(x), gensym("symbols"), short(atoms.size()), atoms.data());
}

}  // namespace

extern "C" MAXSDK_EXPORT void ext_main(void*) {
    // Fills the record that legacyTestSymbols reads, so it runs before the class can make any
    // object.
    legacy::zorvomax_common_symbols_init();
    t_class* c = class_new("legacy.test", reinterpret_cast<method>(legacyTestNew), nullptr,
                           sizeof(LegacyTest), nullptr, A_GIMME, 0);
    legacy::zorvomax_class_add_flag_newdictionary(c);

    documentationAttribute(c, "classdigest", calcoffset(LegacyTest, classdigest), "Test external.");
    documentationAttribute(c, "classdescription", calcoffset(LegacyTest, classdescription),
                           "legacy.test tests the older layer; legacy.test has every common message.");
    documentationAttribute(c, "classseealso", calcoffset(LegacyTest, classseealso), "legacy.other, legacy.more,");
    documentationAttribute(c, "externalversion", calcoffset(LegacyTest, externalversion),
                           "4.7.6 (Build Dec 17 2026) (32 bits float)");

    // Inlet, outlet and argument texts kept on "classdescription" for the reference page.
    const struct {
        const char* name;
        const char* texts;
    } lists[] = {{"inlets", "messages"}, {"outlets", "dumpout"}, {"arguments", "name \"creation name\" symbol"}};
    // Each text is split into atoms and packed into one atomarray, so a list of several words is
    // attached as a single object atom (count 1).
    for (const auto& list : lists) {
        std::vector<t_atom> atoms;
        std::string error;
        maxsdk::host::parseText(list.texts, atoms, error);
        t_atom holder;
        atom_setobj(&holder, atomarray_new(long(atoms.size()), atoms.data()));
        class_attr_addattr_atoms(c, "classdescription", list.name, gensym("object"), 0, 1, &holder);
    }

    CLASS_ATTR_FLOAT(c, "a", 0, LegacyTest, a);
    // Values outside the range are clipped to its ends: 12 is stored as 10.
    CLASS_ATTR_FILTER_CLIP(c, "a", -10.0, 10.0);
    CLASS_ATTR_DEFAULT(c, "a", 0, "0.5");
    CLASS_ATTR_LABEL(c, "a", 0, "A float");
    CLASS_ATTR_ORDER(c, "a", 0, "2");

    // The count 3 has to match the length of b in LegacyTest, and the default gives one number for
    // each element.
    CLASS_ATTR_LONG_ARRAY(c, "b", 0, LegacyTest, b, 3);
    CLASS_ATTR_FILTER_CLIP(c, "b", 0, 100);
    CLASS_ATTR_DEFAULT(c, "b", 0, "1 2 3");
    CLASS_ATTR_ORDER(c, "b", 0, "1");

    CLASS_ATTR_SYM(c, "c", 0, LegacyTest, c);
    CLASS_ATTR_DEFAULT(c, "c", 0, "foo");
    class_attr_addattr_parse(c, "c", "dontreset", gensym("long"), 0, "1");

    CLASS_ATTR_LONG(c, "hidden", 0, LegacyTest, hidden);
    class_attr_addattr_parse(c, "hidden", "invisible", gensym("long"), 0, "1");
    CLASS_ATTR_DEFAULT(c, "hidden", 0, "7");

    // Unlike "hidden", which is registered with no access flags and only marked invisible, this
    // one is closed to users for both get and set.
    CLASS_ATTR_LONG(c, "secret", ATTR_GET_OPAQUE_USER | ATTR_SET_OPAQUE_USER, LegacyTest, secret);

    legacy::zorvomax_addmethod_assist(c, reinterpret_cast<method>(legacyTestAssist));
    legacy::zorvomax_addmethod_dump(c);
    class_addmethod(c, reinterpret_cast<method>(legacyTestSymbols), "symbols", 0);
    legacy::zorvomax_addmethod_reset(c);
    legacy::zorvomax_addmethods_common(c);
    // Registration follows the attributes and messages, and the class pointer is kept last for
    // legacyTestNew.
    class_register(CLASS_BOX, c);
    legacyTestClass = c;
}
