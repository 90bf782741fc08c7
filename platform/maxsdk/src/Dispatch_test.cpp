// Message delivery: argument forms, fallbacks, inlets and failures.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using maxsdk::test::atoms;

// The ob header comes first so the host's t_object* and this struct's pointer can be cast into
// each other. Its functions write to the shared calls string, and the tests compare that text as a
// whole, so it checks both order and converted values.
struct Recorder {
  t_object ob;
  long in = 0; // proxy stuffloc
  void* dumpout;
};

std::string calls;
t_class* recorderClass;
t_class* plainClass;

void recordInt(Recorder*, t_atom_long n) { calls += "int " + std::to_string(n) + ";"; }
void recordSym(Recorder*, t_symbol* s) { calls += std::string("sym ") + s->s_name + ";"; }
// The A_DEF arguments may be missing from a message. "pair 1" arrives as 1, 0.0 and an empty
// symbol and is logged as "pair 1 0. [];". The brackets make an empty symbol visible in the log.
void recordPair(Recorder*, t_atom_long a, double b, t_symbol* c) {
  calls += "pair " + std::to_string(a) + " " + maxsdk::host::formatFloat(b) + " [" + c->s_name + "];";
}
// Logs two views of the arrival inlet: proxy_getinlet for the current message, and x->in, which
// the proxy wrote through the address given to proxy_new.
void recordNone(Recorder* x) {
  calls += "none inlet " + std::to_string(proxy_getinlet(x)) + " stuff " + std::to_string(x->in) + ";";
}
void recordIn1(Recorder*, t_atom_long n) { calls += "in1 " + std::to_string(n) + ";"; }
void recordFt3(Recorder*, double f) { calls += "ft3 " + maxsdk::host::formatFloat(f) + ";"; }
void recordAnything(Recorder*, t_symbol* s, long ac, t_atom* av) {
  calls += std::string("anything ") + s->s_name + " " + maxsdk::host::formatAtoms(ac, av) + ";";
}
// Adds its two pointer arguments as integers and returns the sum as a pointer, so a caller can
// tell that raw arguments and the raw result both pass through object_method unconverted.
void* recordCant(Recorder*, void* a, void* b) {
  return reinterpret_cast<void*>(reinterpret_cast<intptr_t>(a) + reinterpret_cast<intptr_t>(b));
}
void throwing(Recorder*) { throw std::runtime_error("boom"); }
void plainFloat(t_object*, double f) { calls += "float " + maxsdk::host::formatFloat(f) + ";"; }

// Gives the object one inlet of each kind beside its default inlet 0: int at 1, proxy at 2, float
// at 3. That makes the four inlets InletsRouteByKind counts, and the numbers choose the message
// names "in1" and "ft3".
void* recorderNew(t_symbol*, long, t_atom*) {
  auto* x = static_cast<Recorder*>(object_alloc(recorderClass));
  intin(x, 1);
  proxy_new(x, 2, &x->in);
  floatin(x, 3);
  return x;
}

// Takes plain typed arguments instead of A_GIMME, so the host has to convert the creation atoms
// before this runs. The log entry shows what it received.
void* plainNew(t_atom_long a, double b) {
  calls += "new " + std::to_string(a) + " " + maxsdk::host::formatFloat(b) + ";";
  return object_alloc(plainClass);
}

