// Attributes: storage of every type, filters, accessors, attribute-attributes, flags and the
// creation paths (argument list and dictionary).
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using maxsdk::test::atoms;

// Exercises one test class that has an attribute for each storage kind used here, comparing the
// raw record members, the text read back and the lines posted. SetUpTestSuite registers the class
// once and leaves it in recordClass, which recordNew, make and the tests all share. Each test
// makes its own instances with make, sends them messages or calls the attribute functions, then
// frees them. Changes to the class itself outlive a test, so a test that alters it has to restore
// it.
struct AttributeRecord {
  t_object ob;
  unsigned char c;
  t_atom_long l;
  float f32;
  double f64;
  t_symbol* s;
  t_atom a;
  t_atom_long fixed[3];
  double vary[4];
  // Number of elements of vary in use, written when the attribute is set: "vary 1 2 3" makes it 3,
  // with room for 4.
  long varyCount;
  t_atom_long hidden;
  t_atom_long custom;
  double share;          // clipped to 0.1 .. 0.9
  t_atom_long clippedLong; // clipped to -2.5 .. 2.5
  void* dumpout;
};

t_class* recordClass;

// Reports ten times the stored value, so a read that went round the accessor would show. Together
// with customSet, "custom 4" stores 5 and reads back as 50.
t_max_err customGet(AttributeRecord* x, void*, long* ac, t_atom** av) {
  char alloc;
  // Callers may pass no atoms, as get does; the atom allocated here then becomes theirs to free.
  atom_alloc(ac, av, &alloc);
  atom_setlong(*av, x->custom * 10);
  *ac = 1;
  return MAX_ERR_NONE;
}

// Stores one more than the first atom, or -1 for an empty list, so a direct write to the member
// would be noticed.
t_max_err customSet(AttributeRecord* x, void*, long ac, t_atom* av) {
  x->custom = ac ? atom_getlong(av) + 1 : -1;
  return MAX_ERR_NONE;
}

void* recordNew(t_symbol*, long ac, t_atom* av) {
  auto* x = static_cast<AttributeRecord*>(object_alloc(recordClass));
  x->dumpout = outlet_new(x, nullptr);
  // Replies to "get" messages leave through the outlet stored under this name, so it is stored
  // before any attribute is processed.
  object_obex_store(x, gensym("dumpout"), static_cast<t_object*>(x->dumpout));
  // Arguments arrive as a dictionary when the class carries CLASS_FLAG_NEWDICTIONARY, otherwise as
  // a plain list with @ names. The dictionary path needs the separate check to report keys that
  // match no attribute.
  if (t_dictionary* d = object_dictionaryarg(ac, av)) {
    attr_dictionary_check(x, d);
    attr_dictionary_process(x, d);
  } else {
    attr_args_process(x, short(ac), av);
  }
  return x;
}

