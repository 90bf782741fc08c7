/*
 * Pins down the text, kind and code that each exception constructor produces, and how the objects
 * behave when copied and caught. A table of factories feeds one loop, which checks the created
 * object, clones it, destroys the original and checks the clone again. The second test covers
 * catching by the two base classes and copying a subclass object into a plain TMXError.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "tmx/exceptions.h"

using namespace tmx_2_99_122;

namespace {
// The constant in exceptions.cpp is local to that file, so its text is repeated here.
const char* kDefault = "TMXError  exception without error message\n";

struct ExceptionCase {
    const char* name;
    // Returns a new object through the base pointer, which lets one loop handle all classes; the
    // loop takes ownership.
    std::function<TMXError*()> make;
    // Kept as a plain number, so renumbering the enumeration makes the test fail.
    int type;
    int code;
    std::string text;
};
}  // namespace

TEST(KernelExceptions, KindsPrefixesCodesAndDefaultTexts) {
    // Empty or null texts fall back to the default text but keep the given kind and code, as "two
    // empties" shows with 32 and 3. Both underflow cases pass 5 and expect -1.
    const ExceptionCase cases[] = {
        {"default", [] { return new TMXError(); }, 48, -1, kDefault},
        {"two nulls", [] { return new TMXError(nullptr, nullptr, eTMXError, -1); }, 48, -1, kDefault},
        {"two empties", [] { return new TMXError("", "", eLogicError, 3); }, 32, 3, kDefault},
        {"null first", [] { return new TMXError(nullptr, "second", eTMXError, -1); }, 48, -1, "second"},
        {"null second", [] { return new TMXError("first", nullptr, eTMXError, -1); }, 48, -1, "first"},
        {"place and text", [] { return new TMXError("readPos(TMXIOBuffer* iob)", "called", eTMXError, -1); }, 48, -1,
         "readPos(TMXIOBuffer* iob): called"},
        {"string", [] { return new TMXError(std::string("text"), eLogicError, 7); }, 32, 7, "text"},
        {"logic", [] { return new LogicError("envelope", eLogicError, -1); }, 32, -1, "envelope"},
        {"runtime two", [] { return new RunTimeError("a", "b", eTMXError, -2); }, 48, -2, "a: b"},
        {"internal two", [] { return new InternalError("place::", "what", -1); }, 33, -1,
         "Tramel::InternalError::place::what"},
        {"internal one", [] { return new InternalError("what", 4); }, 33, 4, "Tramel::InternalError::what"},
        {"kernel exit", [] { return new tmx_2_99_122::KernelExit(-42, "fatal\n"); }, 17, -42, "fatal\n"},
        {"parameter two", [] { return new ParameterError("leccmd::\n", "bad", -1); }, 19, -1,
         "Tramel::Parameter Error::leccmd::\nbad"},
        {"parameter one", [] { return new ParameterError("bad", -1); }, 19, -1, "Tramel::Parameter Error::bad"},
        {"parameter file two", [] { return new ParameterFileError("x", "y", -1); }, 20, -1,
         "Tramel::ParameterFileError: x: y"},
        {"parameter file one", [] { return new ParameterFileError("x", -1); }, 20, -1,
         "Tramel::ParameterFileError: x"},
        {"out of memory", [] { return new OutOfMemory("where"); }, 21, -1, "where"},
        {"out of memory two", [] { return new OutOfMemory("a", "b"); }, 21, -1, "a: b"},
        {"underflow two", [] { return new OutBufUnderflow("a", "b", 5); }, 16, -1,
         "Tramel::Output buffer underflow::a: b"},
        {"underflow one", [] { return new OutBufUnderflow("a", 5); }, 16, -1, "Tramel::Output buffer underflow::a"},
    };
    for (const ExceptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Deletion goes through the base pointer, which relies on the virtual destructor.
        std::unique_ptr<TMXError> e(c.make());
        EXPECT_EQ(e->getType(), c.type);
        EXPECT_EQ(e->getCode(), c.code);
        EXPECT_EQ(std::string(e->what()), c.text);

        // A clone is a plain TMXError with its own copy of the text.
        std::unique_ptr<TMXError> copy(e->clone());
        // The original is destroyed before the clone is read; a text shared between them would be
        // gone by now.
        e.reset();
        // TMXError is polymorphic, so typeid gives the dynamic class of the clone.
        EXPECT_EQ(typeid(*copy), typeid(TMXError));
        EXPECT_EQ(copy->getType(), c.type);
        EXPECT_EQ(copy->getCode(), c.code);
        EXPECT_EQ(std::string(copy->what()), c.text);
    }
    // Guards the exact text, including the double blank after "TMXError" and the line end.
    EXPECT_EQ(std::string(kDefault).size(), 42u);
}

TEST(KernelExceptions, CaughtThroughTheBaseAndTheStandardException) {
    try {
        throw ParameterError("checkpar::\n", "x", -1);
    } catch (const TMXError& e) {
        EXPECT_EQ(e.getType(), eParameterError);
    }
    try {
        throw tmx_2_99_122::KernelExit(0, "end");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "end");
    }
    const tmx_2_99_122::KernelExit original(-42, "copy me");
    const TMXError copy(original);
    // what() returns the stored pointer, so different addresses prove that the copy has its own
    // buffer.
    EXPECT_NE(copy.what(), original.what());
    EXPECT_STREQ(copy.what(), "copy me");
}