class Dispatch : public ::testing::Test {
protected:
  // Runs once for the suite, so the classes are registered a single time and shared by the tests.
  // Re-registering a name is an error, as ClassCallsRefuseBadForms shows.
  static void SetUpTestSuite() {
    maxsdk::host::configure({});
    recorderClass = class_new("rt.recorder", (method)recorderNew, nullptr, sizeof(Recorder), nullptr, A_GIMME, 0);
    class_addmethod(recorderClass, (method)recordInt, "int", A_LONG, 0);
    class_addmethod(recorderClass, (method)recordSym, "sym", A_SYM, 0);
    class_addmethod(recorderClass, (method)recordPair, "pair", A_LONG, A_DEFFLOAT, A_DEFSYM, 0);
    class_addmethod(recorderClass, (method)recordNone, "none", 0);
    class_addmethod(recorderClass, (method)recordIn1, "in1", A_LONG, 0);
    class_addmethod(recorderClass, (method)recordFt3, "ft3", A_FLOAT, 0);
    class_addmethod(recorderClass, (method)recordAnything, "anything", A_GIMME, 0);
    class_addmethod(recorderClass, (method)recordCant, "cant", A_CANT, 0);
    class_addmethod(recorderClass, (method)throwing, "throw", 0);
    class_register(CLASS_BOX, recorderClass);
    // The class has a "float" method but no "int" and no "anything", which leaves a number to the
    // fallback and an unknown selector to the error report.
    plainClass = class_new("rt.plain", (method)plainNew, nullptr, sizeof(t_object), nullptr, A_LONG, A_DEFFLOAT, 0);
    class_addmethod(plainClass, (method)plainFloat, "float", A_FLOAT, 0);
    class_register(CLASS_BOX, plainClass);
  }
  void SetUp() override { calls.clear(); }
  maxsdk::test::Lines lines;
};

TEST_F(Dispatch, ArgumentFormsConvertAtoms) {
  std::string error;
  t_object* x = maxsdk::host::newObject(recorderClass, {}, error);
  ASSERT_NE(x, nullptr) << error;
  // "2.9" reaches the int method as 2, cut off rather than rounded. "what" and "list" have no
  // method of their own, so they land in "anything" with their selector and atoms intact.
  for (const char* m : {"5", "2.9", "sym foo", "pair 1", "pair 2.7 3 z", "none", "what 1 \"a b\"", "list 1 2"}) {
    maxsdk::host::sendAtoms(x, 0, atoms(m));
  }
  EXPECT_EQ(calls, "int 5;int 2;sym foo;pair 1 0. [];pair 2 3. [z];none inlet 0 stuff 0;"
                   "anything what 1 \"a b\";anything list 1 2;");
  EXPECT_EQ(lines.take(), "");

  calls.clear();
  // A wrong or missing required argument stops the call, so "sym 1" and "pair" leave no entry in
  // calls. Surplus arguments only cause a warning: "none 1" still runs.
  maxsdk::host::sendAtoms(x, 0, atoms("sym 1"));
  maxsdk::host::sendAtoms(x, 0, atoms("pair"));
  maxsdk::host::sendAtoms(x, 0, atoms("none 1"));
  maxsdk::host::sendAtoms(x, 0, atoms("cant")); // host-only methods are not messages
  // The exception must stop at the host and become a posted line; otherwise it would leave
  // sendAtoms and end the test.
  maxsdk::host::sendAtoms(x, 0, atoms("throw"));
  EXPECT_EQ(calls, "none inlet 0 stuff 0;anything cant ;");
  EXPECT_EQ(lines.take(),
            "error rt.recorder: bad arguments for message \"sym\": argument 1 should be symbol\n"
            "error rt.recorder: bad arguments for message \"pair\": argument 1 should be int\n"
            "warn rt.recorder: extra arguments for message \"none\" ignored\n"
            "bug rt.recorder: exception in throw: boom\n");
  // Called directly, the A_CANT method does run: 3 + 4 comes back as 7. An unknown name yields
  // null and posts nothing, since the lines expected at the end of this test's log were already
  // taken.
  EXPECT_EQ(object_method(x, gensym("cant"), (void*)3, (void*)4), (void*)7);
  EXPECT_EQ(object_method(x, gensym("nosuch")), nullptr);
  object_free(x);
}

