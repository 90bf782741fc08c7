// Atom arrays, dictionary entries holding them, ordered keys, float reading and binbufs.
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using maxsdk::test::atoms;

// Exercises atom arrays, dictionary entries, binbufs and attribute objects through the C
// interface, with maxsdk::test::Lines capturing the console lines. Calls that should fail are
// checked by their return value and, in several tests, by the exact text they post. Results are
// mostly compared as formatted message text, which checks atom types and values together. The
// tests also show who releases what: arrays and dictionaries go through object_free, copied atoms
// through sysmem_freeptr.
TEST(AtomArrays, HoldCopiesAndLiveInDictionaries) {
  maxsdk::host::configure({});
  maxsdk::test::Lines lines;
  std::vector<t_atom> two = atoms("text 0");
  t_atomarray* array = atomarray_new(long(two.size()), two.data());
  std::vector<t_atom> more = atoms("arg symbol");
  atomarray_appendatoms(array, long(more.size()), more.data());
  EXPECT_EQ(atomarray_getsize(array), 4);
  long ac = 0;
  t_atom* av = nullptr;
  ASSERT_EQ(atomarray_getatoms(array, &ac, &av), MAX_ERR_NONE);
  EXPECT_EQ(maxsdk::host::formatAtoms(ac, av), "text 0 arg symbol");

  t_dictionary* d = dictionary_new();
  dictionary_appendlong(d, gensym("z"), 1);
  dictionary_appendatomarray(d, gensym("a"), array);
  t_object* back = nullptr;
  EXPECT_EQ(dictionary_getatomarray(d, gensym("a"), &back), MAX_ERR_NONE);
  EXPECT_EQ(back, array);
  EXPECT_EQ(dictionary_getatomarray(d, gensym("z"), &back), MAX_ERR_GENERIC);
  long n = 0;
  t_symbol** keys = nullptr;
  ASSERT_EQ(dictionary_getkeys_ordered(d, &n, &keys), MAX_ERR_NONE);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(keys[0], gensym("z"));
  EXPECT_EQ(keys[1], gensym("a"));
  dictionary_freekeys(d, n, keys);

  float values[3] = {7, 7, 7};
  std::vector<t_atom> numbers = atoms("1 2.5 x");
  EXPECT_EQ(atom_getfloat_array(3, numbers.data(), 3, values), MAX_ERR_NONE);
  EXPECT_EQ(values[1], 2.5f);
  EXPECT_EQ(values[2], 0.0f);
  EXPECT_EQ(atom_getfloat_array(3, numbers.data(), 3, nullptr), MAX_ERR_GENERIC);

  EXPECT_EQ(atomarray_getsize(d), 0);  // not an array: reported, no crash
  EXPECT_EQ(lines.take(), "error : atom_getfloat_array: bad arguments\n"
                          "error : atomarray_getsize: not an atom array\n");
  object_free(array);
  object_free(d);
}

// Each insertion adds one line ending in a semicolon atom, and the later line must come out first.
TEST(Binbufs, LinesAreInsertedAtTheStart) {
  maxsdk::test::Lines lines;
  t_binbuf* b = binbuf_new();
  std::vector<t_atom> first = atoms("1 2");
  std::vector<t_atom> second = atoms("x");
  // With a null symbol the line starts directly with its atoms; the next call's "sel" becomes an
  // atom of its own.
  binbuf_insert(b, nullptr, short(first.size()), first.data());
  binbuf_insert(b, gensym("sel"), short(second.size()), second.data());
  long ac = 0;
  t_atom* av = nullptr;
  ASSERT_EQ(binbuf_getatoms(b, &ac, &av), MAX_ERR_NONE);
  // Two lines of two atoms plus a semicolon each: "sel x ;" fills indices 0 to 2 and "1 2 ;" fills
  // 3 to 5.
  ASSERT_EQ(ac, 6);
  EXPECT_EQ(maxsdk::host::formatAtoms(2, av), "sel x");
  EXPECT_EQ(av[2].a_type, A_SEMI);
  EXPECT_EQ(maxsdk::host::formatAtoms(2, av + 3), "1 2");
  EXPECT_EQ(av[5].a_type, A_SEMI);
  // A null binbuf must be reported on the console instead of being dereferenced.
  binbuf_insert(nullptr, nullptr, 0, nullptr);
  EXPECT_EQ(lines.take(), "error : binbuf_insert: null binbuf\n");
  object_free(b);
}

} // namespace

