// Objects, outlets, obex storage, dictionaries, console lines and memory.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using maxsdk::test::atoms;

// Exercises a registered box class and the services around it: outlet messages, obex entries,
// dictionaries, console text and memory blocks. The suite setup registers the class once, and its
// constructor stores the new object's outlets in a shared array, so a test must create its own
// object before sending through them. Results are mostly checked by draining the captured console
// lines and comparing the exact text, errors included. A line left undrained would show up in the
// next comparison.
t_class* boxClass;
void* outlets[3];

void* boxNew(t_symbol*, long, t_atom*) {
  void* x = object_alloc(boxClass);
  // Each creation inserts at the left end, so once all three exist, outlets[0] prints as outlet 2,
  // outlets[1] as outlet 1 and outlets[2] as outlet 0.
  outlets[0] = outlet_new(x, nullptr); // rightmost: created first
  outlets[1] = intout(x);
  outlets[2] = outlet_new(x, "signal");
  return x;
}

class Objects : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    maxsdk::host::configure({});
    boxClass = class_new("rt.box", (method)boxNew, nullptr, sizeof(t_pxobject), nullptr, A_GIMME, 0);
    class_dspinit(boxClass);
  }
  maxsdk::test::Lines lines;
};

TEST_F(Objects, OutletsPrintFromTheirPositionAndRefuseSignals) {
  std::string error;
  t_object* x = maxsdk::host::newObject(boxClass, {}, error);
  ASSERT_NE(x, nullptr);
  std::vector<t_atom> list = atoms("1 \"two words\" 3.");
  outlet_anything(outlets[0], gensym("a sel"), short(list.size()), list.data());
  outlet_list(outlets[1], nullptr, short(list.size()), list.data());
  outlet_int(outlets[1], -4);
  // A signal outlet rejects the message before anything is formatted, so the only trace is the
  // error line naming index 0.
  outlet_bang(outlets[2]);
  // An empty selector is still a symbol, not a null one, so it is printed as a quoted empty string
  // and not rejected.
  outlet_anything(outlets[0], gensym(""), 0, nullptr);
  EXPECT_EQ(lines.take(), "outlet 2: \"a sel\" 1 \"two words\" 3.\n"
                          "outlet 1: list 1 \"two words\" 3.\n"
                          "outlet 1: int -4\n"
                          "error rt.box: outlet_bang: outlet 0 carries signals, not messages\n"
                          "outlet 2: \"\"\n");
  // Returning true tells the sender that the message was handled, so the usual "outlet 1: float
  // 1.5" line must not appear next to the hook's own line.
  maxsdk::host::setOutletHook([](long index, t_object*, t_symbol* s, long, const t_atom*) {
    maxsdk::host::emitLine("hooked " + std::to_string(index) + " " + s->s_name);
    return true;
  });
  outlet_float(outlets[1], 1.5);
  // The hook outlives the test's object, so it has to be cleared or it would swallow the messages
  // of later tests.
  maxsdk::host::setOutletHook(nullptr);
  EXPECT_EQ(lines.take(), "hooked 1 float\n");
  object_free(x);
  // The array still holds the outlet of the freed object. The call must be reported, without an
  // object name, and not follow the dead owner.
  outlet_int(outlets[1], 1);
  EXPECT_EQ(lines.take(), "error : outlet_int: not an outlet\n");
}

TEST_F(Objects, ObexAndDumpout) {
  std::string error;
  t_object* x = maxsdk::host::newObject(boxClass, {}, error);
  t_object* found = nullptr;
  EXPECT_EQ(object_obex_lookup(x, gensym("dumpout"), &found), MAX_ERR_GENERIC);
  // Before an entry named "dumpout" is stored, this posts an error. The same call after the store
  // prints through that outlet.
  object_obex_dumpout(x, gensym("q"), 0, nullptr);
  object_obex_store(x, gensym("dumpout"), static_cast<t_object*>(outlets[0]));
  ASSERT_EQ(object_obex_lookup(x, gensym("dumpout"), &found), MAX_ERR_NONE);
  EXPECT_EQ(found, outlets[0]);
  object_obex_dumpout(x, gensym("q"), 0, nullptr);
  EXPECT_EQ(lines.take(), "error rt.box: object_obex_dumpout: no dump outlet\noutlet 2: q\n");
  EXPECT_EQ(object_classname(x), gensym("rt.box"));
  EXPECT_EQ(object_class(x), boxClass);
  object_free(x);
}

