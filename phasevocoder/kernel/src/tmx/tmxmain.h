#pragma once
// Kernel start-up: an argument vector becomes a running network of module chains, one per
// channel, cut into thread parts. Library mode returns the instance (the handle) with every part
// beyond the first running; autonomous mode runs the network to its end and ends the run through
// the exit callback.

#include <string>

class Globals;

namespace tmx_2_99_122 {
// Library mode: the instance, or null when the parse only showed help or the version; failures
// leave as TMXError. Autonomous mode: null after the run (the exit callback normally ends the
// process first); failures are printed and end the run with their code.
Globals* TMXmain(int argc, const char* const* argv, bool autonomousMode, void* unused = nullptr, int n = 0,
                 const char* text = nullptr);
// Stops a returned instance: stop request, every part torn down and joined, chains and instance
// released.
void shutdownInstance(Globals* instance);
}  // namespace tmx_2_99_122

namespace tmx_internal {
// Deletes every registered chain and the chain under construction; the list keeps its length.
void cleanup_patches(Globals* g);
const char* version_tmx();
}  // namespace tmx_internal