class Attributes : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    maxsdk::host::configure({});
    t_class* c = class_new("rt.record", (method)recordNew, nullptr, sizeof(AttributeRecord), nullptr, A_GIMME, 0);
    CLASS_ATTR_CHAR(c, "c", 0, AttributeRecord, c);
    CLASS_ATTR_LONG(c, "l", 0, AttributeRecord, l);
    CLASS_ATTR_FLOAT(c, "f32", 0, AttributeRecord, f32);
    CLASS_ATTR_DOUBLE(c, "f64", 0, AttributeRecord, f64);
    // Filters, accessors, labels and defaults find their attribute by name, so each must follow
    // the line that declares it.
    CLASS_ATTR_FILTER_CLIP(c, "f64", -1, 1);
    CLASS_ATTR_DOUBLE(c, "share", 0, AttributeRecord, share);
    CLASS_ATTR_FILTER_CLIP(c, "share", 0.1, 0.9);
    CLASS_ATTR_LONG(c, "clippedlong", 0, AttributeRecord, clippedLong);
    // Bounds with fractions on a whole-number member: 7 is clipped to 2.5 first and truncated to 2
    // afterwards.
    CLASS_ATTR_FILTER_CLIP(c, "clippedlong", -2.5, 2.5);
    CLASS_ATTR_SYM(c, "s", 0, AttributeRecord, s);
    CLASS_ATTR_ATOM(c, "a", 0, AttributeRecord, a);
    CLASS_ATTR_LONG_ARRAY(c, "fixed", 0, AttributeRecord, fixed, 3);
    CLASS_ATTR_DOUBLE_VARSIZE(c, "vary", 0, AttributeRecord, vary, varyCount, 4);
    CLASS_ATTR_LONG(c, "hidden", ATTR_SET_OPAQUE_USER | ATTR_GET_OPAQUE_USER, AttributeRecord, hidden);
    CLASS_ATTR_LONG(c, "custom", 0, AttributeRecord, custom);
    CLASS_ATTR_ACCESSORS(c, "custom", customGet, customSet);
    CLASS_ATTR_LABEL(c, "l", 0, "A Long Label");
    CLASS_ATTR_STYLE(c, "l", 0, "onoff");
    CLASS_ATTR_ORDER(c, "l", 0, "100");
    CLASS_ATTR_DEFAULT(c, "f64", 0, "1");
    // The default stays one symbol despite the space, which is why it reads back in quotes.
    CLASS_ATTR_DEFAULT(c, "s", 0, "two words");
    class_register(CLASS_BOX, c);
    recordClass = c;
  }
  // The caller owns the result and must free it. A failed creation is recorded with its error
  // text, but the test goes on with null.
  t_object* make(const char* box = "") {
    std::string error;
    t_object* x = maxsdk::host::newObject(recordClass, atoms(box), error);
    EXPECT_NE(x, nullptr) << error;
    return x;
  }
  // Reads an attribute as text. A failed read yields "<error>", so it shows up as a mismatch in
  // the caller's comparison; the atoms are freed once the text is built.
  std::string get(t_object* x, const char* name) {
    long ac = 0;
    t_atom* av = nullptr;
    if (object_attr_getvalueof(x, gensym(name), &ac, &av) != MAX_ERR_NONE) return "<error>";
    std::string text = maxsdk::host::formatAtoms(ac, av);
    sysmem_freeptr(av);
    return text;
  }
  // Collects posted errors and outlet output; take hands over what has gathered since the last
  // take, so each comparison covers only the steps between.
  maxsdk::test::Lines lines;
};

