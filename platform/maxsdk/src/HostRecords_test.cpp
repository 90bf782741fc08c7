// What the host learns of an object besides its outlets: its parameter records, its
// notifications, the box dictionary "#D" names while it is created, and dictionaries printed and
// freed with what they hold.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two small classes play the external here: one records parameters and what "#D" names while it is
// constructed, the other attaches to itself and logs the notifications it hears. Their
// constructors are plain functions, so globals carry the class pointer in and the observations
// out, and the class pointer must be set before newObject runs. Both tests also compare the posted
// lines, so an unexpected error message fails them.
t_class* recordsClass;
// Good only for comparing addresses after newObject returns, since a creation dictionary has been
// freed by then.
t_dictionary* recordsSeenUnderD;

void* recordsNew(t_symbol*, long, t_atom*) {
  t_object* x = static_cast<t_object*>(object_alloc(recordsClass));
  recordsSeenUnderD = reinterpret_cast<t_dictionary*>(gensym("#D")->s_thing);
  object_parameter_init(x, 3);
  object_parameter_setinfo(x, 38, 1);
  return x;
}

class HostRecords : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    maxsdk::host::configure({});
    // The class is put in no name space; newObject takes the class pointer directly, so no lookup
    // by name is needed.
    recordsClass = class_new("rt.records", (method)recordsNew, nullptr, sizeof(t_object), nullptr, A_GIMME, 0);
    // Without this flag creationArguments would build no dictionary, and the object made without a
    // saved one would see null under "#D".
    recordsClass->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  }
  maxsdk::test::Lines lines;
};

TEST_F(HostRecords, ParametersNotificationsAndTheBoxDictionary) {
  std::string error;
  t_dictionary* saved = dictionary_new();
  t_dictionary* state = dictionary_new();
  dictionary_appendlong(state, gensym("embed"), 1);
  t_atom three[3];
  atom_setlong(&three[0], 1);
  atom_setfloat(&three[1], 2.5);
  atom_setsym(&three[2], gensym("x y"));
  dictionary_appendatomarray(state, gensym("/a"), atomarray_new(3, three));
  // From here state is reached through saved, and freeing the tree of saved at the end frees state
  // and its atom array too.
  dictionary_appenddictionary(saved, gensym("data"), reinterpret_cast<t_object*>(state));

  t_object* x = maxsdk::host::newObject(recordsClass, {}, error, saved);
  ASSERT_NE(x, nullptr) << error;
  EXPECT_EQ(recordsSeenUnderD, saved);
  // newObject restores what "#D" named before the call, which was nothing.
  EXPECT_EQ(gensym("#D")->s_thing, nullptr);
  maxsdk::host::ParameterRecord const record = maxsdk::host::parameterRecord(x);
  EXPECT_EQ(record.type, 3);
  EXPECT_EQ(record.info, (std::vector<std::pair<long, long>>{{38, 1}}));

  std::vector<std::string> heard;
  // The lambda holds a reference to the local vector, so the hook has to be cleared before this
  // test ends; the "unheard" message then shows that clearing works.
  maxsdk::host::setNotifyHook([&heard](t_object* sender, t_symbol* message) {
    heard.push_back(std::string(object_classname(sender)->s_name) + " " + message->s_name);
  });
  object_notify(x, gensym("modified"), nullptr);
  maxsdk::host::setNotifyHook(nullptr);
  object_notify(x, gensym("unheard"), nullptr);
  EXPECT_EQ(heard, std::vector<std::string>{"rt.records modified"});

  // Both values sit in the nested dictionary, hence the "data" in front of each. The symbol with a
  // space is printed in quotes so that it still reads as one atom.
  EXPECT_EQ(maxsdk::host::dictionaryLines(saved),
            (std::vector<std::string>{"data embed 1", "data /a 1 2.5 \"x y\""}));
  object_free(x);
  // Without a saved dictionary "#D" names the creation dictionary.
  x = maxsdk::host::newObject(recordsClass, {}, error);
  ASSERT_NE(x, nullptr) << error;
  EXPECT_NE(recordsSeenUnderD, nullptr);
  EXPECT_NE(recordsSeenUnderD, saved);
  object_free(x);
  // The nested dictionary and the atom array go with it (the sanitizer sees any leak).
  maxsdk::host::freeDictionaryTree(saved);
  EXPECT_EQ(lines.take(), "");
}

t_class* enableClass;
std::vector<std::string> enableHeard;

void* enableNew(t_symbol*, long, t_atom*) {
  t_object* x = static_cast<t_object*>(object_alloc(enableClass));
  // Attached to itself, the object is both sender and listener, so its own "notify" method hears
  // its attribute changes.
  object_attach_byptr_register(x, x, gensym("box"));
  return x;
}

// data is the attribute that changed and answers "getname". Reading the value back here shows that
// the new value is already stored when the notification goes out.
t_max_err enableNotify(t_object* x, t_symbol*, t_symbol* message, void*, void* data) {
  auto* name = static_cast<t_symbol*>(object_method(data, gensym("getname")));
  enableHeard.push_back(std::string(message->s_name) + " " + name->s_name + " " +
                        std::to_string(object_attr_getlong(x, name)));
  return MAX_ERR_NONE;
}

// class_parameter_init gives the class "parameter_enable" (0 or 1, held by the runtime), and
// setting it tells the objects attached to the instance.
TEST_F(HostRecords, ParameterEnableAttributeNotifiesAttachedObjects) {
  enableClass = class_new("rt.enable", (method)enableNew, nullptr, sizeof(t_object), nullptr, A_GIMME, 0);
  class_addmethod(enableClass, (method)enableNotify, "notify", A_CANT, 0);
  ASSERT_EQ(class_parameter_init(enableClass), MAX_ERR_NONE);
  ASSERT_EQ(class_parameter_init(enableClass), MAX_ERR_NONE);  // a second call adds nothing
  std::string error;
  t_object* x = maxsdk::host::newObject(enableClass, {}, error);
  ASSERT_NE(x, nullptr) << error;
  long n = 0;
  t_symbol** names = nullptr;
  ASSERT_EQ(object_attr_getnames(x, &n, &names), MAX_ERR_NONE);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(names[0], gensym("parameter_enable"));
  // The name array belongs to the caller; the symbols in it do not.
  sysmem_freeptr(names);
  EXPECT_EQ(object_attr_getlong(x, gensym("parameter_enable")), 0);

  EXPECT_EQ(object_attr_setlong(x, gensym("parameter_enable"), 1), MAX_ERR_NONE);
  EXPECT_EQ(object_attr_setfloat(x, gensym("parameter_enable"), 0.0), MAX_ERR_NONE);
  // Nonzero values are stored as 1, which is why the last line heard ends in 1 and not 5.
  EXPECT_EQ(object_attr_setlong(x, gensym("parameter_enable"), 5), MAX_ERR_NONE);
  // A symbol is refused before anything is stored: it adds no notification, only the error line
  // checked below.
  EXPECT_NE(object_attr_setsym(x, gensym("parameter_enable"), gensym("on")), MAX_ERR_NONE);
  EXPECT_EQ(enableHeard, (std::vector<std::string>{"attr_modified parameter_enable 1",
                                                  "attr_modified parameter_enable 0",
                                                  "attr_modified parameter_enable 1"}));
  EXPECT_EQ(lines.take(), "error rt.enable: attribute \"parameter_enable\" takes a number\n");
  object_free(x);
  EXPECT_EQ(class_parameter_init(nullptr), MAX_ERR_INVALID_PTR);
}

} // namespace
