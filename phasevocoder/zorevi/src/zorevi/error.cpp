/*
 * Builds and throws the exception, reading a null message as empty.
 */
#include "zorevi/error.h"

namespace zorevi {

void throw_error(const char* message, int line, const char* file) {
    throw error(std::string(message ? message : ""), line, file);
}

}  // namespace zorevi
