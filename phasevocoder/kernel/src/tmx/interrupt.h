#pragma once
// The interrupt counter: raised by the kernel's interrupt handler (tmx_abort), polled by the
// head thread parts at every pass.

#include <atomic>

namespace tmx_internal {
extern std::atomic<int> control_c_count;
}  // namespace tmx_internal

namespace tmx_2_99_122 {
// Signal handler for SIGINT: the first interrupt asks the running parts to stop; the second
// ends the process at once (_exit, no exit handlers).
void tmx_abort(int signal);
}  // namespace tmx_2_99_122