// A clip filter works on the value, whatever the atom's type: a whole number given to an
// attribute with fractions keeps the bound it is clipped to; one of whole numbers is truncated.
TEST_F(Attributes, ClipFiltersKeepTheBoundsOfAttributesWithFractions) {
  t_object* x = make();
  auto* r = reinterpret_cast<AttributeRecord*>(x);
  const struct {
    const char* message;
    double share;
    t_atom_long clippedLong;
  } cases[] = {
      {"share 1", 0.9, 0}, {"share 0", 0.1, 0}, {"share 1.", 0.9, 0}, {"share -7", 0.1, 0},
      {"clippedlong 7", 0.1, 2}, {"clippedlong -7", 0.1, -2}, {"clippedlong 1.9", 0.1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    maxsdk::host::sendAtoms(x, 0, atoms(c.message));
    // The first letter tells which member the message sets, and only that one is compared.
    if (c.message[0] == 's') EXPECT_EQ(r->share, c.share);
    else EXPECT_EQ(r->clippedLong, c.clippedLong);
  }
  // The same filter has to act on creation arguments, not just on messages.
  t_object* made = make("@share 1");
  EXPECT_EQ(reinterpret_cast<AttributeRecord*>(made)->share, 0.9);
  EXPECT_EQ(lines.take(), "");
  object_free(made);
  object_free(x);
}

TEST_F(Attributes, MessagesSetAndGetEveryType) {
  t_object* x = make();
  // Values are converted to fit their member: 300 is limited to 255 in an unsigned char, and 2.9
  // loses its fraction in a long.
  for (const char* m : {"c 300", "l 2.9", "f32 0.1", "f64 5", "s hello", "a \"x y\"", "fixed 1 2", "vary 1 2 3",
                        "custom 4"}) {
    maxsdk::host::sendAtoms(x, 0, atoms(m));
  }
  EXPECT_EQ(lines.take(), "");
  auto* r = reinterpret_cast<AttributeRecord*>(x);
  EXPECT_EQ(r->c, 255);
  EXPECT_EQ(r->l, 2);
  EXPECT_EQ(r->f32, 0.1f);
  EXPECT_EQ(r->f64, 1.0); // clipped
  EXPECT_EQ(r->varyCount, 3);
  EXPECT_EQ(r->custom, 5);
  EXPECT_EQ(get(x, "s"), "hello");
  EXPECT_EQ(get(x, "a"), "\"x y\"");
  // Two values for an array of three leave the last element at the zero it had from allocation.
  EXPECT_EQ(get(x, "fixed"), "1 2 0");
  EXPECT_EQ(get(x, "vary"), "1. 2. 3.");
  EXPECT_EQ(get(x, "custom"), "50");
  // Eight messages give eight lines in the same order. The float prints as 0.10000000149011612
  // because 0.1f is widened to double before it is formatted.
  for (const char* m : {"getf32", "getvary", "getcustom", "gethidden", "hidden 1", "l x", "s 1", "l"}) {
    maxsdk::host::sendAtoms(x, 0, atoms(m));
  }
  EXPECT_EQ(lines.take(), "outlet 0: f32 0.10000000149011612\n"
                          "outlet 0: vary 1. 2. 3.\n"
                          "outlet 0: custom 50\n"
                          "error rt.record: attribute \"hidden\" cannot be read\n"
                          "error rt.record: attribute \"hidden\" is read-only\n"
                          "error rt.record: attribute \"l\" takes numbers\n"
                          "error rt.record: attribute \"s\" takes symbols\n"
                          "error rt.record: attribute \"l\" needs a value\n");
  EXPECT_EQ(object_attr_setlong(x, gensym("hidden"), 7), MAX_ERR_NONE); // code may set it
  EXPECT_EQ(object_attr_getlong(x, gensym("hidden")), 7);
  object_free(x);
}

TEST_F(Attributes, CreationArgumentsAndDictionary) {
  // The leading 9 is an ordinary argument and sets no attribute; the unknown @nope posts an error
  // without stopping the creation.
  t_object* x = make("9 @l 3 @vary 0.5 0.25 @nope 1");
  EXPECT_EQ(get(x, "l"), "3");
  EXPECT_EQ(get(x, "vary"), "0.5 0.25");
  EXPECT_EQ(get(x, "f64"), "0."); // defaults reach only the creation dictionary
  EXPECT_EQ(lines.take(), "error rt.record: no attribute \"nope\"\n");
  object_free(x);
  recordClass->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  x = make("@l 4 @nope 2");
  // The class is shared by all tests, so the flag is set for this one creation only.
  recordClass->c_flags &= ~CLASS_FLAG_NEWDICTIONARY;
  EXPECT_EQ(get(x, "l"), "4");
  EXPECT_EQ(get(x, "f64"), "1.");
  EXPECT_EQ(get(x, "s"), "\"two words\"");
  EXPECT_EQ(lines.take(), "error rt.record: no attribute \"nope\"\n");
  short ac = 4;
  t_atom av[4];
  atom_setlong(av, 1);
  atom_setsym(av + 1, gensym("@a"));
  atom_setlong(av + 2, 2);
  atom_setsym(av + 3, gensym("@b"));
  // The offset counts the plain arguments before the first @ symbol: here just the 1.
  EXPECT_EQ(attr_args_offset(ac, av), 1);
  object_free(x);
}

TEST_F(Attributes, AttributeAttributesNamesAndFlags) {
  t_object* x = make();
  long ac = 0;
  t_atom* av = nullptr;
  ASSERT_EQ(object_attr_attr_getvalueof(x, gensym("l"), gensym("label"), &ac, &av), MAX_ERR_NONE);
  EXPECT_EQ(maxsdk::host::formatAtoms(ac, av), "\"A Long Label\"");
  sysmem_freeptr(av);
  // Cleared so that the next call can't take the freed atoms for a buffer supplied by the caller.
  av = nullptr;
  ASSERT_EQ(class_attr_attr_getvalueof(recordClass, gensym("l"), gensym("order"), &ac, &av), MAX_ERR_NONE);
  EXPECT_EQ(maxsdk::host::formatAtoms(ac, av), "100");
  sysmem_freeptr(av);
  t_object* attr = class_attr_get(recordClass, gensym("f64"));
  EXPECT_EQ(object_method(attr, gensym("gettype")), gensym("float64"));
  // An instance without an attribute of its own hands out the very object held by the class.
  EXPECT_EQ(object_attr_get(x, gensym("f64")), attr);

  long n = 0;
  t_symbol** names = nullptr;
  ASSERT_EQ(object_attr_getnames(x, &n, &names), MAX_ERR_NONE);
  // Sorting frees the comparison from the order of registration.
  symbolarray_sort(n, names);
  std::string all;
  for (long i = 0; i < n; ++i) all += std::string(names[i]->s_name) + " ";
  EXPECT_EQ(all, "a c clippedlong custom f32 f64 fixed hidden l s share vary ");
  sysmem_freeptr(names);

  EXPECT_EQ(object_attr_getdisabled(x, gensym("l")), 0);
  object_attr_setdisabled(x, gensym("l"), 1);
  EXPECT_EQ(object_attr_getdisabled(x, gensym("l")), 1);

  struct Small {
    t_object ob;
    int i;
  };
  t_class* small = class_new("rt.smallrecord", nullptr, nullptr, sizeof(Small), nullptr, 0);
  // Small takes 24 bytes with padding, while a float64 at offset 64 would end at byte 72.
  EXPECT_EQ(class_addattr(small, attr_offset_new("far", gensym("float64"), 0, nullptr, nullptr, 64)),
            MAX_ERR_GENERIC);
  // The refused duplicate leaves the shared class as it was.
  EXPECT_EQ(class_addattr(recordClass, attr_offset_new("l", gensym("long"), 0, nullptr, nullptr, 16)),
            MAX_ERR_DUPLICATE);
  EXPECT_EQ(attr_offset_new("t", gensym("nosuchtype"), 0, nullptr, nullptr, 16), nullptr);
  EXPECT_EQ(lines.take(),
            "error : class_addattr: attribute \"far\" lies outside the 24-byte record of \"rt.smallrecord\"\n"
            "error : class_addattr: class \"rt.record\" already has attribute \"l\"\n"
            "error : attr_offset_new: attribute \"t\": unknown type \"nosuchtype\"\n");
  object_free(x);
}

TEST_F(Attributes, AttributeAttributesOfOneInstance) {
  t_object* x = make();
  t_object* other = make();
  auto style = [](t_object* o) {
    long ac = 0;
    t_atom* av = nullptr;
    t_max_err err = object_attr_attr_getvalueof(o, gensym("l"), gensym("style"), &ac, &av);
    std::string text = err == MAX_ERR_NONE ? maxsdk::host::formatAtoms(ac, av) : "none";
    sysmem_freeptr(av);
    return text;
  };
  EXPECT_EQ(style(x), "onoff"); // the class's
  ASSERT_EQ(object_attr_attr_setsym(x, gensym("l"), gensym("style"), gensym("enum")), MAX_ERR_NONE);
  EXPECT_EQ(style(x), "enum");
  // A second set replaces the instance's first value instead of adding another beside it.
  ASSERT_EQ(object_attr_attr_setsym(x, gensym("l"), gensym("style"), gensym("text")), MAX_ERR_NONE);
  EXPECT_EQ(style(x), "text");
  EXPECT_EQ(style(other), "onoff") << "the class and other instances keep theirs";
  t_atom label;
  atom_setsym(&label, gensym("Mine"));
  ASSERT_EQ(object_attr_attr_setvalueof(other, gensym("l"), gensym("label"), 1, &label), MAX_ERR_NONE);
  long ac = 0;
  t_atom* av = nullptr;
  ASSERT_EQ(object_attr_attr_getvalueof(x, gensym("l"), gensym("label"), &ac, &av), MAX_ERR_NONE);
  EXPECT_EQ(maxsdk::host::formatAtoms(ac, av), "\"A Long Label\"");
  sysmem_freeptr(av);
  // Drops whatever was posted so far, leaving only the two errors below to compare.
  lines.take();
  EXPECT_EQ(object_attr_attr_setsym(x, gensym("nope"), gensym("style"), gensym("text")), MAX_ERR_GENERIC);
  // A count of 2 with a null list must be refused before any atom is read.
  EXPECT_EQ(object_attr_attr_setvalueof(x, gensym("l"), gensym("style"), 2, nullptr), MAX_ERR_GENERIC);
  EXPECT_EQ(lines.take(),
            "error rt.record: object_attr_attr_setvalueof: no attribute \"nope\"\n"
            "error rt.record: object_attr_attr_setvalueof: bad atoms\n");
  object_free(x);
  object_free(other);
}

} // namespace
