// Stand-ins for the factories and values of modules that later parts of the kernel define; their
// definitions replace these (weak) ones when linked.

#include "modules/later_modules.h"

#include <string>

#include "tmx/exceptions.h"

namespace {
[[noreturn]] void absentModule(const char* name) {
    throw tmx_2_99_122::InternalError(std::string(name) + ": this module is not part of this build\n", -1);
}
}  // namespace

