// The usage text.

#include <cstring>

#include "leccmd/leccmd_internal.h"
#include "tmx/messages.h"

namespace leccmd_internal {

void usage(const char* command, const char* /*option*/) {
    const char* name = command ? command : "tramel";
    if (const char* slash = std::strrchr(name, '/')) name = slash + 1;
    ComplexMessage("usage: %s [options] [output]\n", name);
}

}  // namespace leccmd_internal
