#pragma once
// The kernel's exception family. Every failure inside the kernel is one of these; catchers read
// only the base class: what(), getType() and getCode(). The subclasses build their text with a
// fixed prefix and set the kind.

#include <exception>
#include <string>

namespace tmx_2_99_122 {

enum ExceptionE : int {
    eOutBufUnderflow = 16,
    eKernelExit = 17,
    eParameterError = 19,
    eParameterFileError = 20,
    eOutOfMemory = 21,
    eLogicError = 32,
    eInternalError = 33,
    eTMXError = 48,
};

class TMXError : public std::exception {
public:
    TMXError();
    TMXError(const char* where, const char* text, ExceptionE type, int code);
    TMXError(const std::string& text, ExceptionE type, int code);
    TMXError(const TMXError& other);
    TMXError& operator=(const TMXError&) = delete;
    ~TMXError() override;

    const char* what() const noexcept override { return msg; }
    ExceptionE getType() const { return type; }
    int getCode() const { return code; }
    // A deep copy of the base class, whatever the dynamic class; the caller deletes it.
    TMXError* clone() const;

protected:
    // msg = a followed directly by b; the default text when both are empty or null.
    void createMsg(const char* a, const char* b);

private:
    ExceptionE type = eTMXError;
    char* msg = nullptr;
    int code = -1;
};

class LogicError : public TMXError {
public:
    LogicError(const std::string& text, ExceptionE type, int code) : TMXError(text, type, code) {}
    ~LogicError() override = default;
};

class RunTimeError : public TMXError {
public:
    RunTimeError(const std::string& text, ExceptionE type, int code) : TMXError(text, type, code) {}
    RunTimeError(const char* a, const char* b, ExceptionE type, int code) : TMXError(a, b, type, code) {}
    ~RunTimeError() override = default;
};

class InternalError : public LogicError {
public:
    InternalError(const std::string& a, const std::string& b, int code);
    InternalError(const std::string& a, int code);
    ~InternalError() override = default;
};

class KernelExit : public RunTimeError {
public:
    KernelExit(int code, const std::string& text) : RunTimeError(text, eKernelExit, code) {}
    ~KernelExit() override = default;
};

class ParameterError : public RunTimeError {
public:
    ParameterError(const std::string& a, const std::string& b, int code);
    ParameterError(const std::string& a, int code);
    ~ParameterError() override = default;
};

class ParameterFileError : public RunTimeError {
public:
    ParameterFileError(const std::string& a, const std::string& b, int code);
    ParameterFileError(const std::string& a, int code);
    ~ParameterFileError() override = default;
};

class OutOfMemory : public RunTimeError {
public:
    explicit OutOfMemory(const char* where) : RunTimeError(where, nullptr, eOutOfMemory, -1) {}
    OutOfMemory(const char* a, const char* b) : RunTimeError(a, b, eOutOfMemory, -1) {}
    ~OutOfMemory() override = default;
};

// Never raised by the kernel (reading past the output is not an error); kept for callers.
class OutBufUnderflow : public RunTimeError {
public:
    OutBufUnderflow(const std::string& a, const std::string& b, int code);
    OutBufUnderflow(const std::string& a, int code);
    ~OutBufUnderflow() override = default;
};

}  // namespace tmx_2_99_122
