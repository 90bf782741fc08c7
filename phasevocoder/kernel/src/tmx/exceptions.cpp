#include "tmx/exceptions.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace tmx_2_99_122 {

namespace {
constexpr const char* kDefaultText = "TMXError  exception without error message\n";

char* duplicate(const char* text) {
    char* copy = strdup(text);
    if (!copy) throw std::bad_alloc();
    return copy;
}
}  // namespace

TMXError::TMXError() : msg(duplicate(kDefaultText)) {}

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
        text = static_cast<char*>(std::malloc(la + lb + 1));
        if (!text) throw std::bad_alloc();
        if (la) std::memcpy(text, a, la);
        if (lb) std::memcpy(text + la, b, lb);
        text[la + lb] = '\0';
    }
    std::free(msg);
    msg = text;
}

InternalError::InternalError(const std::string& a, const std::string& b, int code)
    : LogicError("Tramel::InternalError::" + a + b, eInternalError, code) {}
InternalError::InternalError(const std::string& a, int code)
    : LogicError("Tramel::InternalError::" + a, eInternalError, code) {}

ParameterError::ParameterError(const std::string& a, const std::string& b, int code)
    : RunTimeError("Tramel::Parameter Error::" + a + b, eParameterError, code) {}
ParameterError::ParameterError(const std::string& a, int code)
    : RunTimeError("Tramel::Parameter Error::" + a, eParameterError, code) {}

ParameterFileError::ParameterFileError(const std::string& a, const std::string& b, int code)
    : RunTimeError("Tramel::ParameterFileError" + a + b, eParameterFileError, code) {}
ParameterFileError::ParameterFileError(const std::string& a, int code)
    : RunTimeError("Tramel::ParameterFileError" + a, eParameterFileError, code) {}

OutBufUnderflow::OutBufUnderflow(const std::string& a, const std::string& b, int)
    : RunTimeError("Tramel::Output buffer underflow::" + a + b, eOutBufUnderflow, -1) {}
OutBufUnderflow::OutBufUnderflow(const std::string& a, int)
    : RunTimeError("Tramel::Output buffer underflow::" + a, eOutBufUnderflow, -1) {}

}  // namespace tmx_2_99_122