namespace {

// The object header has to be the first member; value is the field the attribute below is bound to
// by its offset.
struct Record {
  t_object ob;
  t_atom_long value;
};

// Works on the class alone: the attribute is fetched from it directly, and no instance is created.
TEST(AttributeObjects, ListTheirAttributeAttributes) {
  maxsdk::test::Lines lines;
  t_class* c = class_new("rt.meta", nullptr, nullptr, sizeof(Record), nullptr, 0);
  CLASS_ATTR_LONG(c, "value", 0, Record, value);
  CLASS_ATTR_LABEL(c, "value", 0, "Value");
  CLASS_ATTR_ORDER(c, "value", 0, "1");
  EXPECT_EQ(class_attr_get(c, gensym("absent")), nullptr);  // silently
  long n = 0;
  t_symbol** names = nullptr;
  ASSERT_EQ(object_attr_getnames(class_attr_get(c, gensym("value")), &n, &names), MAX_ERR_NONE);
  // Only the label and the order were attached, and their names come back in the order they were
  // declared.
  ASSERT_EQ(n, 2);
  EXPECT_EQ(names[0], gensym("label"));
  EXPECT_EQ(names[1], gensym("order"));
  // Frees the list of names only; the symbols it points to are not the caller's to free.
  sysmem_freeptr(names);
  // Confirms that looking up the absent attribute posted nothing.
  EXPECT_EQ(lines.take(), "");
}

} // namespace

// Builds outer > data > inner, where inner mixes an array, a plain number and later an empty
// array, to cover the different paths of the entry readers.
TEST(AtomArrays, NestedDictionariesAndCopiedEntries) {
  maxsdk::host::configure({});
  maxsdk::test::Lines lines;
  t_dictionary* outer = dictionary_new();
  t_dictionary* inner = dictionary_new();
  std::vector<t_atom> three = atoms("1 2.5 x");
  t_atomarray* array = atomarray_new(long(three.size()), three.data());
  dictionary_appendatomarray(inner, gensym("/params"), array);
  dictionary_appendlong(inner, gensym("/one"), 7);
  dictionary_appenddictionary(outer, gensym("data"), inner);

  t_object* back = nullptr;
  ASSERT_EQ(dictionary_getdictionary(outer, gensym("data"), &back), MAX_ERR_NONE);
  // The same pointer comes back, so nesting stores a reference and not a copy of the inner
  // dictionary.
  EXPECT_EQ(back, inner);
  // A number under the key and a missing key give the same error code, so the code alone cannot
  // tell them apart.
  EXPECT_EQ(dictionary_getdictionary(inner, gensym("/one"), &back), MAX_ERR_GENERIC);
  EXPECT_EQ(dictionary_getdictionary(inner, gensym("/missing"), &back), MAX_ERR_GENERIC);
  EXPECT_EQ(dictionary_entryisatomarray(inner, gensym("/params")), 1);
  EXPECT_EQ(dictionary_entryisatomarray(inner, gensym("/one")), 0);
  EXPECT_EQ(dictionary_entryisatomarray(inner, gensym("/missing")), 0);

  long ac = 0;
  t_atom* av = nullptr;
  // The array entry is expanded to its three atoms; the "/one" entry below takes the plain path
  // and gives one atom.
  ASSERT_EQ(dictionary_copyatoms(inner, gensym("/params"), &ac, &av), MAX_ERR_NONE);
  EXPECT_EQ(maxsdk::host::formatAtoms(ac, av), "1 2.5 x");
  sysmem_freeptr(av);
  ASSERT_EQ(dictionary_copyatoms(inner, gensym("/one"), &ac, &av), MAX_ERR_NONE);
  EXPECT_EQ(maxsdk::host::formatAtoms(ac, av), "7");
  sysmem_freeptr(av);
  t_atomarray* empty = atomarray_new(0, nullptr);
  dictionary_appendatomarray(inner, gensym("/none"), empty);
  // Both results still hold values from the previous copy, whose block is already freed, so the
  // checks below prove that they are reset.
  ASSERT_EQ(dictionary_copyatoms(inner, gensym("/none"), &ac, &av), MAX_ERR_NONE);
  EXPECT_EQ(ac, 0);
  EXPECT_EQ(av, nullptr);
  EXPECT_NE(dictionary_copyatoms(inner, gensym("/missing"), &ac, &av), MAX_ERR_NONE);
  // A null result pointer is refused before the dictionary is read, even though the key exists.
  EXPECT_NE(dictionary_copyatoms(inner, gensym("/one"), nullptr, &av), MAX_ERR_NONE);
  // The test frees all four objects itself, the contained ones before the dictionaries that refer
  // to them.
  object_free(empty);
  object_free(array);
  object_free(inner);
  object_free(outer);
}
