#include "tmx/interrupt.h"

#include <unistd.h>

#include <csignal>

namespace tmx_internal {
std::atomic<int> control_c_count{0};
}  // namespace tmx_internal

namespace tmx_2_99_122 {
void tmx_abort(int signal) {
    if (signal != SIGINT) return;
    // Only async-signal-safe calls here: an atomic increment, write and _exit.
    if (tmx_internal::control_c_count.fetch_add(1) >= 1) {
        static const char kText[] = "\ninterrupted twice: stopping now\n";
        [[maybe_unused]] ssize_t n = write(STDERR_FILENO, kText, sizeof kText - 1);
        _exit(130);
    }
}
}  // namespace tmx_2_99_122
