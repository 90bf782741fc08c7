// Command line of maxhost.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace maxhost {

struct ScriptSource {
  bool isFile = false;
  std::string text; // the line itself, or the file's path
};

// The sample rates the host runs at (Hz), from --sr or the --in file; anything else is refused.
constexpr double kLowestSampleRate = 1.0;
constexpr double kHighestSampleRate = 768000.0;

struct Options {
  double sampleRate = 0;        // 0: the input file's rate, else 44100
  long blockSize = 64;
  long performFrames = 0;       // frames handed to perform per block; 0: blockSize
  std::string inFile;
  std::string outFile;
  std::vector<ScriptSource> script; // in command-line order
  std::vector<std::string> searchPaths;
  std::string externalsDir;     // empty: next to the executable
  short maxVersion = 0x812;
  bool threaded = false;
  std::vector<long> cords;      // channels of the cord into each signal inlet
  bool cordsGiven = false;
  bool help = false;
  std::vector<std::string> warnings; // for standard error, each after "maxhost: warning: "
  std::string external;
  std::vector<std::string> boxArguments;
};

// Parses argv; returns an error text or nothing.
std::optional<std::string> parseOptions(int argc, const char* const* argv, Options& options);
std::string helpText();

} // namespace maxhost
