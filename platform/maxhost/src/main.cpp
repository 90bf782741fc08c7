// maxhost: a headless host that loads one Max external and runs it from a script.
#include "Interrupts.h"
#include "Options.h"
#include "Session.h"

#include <cstdio>

#if defined(__SANITIZE_THREAD__)
// JUCE is compiled without the sanitizers (cmake/Juce.cmake), so the synchronisation inside it is
// invisible to ThreadSanitizer: an external's JUCE timer thread stopped at exit reads as a race.
extern "C" const char* __tsan_default_suppressions() { return "race:juce::Timer::TimerThread\n"; }
#endif

int main(int argc, char** argv) {
  maxhost::Options options;
  if (auto error = maxhost::parseOptions(argc, argv, options)) {
    std::fprintf(stderr, "maxhost: %s\n", error->c_str());
    return maxhost::kExitUsage;
  }
  if (options.help) {
    std::fputs(maxhost::helpText().c_str(), stdout);
    return maxhost::kExitOk;
  }
  for (const std::string& warning : options.warnings) std::fprintf(stderr, "maxhost: warning: %s\n", warning.c_str());
  maxhost::installInterruptHandlers();
  maxhost::Session session(std::move(options));
  return session.run();
}
