// One run of maxhost: load the external, create the object, run the script, render, clean up.
#pragma once

#include "AudioFiles.h"
#include "Options.h"
#include "BoxViews.h"
#include "Renderer.h"

#include <memory>
#include <string>
#include <vector>

namespace maxhost {

enum ExitStatus { kExitOk = 0, kExitCannotCreate = 1, kExitUsage = 2 };

class Session {
public:
  explicit Session(Options options);
  ~Session();
  // Runs everything; returns the exit status. Reasons for failures go to standard error.
  int run();

  // Runs one script line; false (with `error`) on a bad host command.
  bool execute(const std::string& line, std::string& error);
  t_object* object() const { return object_; }
  Renderer& renderer() { return *renderer_; }
  // Creates the object; false with the reason on standard error.
  bool setUp(int& status);
  // Runs the rest of the input when the script ran no blocks, says what was not rendered, frees
  // the object and closes the files. After a failure (`failed`) it only frees and closes.
  bool finish(std::string& error, bool failed);

private:
  // Warnings on standard error: --out given but DSP never on; input frames left unrendered.
  void reportUnrendered() const;
  // After a signal (Interrupts.h): frees the object, completes the output file, says how many
  // frames were rendered; returns the exit status.
  int stopInterrupted();
  // The script's sources in order: an -e line as it is, a file as its bytes (read before the
  // object is made; its lines are taken one at a time as they run, so that a script of millions
  // of lines costs its bytes, not a string for each line).
  struct LoadedSource {
    std::string label; // "-e #N", or the file's path
    std::string text;
    bool isFile;
  };
  bool loadScript(std::vector<LoadedSource>& sources, std::string& error);
  bool dsp(bool on, std::string& error);
  std::vector<long> defaultCords(long signalInlets, bool multichannel) const;
  std::vector<int> routes(const std::vector<long>& cords, bool multichannel) const;

  Options options_;
  std::unique_ptr<AudioReader> reader_;
  std::unique_ptr<AudioWriter> writer_;
  std::unique_ptr<Renderer> renderer_;
  // Frees the box dictionary of :save and the value of :getvalueof (and what they hold).
  void freeHostDictionaries();
  // :save, :reopen, :getvalueof, :setvalueof.
  bool executePatcherCommand(const std::string& command, const std::string& rest, std::string& error);

  t_object* object_ = nullptr;
  t_class* class_ = nullptr;
  std::vector<t_atom> boxAtoms_;
  t_dictionary* savedBox_ = nullptr;
  t_dictionary* lastValue_ = nullptr;
  // The last value :getvalueof read as a list of atoms (the older externals' flat state), when
  // it was no dictionary.
  std::vector<t_atom> lastAtoms_;
  BoxViews views_;
  bool ranBlocks_ = false;
  bool finished_ = false;
  std::int64_t framesRendered_ = 0; // kept by finish() when the renderer goes
};

// Prints "FullPacket" messages as one outlet line per OSC message; installed by Session.
bool printFullPacket(long outletIndex, t_object* owner, t_symbol* selector, long ac, const t_atom* av);

} // namespace maxhost