TEST_F(Objects, DictionariesKeepInsertionOrder) {
  t_dictionary* d = dictionary_new();
  dictionary_appendlong(d, gensym("b"), 2);
  dictionary_appendsym(d, gensym("a"), gensym("x"));
  std::vector<t_atom> three = atoms("1 2 3");
  dictionary_appendatoms(d, gensym("c"), 3, three.data());
  dictionary_appendfloat(d, gensym("b"), 2.5); // replaces, keeps its place
  long n = 0;
  t_symbol** keys = nullptr;
  ASSERT_EQ(dictionary_getkeys(d, &n, &keys), MAX_ERR_NONE);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(std::string(keys[0]->s_name) + keys[1]->s_name + keys[2]->s_name, "bac");
  dictionary_freekeys(d, n, keys);
  double f = 0;
  EXPECT_EQ(dictionary_getfloat(d, gensym("b"), &f), MAX_ERR_NONE);
  EXPECT_EQ(f, 2.5);
  t_symbol* s = nullptr;
  // "b" now holds a float, and a symbol lookup on it fails instead of converting.
  EXPECT_EQ(dictionary_getsym(d, gensym("b"), &s), MAX_ERR_GENERIC);
  long ac = 0;
  t_atom* av = nullptr;
  ASSERT_EQ(dictionary_getatoms(d, gensym("c"), &ac, &av), MAX_ERR_NONE);
  EXPECT_EQ(maxsdk::host::formatAtoms(ac, av), "1 2 3");
  EXPECT_EQ(dictionary_hasentry(d, gensym("zz")), 0);
  t_atom args[2];
  atom_setlong(args, 1);
  atom_setobj(args + 1, d);
  EXPECT_EQ(object_dictionaryarg(2, args), d);
  // With a count of 1 only the integer atom is seen, so the dictionary in the second atom must not
  // be found.
  EXPECT_EQ(object_dictionaryarg(1, args), nullptr);
  object_free(d);
  EXPECT_EQ(dictionary_hasentry(d, gensym("b")), 0);
  EXPECT_EQ(lines.take(), "error : dictionary_hasentry: not a dictionary\n");
}

TEST_F(Objects, ConsoleFormatsInTheCLocaleAndMemoryResizes) {
  object_post(nullptr, "%.3f %s %d", 1.5, "text", 42);
  // The temporary vector lives until the end of the full expression, so its data stays valid for
  // the whole call.
  postargs(2, atoms("a 1.").data());
  EXPECT_EQ(lines.take(), "post : 1.500 text 42\npost : a 1.\n");
  auto* p = static_cast<unsigned char*>(sysmem_newptr(4));
  std::memset(p, 7, 4);
  // Growing from 4 to 8 bytes keeps bytes 0 to 3 at 7 and zeroes bytes 4 to 7; the last byte of
  // each half is checked.
  p = static_cast<unsigned char*>(sysmem_resizeptrclear(p, 8));
  EXPECT_EQ(p[3], 7);
  EXPECT_EQ(p[7], 0);
  sysmem_freeptr(p);
  EXPECT_EQ(sysmem_newptr(-1), nullptr);
  EXPECT_EQ(lines.take(), "error : sysmem_newptr: negative size -1\n");
  // 3000 characters must come through whole, which would fail if the text were cut at a smaller
  // fixed buffer.
  std::string longText(3000, 'x');
  post("%s", longText.c_str());
  EXPECT_EQ(lines.take(), "post : " + longText + "\n");
}

} // namespace
