// maxhost: a headless host that loads one Max external and runs it from a script.
#include "Options.h"
#include "Session.h"

#include <cstdio>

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
  maxhost::Session session(std::move(options));
  return session.run();
}
