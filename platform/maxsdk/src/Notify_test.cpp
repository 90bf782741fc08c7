// Notifications between attached objects, the parameter system's records and the creation
// dictionary bound to "#D".
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Follows an attribute change from the sender to those who listen. One class with a "level"
// attribute and a logging "notify" method serves the whole suite, and its object attaches to
// itself so that it hears its own changes. Globals bring back what the constructor and the notify
// method saw, and the log is cleared before each test. The host's hook hears changes even with
// nobody attached, while the method hears them only between attaching and detaching.
struct NotifyRecord {
  t_object ob;
  t_atom_long level;
};

t_class* notifyClass;
std::vector<std::string> heard;
t_object* boundAtCreation = nullptr;

void* notifyNew(t_symbol*, long, t_atom*) {
  // Has to be read inside the constructor, because newObject restores the binding before it
  // returns.
  boundAtCreation = gensym("#D")->s_thing;
  return object_alloc(notifyClass);
}

t_max_err notifyMethod(NotifyRecord*, t_symbol* senderName, t_symbol* msg, void*, void* data) {
  std::string line = std::string(senderName->s_name) + " " + msg->s_name;
  // Only an attribute change brings the attribute in data; "modified" is sent with null here, so
  // there is no name to ask for.
  if (msg == gensym("attr_modified") && data != nullptr)
    line += std::string(" ") + static_cast<t_symbol*>(object_method(data, gensym("getname")))->s_name;
  heard.push_back(line);
  return MAX_ERR_NONE;
}

class Notify : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    maxsdk::host::configure({});
    notifyClass = class_new("rt.notify", (method)notifyNew, nullptr, sizeof(NotifyRecord), nullptr, A_GIMME, 0);
    class_addmethod(notifyClass, (method)notifyMethod, "notify", A_CANT, 0);
    // The value lives in a field of NotifyRecord, which is why class_new is given the size of that
    // record and not of t_object.
    CLASS_ATTR_LONG(notifyClass, "level", 0, NotifyRecord, level);
    notifyClass->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  }
  void SetUp() override { heard.clear(); }
  maxsdk::test::Lines lines;
};

TEST_F(Notify, AttachedObjectsHearAttributeChanges) {
  std::string error;
  t_object* x = maxsdk::host::newObject(notifyClass, maxsdk::test::atoms("@level 2"), error);
  ASSERT_NE(x, nullptr) << error;
  EXPECT_NE(boundAtCreation, nullptr); // the creation dictionary, while the constructor ran
  EXPECT_EQ(gensym("#D")->s_thing, nullptr);

  std::vector<std::string> hooked;
  maxsdk::host::setNotifyHook([&hooked](t_object*, t_symbol* msg, void*) { hooked.push_back(msg->s_name); });
  object_attr_setlong(x, gensym("level"), 3); // nobody attached yet
  EXPECT_TRUE(heard.empty());
  ASSERT_EQ(object_attach_byptr_register(x, x, gensym("box")), MAX_ERR_NONE);
  // Registering twice succeeds but adds no second listener: each later notification appears once
  // in heard.
  ASSERT_EQ(object_attach_byptr_register(x, x, gensym("box")), MAX_ERR_NONE); // once
  object_attr_setlong(x, gensym("level"), 4);
  object_notify(x, gensym("modified"), nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"rt.notify attr_modified level", "rt.notify modified"}));
  // Two attribute changes reach the hook, the one to 3 before anything was attached and the one to
  // 4 after, while heard has only the second.
  EXPECT_EQ(hooked, (std::vector<std::string>{"attr_modified", "attr_modified", "modified"}));

  EXPECT_EQ(object_detach_byptr(x, x), MAX_ERR_NONE);
  // Nothing is left to detach the second time, and that is reported as an error.
  EXPECT_EQ(object_detach_byptr(x, x), MAX_ERR_GENERIC);
  heard.clear();
  object_attr_setlong(x, gensym("level"), 5);
  EXPECT_TRUE(heard.empty());
  // The hook refers to a local vector, so it must be gone before the test returns.
  maxsdk::host::setNotifyHook(nullptr);
  maxsdk::host::freeObject(x);
}

TEST_F(Notify, ParameterSystemRecordsTypeAndItems) {
  std::string error;
  t_object* x = maxsdk::host::newObject(notifyClass, {}, error);
  ASSERT_NE(x, nullptr) << error;
  EXPECT_EQ(maxsdk::host::parameterType(x), -1);
  object_parameter_init(x, 3);
  EXPECT_EQ(maxsdk::host::parameterType(x), 3);
  t_atom one;
  atom_setlong(&one, 1);
  EXPECT_EQ(object_parameter_setinfo(x, 38, 1, &one), MAX_ERR_NONE);
  std::vector<t_atom> const info = maxsdk::host::parameterInfo(x, 38);
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(atom_getlong(&info[0]), 1);
  EXPECT_TRUE(maxsdk::host::parameterInfo(x, 7).empty());
  EXPECT_NE(object_parameter_setinfo(x, 38, 1, nullptr), MAX_ERR_NONE);
  EXPECT_NE(object_attach_byptr_register(nullptr, x, nullptr), MAX_ERR_NONE);
  maxsdk::host::freeObject(x);
}

} // namespace
