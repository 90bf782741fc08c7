/*
 * Builds and owns the texts of the kernel's exceptions. TMXError holds its text as a malloc'ed C
 * string: constructing or copying makes a new one and the destructor frees it. The subclasses
 * defined here first compose prefix and arguments into one string, so createMsg receives a single
 * text and adds no separator of its own.
 */
#include "tmx/exceptions.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace tmx_2_99_122 {

namespace {
constexpr const char* kDefaultText = "TMXError  exception without error message\n";

// strdup allocates with malloc, which matches the free in the destructor. Throwing on failure
// keeps msg from being null, as what() returns it unchecked.
char* duplicate(const char* text) {
    char* copy = strdup(text);
    if (!copy) throw std::bad_alloc();
    return copy;
}

// A place followed by a text: unless one of them already brings a separator (the place ending in
// a colon, a blank or a line end, the text beginning with a blank or punctuation), ": " goes
// between them, so that "Globals::initWindows" and "window size ..." do not run together.
bool needsSeparator(const char* place, size_t placeLength, const char* text, size_t textLength) {
    // This test also protects the next line: createMsg may pass null pointers, and they come with
    // length 0.
    if (placeLength == 0 || textLength == 0) return false;
    return std::strchr(": \n\t", place[placeLength - 1]) == nullptr && std::strchr(" :\n\t,.;", text[0]) == nullptr;
}

std::string joined(const std::string& place, const std::string& text) {
    if (!needsSeparator(place.data(), place.size(), text.data(), text.size())) return place + text;
    return place + ": " + text;
}
}  // namespace

TMXError::TMXError() : msg(duplicate(kDefaultText)) {}

// msg is still null from its member initializer here, so the free in createMsg does nothing.
TMXError::TMXError(const char* where, const char* text, ExceptionE kind, int errorCode)
    : type(kind), code(errorCode) {
    createMsg(where, text);
}

TMXError::TMXError(const std::string& text, ExceptionE kind, int errorCode) : type(kind), code(errorCode) {
    createMsg(text.c_str(), nullptr);
}

TMXError::TMXError(const TMXError& other)
    : std::exception(other), type(other.type), msg(duplicate(other.msg)), code(other.code) {}

TMXError::~TMXError() {
    std::free(msg);
    msg = nullptr;
}

TMXError* TMXError::clone() const {
    return new TMXError(*this);
}

void TMXError::createMsg(const char* a, const char* b) {
    const size_t la = a ? std::strlen(a) : 0;
    const size_t lb = b ? std::strlen(b) : 0;
    char* text = nullptr;
    if (la + lb == 0) {
        text = duplicate(kDefaultText);
    } else {
        // For "a" and "b" the gap is 2, so 1 + 2 + 1 + 1 = 5 bytes hold "a: b" and its terminator.
        const size_t gap = needsSeparator(a, la, b, lb) ? 2 : 0;
        text = static_cast<char*>(std::malloc(la + gap + lb + 1));
        if (!text) throw std::bad_alloc();
        if (la) std::memcpy(text, a, la);
        if (gap) std::memcpy(text + la, ": ", gap);
        if (lb) std::memcpy(text + la + gap, b, lb);
        text[la + gap + lb] = '\0';
    }
    // The old text goes last, so a failed allocation above leaves msg valid.
    std::free(msg);
    msg = text;
}

InternalError::InternalError(const std::string& a, const std::string& b, int code)
    : LogicError("Tramel::InternalError::" + joined(a, b), eInternalError, code) {}
InternalError::InternalError(const std::string& a, int code)
    : LogicError("Tramel::InternalError::" + a, eInternalError, code) {}

ParameterError::ParameterError(const std::string& a, const std::string& b, int code)
    : RunTimeError("Tramel::Parameter Error::" + joined(a, b), eParameterError, code) {}
ParameterError::ParameterError(const std::string& a, int code)
    : RunTimeError("Tramel::Parameter Error::" + a, eParameterError, code) {}

// This prefix ends without a separator, so the outer joined supplies one: "x" and "y" give
// "Tramel::ParameterFileError: x: y".
ParameterFileError::ParameterFileError(const std::string& a, const std::string& b, int code)
    : RunTimeError(joined("Tramel::ParameterFileError", joined(a, b)), eParameterFileError, code) {}
ParameterFileError::ParameterFileError(const std::string& a, int code)
    : RunTimeError(joined("Tramel::ParameterFileError", a), eParameterFileError, code) {}

// The caller's code is ignored; the exception reports -1.
OutBufUnderflow::OutBufUnderflow(const std::string& a, const std::string& b, int)
    : RunTimeError("Tramel::Output buffer underflow::" + joined(a, b), eOutBufUnderflow, -1) {}
OutBufUnderflow::OutBufUnderflow(const std::string& a, int)
    : RunTimeError("Tramel::Output buffer underflow::" + a, eOutBufUnderflow, -1) {}

}  // namespace tmx_2_99_122
