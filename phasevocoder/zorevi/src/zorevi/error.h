#pragma once
// The one exception type of the container library.

#include <exception>
#include <string>

namespace zorevi {

class error : public std::exception {
public:
    // From a message text; the full text reads "zorevi error: " followed by the message.
    template <class Message>
    explicit error(const Message& message) : mMessage(message), mText("zorevi error: " + mMessage) {}

    // From a message, the source line and the source file that raised it.
    template <class Message>
    error(const Message& message, int line, const char* file)
        : mMessage(message),
          mText("zorevi error: " + mMessage + " (" + std::string(file ? file : "?") + ":" +
                std::to_string(line) + ")") {}

    // The message alone.
    const char* what() const noexcept override { return mMessage.c_str(); }
    // The prefixed text (with the place when one was given).
    const std::string& text() const noexcept { return mText; }

private:
    std::string mMessage;
    std::string mText;
};

// Throws a zorevi::error naming the calling line.
[[noreturn]] void throw_error(const char* message, int line, const char* file);

}  // namespace zorevi

#define ZOREVI_THROW(message) ::zorevi::throw_error((message), __LINE__, __FILE__)