TEST_F(Dispatch, InletsRouteByKind) {
  std::string error;
  t_object* x = maxsdk::host::newObject(recorderClass, {}, error);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(maxsdk::host::inletCount(x), 4);
  EXPECT_TRUE(maxsdk::host::sendAtoms(x, 1, atoms("4.5")));
  EXPECT_TRUE(maxsdk::host::sendAtoms(x, 2, atoms("none")));
  EXPECT_TRUE(maxsdk::host::sendAtoms(x, 3, atoms("7")));
  // The return value tells whether the inlet exists, not whether the message was accepted: a
  // symbol sent to the int inlet returns true and posts an error, while inlet 4 returns false.
  EXPECT_TRUE(maxsdk::host::sendAtoms(x, 1, atoms("sym a")));
  EXPECT_FALSE(maxsdk::host::sendAtoms(x, 4, atoms("1")));
  // The last entry reads "inlet 0 stuff 2": a message to the left inlet leaves the stored proxy
  // number from the earlier message alone, while proxy_getinlet follows the current one.
  maxsdk::host::sendAtoms(x, 0, atoms("none"));
  EXPECT_EQ(calls, "in1 4;none inlet 2 stuff 2;ft3 7.;none inlet 0 stuff 2;");
  EXPECT_EQ(lines.take(), "error rt.recorder: inlet 1 takes only numbers\n");
  EXPECT_EQ(proxy_new(x, 2, nullptr), nullptr);
  EXPECT_EQ(lines.take(), "error rt.recorder: proxy_new: inlet 2 already exists\n");
  object_free(x);
}

TEST_F(Dispatch, NumbersFallBackAndUnknownSelectorsAreReported) {
  std::string error;
  t_object* x = maxsdk::host::newObject(plainClass, atoms("3 0.5"), error);
  ASSERT_NE(x, nullptr) << error;
  // With no int method, 2 goes to "float" and is logged as "float 2.".
  maxsdk::host::sendAtoms(x, 0, atoms("2"));
  EXPECT_EQ(object_method_typed(x, gensym("bang"), 0, nullptr, nullptr), MAX_ERR_GENERIC);
  EXPECT_EQ(calls, "new 3 0.5;float 2.;");
  EXPECT_EQ(lines.take(), "error rt.plain: doesn't understand \"bang\"\n");
  EXPECT_EQ(maxsdk::host::newObject(plainClass, atoms("x"), error), nullptr);
  EXPECT_EQ(lines.take(), "error : bad arguments for message \"rt.plain\": argument 1 should be int\n");
  object_free(x);
  // The pointer is dead here, yet both calls answer with MAX_ERR_INVALID_PTR, so liveness is
  // checked before the object is used.
  EXPECT_EQ(object_free(x), MAX_ERR_INVALID_PTR);
  EXPECT_EQ(object_method_typed(x, gensym("bang"), 0, nullptr, nullptr), MAX_ERR_INVALID_PTR);
  EXPECT_EQ(lines.take(), "error : object_free: not a live object\n"
                          "error : object_method_typed: not a live object\n");
}

TEST_F(Dispatch, ClassCallsRefuseBadForms) {
  EXPECT_EQ(class_new(nullptr, nullptr, nullptr, 0, nullptr, 0), nullptr);
  EXPECT_EQ(class_new("rt.bad", nullptr, nullptr, 16, nullptr, 42, 0), nullptr);
  // A size below the object header is reported and raised to sizeof(t_object) instead of failing,
  // so c is usable below.
  t_class* c = class_new("rt.small", nullptr, nullptr, 4, nullptr, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->c_size, long(sizeof(t_object)));
  EXPECT_EQ(class_addmethod(c, (method)recordNone, "anything", A_LONG, 0), MAX_ERR_GENERIC);
  EXPECT_EQ(class_register(CLASS_BOX, c), MAX_ERR_NONE);
  // Creating a second class with a taken name works; registering it is what fails, and the lookup
  // still finds the first class.
  t_class* twin = class_new("rt.small", nullptr, nullptr, 16, nullptr, 0);
  EXPECT_EQ(class_register(CLASS_BOX, twin), MAX_ERR_DUPLICATE);
  EXPECT_EQ(class_findbyname(CLASS_BOX, gensym("rt.small")), c);
  EXPECT_EQ(lines.take(),
            "error : class_new: a class needs a name\n"
            "error : class_new: bad argument form for \"rt.bad\" (type 42)\n"
            "error : class_new: size 4 of class \"rt.small\" is smaller than the object header\n"
            "error : class_addmethod: the \"anything\" method takes A_GIMME\n"
            "error : class_register: class \"rt.small\" is already registered in \"box\"\n");
}

} // namespace
