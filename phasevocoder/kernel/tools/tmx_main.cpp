// tmx: the phase-vocoder kernel as a command. Parses the argument vector, prints help, the
// version and errors, and builds and runs the network. Sound files are neither read nor
// written: a file input or output fails with its message, and a network fed through memory
// ("-S -" or the output "-") has nothing to feed it here, so it is shut down at once.

#include <csignal>

#include "globals/globals.h"
#include "tmx/interrupt.h"
#include "tmx/tmxmain.h"

int main(int argc, char** argv) {
    std::signal(SIGINT, tmx_2_99_122::tmx_abort);
    // The run ends through the exit callback with its code: 0 after help, the error's code after
    // a failure.
    Globals* instance = tmx_2_99_122::TMXmain(argc, argv, true);
    if (instance) tmx_2_99_122::shutdownInstance(instance);
    return 0;
}
