/*
 * Drives one object from a script: lines that start with a colon are host commands, the others are
 * messages to the object's first inlet. run() reads the script, has setUp() open the input, load
 * the external and create the object, then passes the lines to execute(), and ends through
 * finish() or, after a signal, stopInterrupted(). The object, the renderer, the reader and the
 * writer are shared by these steps. The renderer works with bare pointers to the other three, so
 * DSP has to stop before any of them goes away. A false return with an error text ends the script.
 */
#include "Session.h"

#include "InputFiles.h"
#include "Interrupts.h"
#include "OscText.h"

#include <fpstate.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace maxhost {

namespace {

// Text of blanks alone gives an empty string. The carriage return counts as a blank because run()
// cuts lines at the line feed only, which leaves one at the end of each line of a CRLF script.
std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Goes up two levels from the running program: /a/bin/maxhost gives /a/externals. When the link
// cannot be read, the result is a directory relative to the working directory.
std::string defaultExternalsDir() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "externals";
  return (self.parent_path().parent_path() / "externals").string();
}

// The whole text must be the number: "12x", "+5", an empty text and a number too large for long
// long are refused, and so is "-1", by the last test. `value` may have been written even when the
// result is false.
bool parseCount(const std::string& text, long long& value) {
  auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty() && value >= 0;
}

// Cuts ":inlet 2 bang" into ":inlet" and "2 bang". `s` must have no leading blank, or the word
// comes out empty, and must not be the same string as `rest`, which is assigned before the word is
// cut from `s`.
std::string firstWord(const std::string& s, std::string& rest) {
  size_t end = s.find_first_of(" \t");
  rest = end == std::string::npos ? "" : trim(s.substr(end));
  return s.substr(0, end);
}

void complain(const std::string& text) { std::fprintf(stderr, "maxhost: %s\n", text.c_str()); }

// What a write of the host's own files (--out, :snapshot) removed of the temporaries that earlier
// writes of the same file left (a killed render): said, since the user may have wanted it.
void reportRemovedTemporary(const outside::RemovedTemporary& removed) { complain(outside::RemovalLine(removed)); }

// Both name one file (the same device and inode, links followed): a link or a hard link to it
// included. False when either does not exist.
bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// A rate as the user wrote it: "22050.5".
std::string formatRate(double rate) {
  // to_chars writes the shortest text that reads back as the same double, at most 24 characters,
  // whatever the locale.
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, rate).ptr;
  return std::string(text, end);
}

// "1 channel", "2 channels".
std::string channelCount(long n) { return std::to_string(n) + (n == 1 ? " channel" : " channels"); }

// "inlet 3", "inlets 1 to 3".
std::string range(const std::string& noun, long first, long last) {
  if (first == last) return noun + " " + std::to_string(first);
  return noun + "s " + std::to_string(first) + " to " + std::to_string(last);
}

} // namespace

// The outlet hook. An OSC packet leaves an object as two integers, its length and the address of
// its bytes; it is printed as text here, within the call, and true says that it was dealt with.
// False means that the message has another form.
bool printFullPacket(long outletIndex, t_object* owner, t_symbol* selector, long ac, const t_atom* av) {
  // gensym gives one pointer per name, so the selector can be compared by address, and the lookup
  // is done once.
  static t_symbol* const fullPacket = gensym("FullPacket");
  if (selector != fullPacket || ac != 2 || av[0].a_type != A_LONG || av[1].a_type != A_LONG) {
    return false;
  }
  long length = av[0].a_w.w_long;
  auto* bytes = reinterpret_cast<const std::uint8_t*>(av[1].a_w.w_long);
  if (length <= 0) return true; // an empty packet holds no message
  std::vector<std::string> lines;
  std::string error;
  bool ok = bytes != nullptr && oscPacketToText(bytes, size_t(length), lines, error);
  if (bytes == nullptr) error = "null address";
  std::string prefix = maxsdk::host::outletPrefix(outletIndex);
  // Done before the error is looked at: lines decoded ahead of the corrupt place are still
  // printed, followed by the error line.
  for (const std::string& line : lines) maxsdk::host::emitLine(prefix + line);
  if (!ok) {
    // The class name is read only from an object that is still valid; otherwise the error line has
    // an empty name.
    std::string cls = object_isvalid(owner) ? object_classname(owner)->s_name : "";
    maxsdk::host::emitLine("error " + cls + ": outlet " + std::to_string(outletIndex) +
                           ": corrupt FullPacket: " + error);
  }
  return true;
}

Session::Session(Options options) : options_(std::move(options)) { outside::SetRemovalNotice(reportRemovedTemporary); }

// After run() the session is usually finished already. If the script could not be read, finish()
// runs here, with no object or renderer to release. The hooks go after it, since freeing the
// object may still call them, and the notify hook captures `this`, so it must not outlive the
// session.
Session::~Session() {
  std::string ignored;
  if (!finished_) finish(ignored, false);
  maxsdk::host::setOutletHook(nullptr);
  maxsdk::host::setNotifyHook(nullptr);
  freeHostDictionaries();
}

// Each pointer is cleared after its tree is freed, so a second call does not free the same tree
// again.
void Session::freeHostDictionaries() {
  maxsdk::host::freeDictionaryTree(savedBox_);
  savedBox_ = nullptr;
  maxsdk::host::freeDictionaryTree(lastValue_);
  lastValue_ = nullptr;
}

// Handles :save, :reopen, :getvalueof and :setvalueof. What is none of the first three runs as
// :setvalueof, so the caller has to pass only these four names.
bool Session::executePatcherCommand(const std::string& command, const std::string& rest, std::string& error) {
  if (!rest.empty()) {
    error = command + " takes no argument";
    return false;
  }
  if (command == ":save") {
    if (object_getmethod(object_, gensym("appendtodictionary")) == nullptr) {
      error = "the object has no appendtodictionary method";
      return false;
    }
    // Every :save starts from an empty dictionary, so no entry of an earlier one survives. The
    // session keeps the new one for a later :reopen.
    maxsdk::host::freeDictionaryTree(savedBox_);
    savedBox_ = dictionary_new();
    object_method(object_, gensym("appendtodictionary"), savedBox_);
    std::vector<std::string> lines = maxsdk::host::dictionaryLines(savedBox_);
    if (lines.empty()) maxsdk::host::emitLine("save: nothing");
    for (const std::string& entry : lines) maxsdk::host::emitLine("save: " + entry);
    return true;
  }
  if (command == ":reopen") {
    // Read before stop(), after which the renderer no longer tells whether DSP was on.
    const bool dspOn = renderer_->running();
    renderer_->stop(object_);
    // The views and the pending main-thread work may refer to the object, so both are dealt with
    // while it still exists.
    views_.clear();
    maxsdk::host::serviceMainThread();
    maxsdk::host::freeObject(object_);
    // Made from the class and the box atoms kept by setUp(), plus the saved dictionary. On failure
    // object_ is null, and the finish() that follows skips the steps that need an object.
    object_ = maxsdk::host::newObject(class_, boxAtoms_, error, savedBox_);
    if (object_ == nullptr) {
      error = ":reopen: " + error;
      return false;
    }
    // A patcher reopened in a running host starts its objects' DSP.
    if (dspOn && !dsp(true, error)) {
      error = ":reopen: " + error;
      return false;
    }
    return true;
  }
  if (command == ":getvalueof") {
    method fn = object_getmethod(object_, gensym("getvalueof"));
    if (fn == nullptr) {
      error = "the object has no getvalueof method";
      return false;
    }
    // Count and address start empty so that the object allocates the array itself; it is released
    // here with sysmem_freeptr.
    long ac = 0;
    t_atom* av = nullptr;
    using Get = t_max_err (*)(t_object*, long*, t_atom**);
    // `method` is a generic function type, so the pointer is cast to the real signature before the
    // call.
    t_max_err const result = reinterpret_cast<Get>(fn)(object_, &ac, &av);
    t_dictionary* value = nullptr;
    if (result == MAX_ERR_NONE && ac >= 1 && av != nullptr && atom_gettype(av) == A_OBJ)
      value = static_cast<t_dictionary*>(atom_getobj(av));
    // A list of atoms (the older externals' state, no dictionary): printed in one line and
    // kept for :setvalueof.
    if (value == nullptr && result == MAX_ERR_NONE && ac >= 1 && av != nullptr) {
      // Only one of lastValue_ and lastAtoms_ is filled at a time; that is how :setvalueof knows
      // which form to send. The atoms are copied before the object's array is freed.
      maxsdk::host::freeDictionaryTree(lastValue_);
      lastValue_ = nullptr;
      lastAtoms_.assign(av, av + ac);
      sysmem_freeptr(av);
      maxsdk::host::emitLine("getvalueof: " + maxsdk::host::formatAtoms(long(lastAtoms_.size()), lastAtoms_.data()));
      return true;
    }
    // Frees just the array; the dictionary its atom pointed to is held in `value` and becomes the
    // session's to free.
    if (av != nullptr) sysmem_freeptr(av);
    // A failed read is printed and the script goes on, with the value read earlier still kept. A
    // call that succeeds but gives no atoms lands here too and prints "error 0".
    if (value == nullptr) {
      maxsdk::host::emitLine("getvalueof: error " + std::to_string(long(result)));
      return true;
    }
    maxsdk::host::freeDictionaryTree(lastValue_);
    lastValue_ = value;
    lastAtoms_.clear();
    for (const std::string& entry : maxsdk::host::dictionaryLines(lastValue_))
      maxsdk::host::emitLine("getvalueof: " + entry);
    return true;
  }
  // :setvalueof
  method fn = object_getmethod(object_, gensym("setvalueof"));
  if (fn == nullptr) {
    error = "the object has no setvalueof method";
    return false;
  }
  using Set = t_max_err (*)(t_object*, long, t_atom*);
  if (lastValue_ == nullptr && !lastAtoms_.empty()) {
    // A copy, because the method takes atoms it may write to; the kept ones stay as they were read
    // and can be sent again.
    std::vector<t_atom> atoms = lastAtoms_;
    reinterpret_cast<Set>(fn)(object_, long(atoms.size()), atoms.data());
    return true;
  }
  if (lastValue_ == nullptr) {
    error = ":setvalueof needs a value read by :getvalueof";
    return false;
  }
  // The dictionary travels as a single object atom. lastValue_ still points to it afterwards, so a
  // further :setvalueof sends the same one.
  t_atom value;
  atom_setobj(&value, lastValue_);
  reinterpret_cast<Set>(fn)(object_, 1, &value);
  return true;
}

// The status starts as a usage error, which the early returns share; failing to load the external
// or to create the object changes it. A false return can leave the reader or the renderer in
// place, and run() then releases them through finish().
bool Session::setUp(int& status) {
  status = kExitUsage;
  std::string error;
  // Checked before any file is opened: the output would replace the input being read.
  if (!options_.inFile.empty() && !options_.outFile.empty() && sameFile(options_.inFile, options_.outFile)) {
    complain("--out " + options_.outFile + " is the --in file " + options_.inFile + " (give another output file)");
    return false;
  }
  // For example, 22050.5 has the floor 22050 and is refused. Without --out this check lets a
  // fractional rate pass.
  if (!options_.outFile.empty() && options_.sampleRate > 0 && options_.sampleRate != std::floor(options_.sampleRate)) {
    complain("--out " + options_.outFile + ": a WAV file holds a whole sample rate, and --sr " +
             formatRate(options_.sampleRate) + " is none (give a whole one)");
    return false;
  }
  if (!options_.inFile.empty()) {
    reader_ = AudioReader::open(options_.inFile, error);
    if (!reader_) {
      complain(error);
      return false;
    }
    // A rate the host would refuse from --sr is refused from the file too, unless --sr replaces it.
    const double rate = reader_->sampleRate();
    if (options_.sampleRate <= 0 && !(rate >= kLowestSampleRate && rate <= kHighestSampleRate)) {
      complain("cannot read " + options_.inFile + ": its sample rate " + std::to_string(long(rate)) +
               " Hz is outside 1 to 768000 Hz (give --sr)");
      return false;
    }
    // Nothing to feed the inlets with: refused as an empty file is.
    if (reader_->frames() == 0) {
      complain("cannot read " + options_.inFile + ": it holds no audio frames");
      return false;
    }
  }
  maxsdk::host::Settings settings;
  // --sr comes first, then the rate of the input file, then 44100 Hz.
  settings.sampleRate = options_.sampleRate > 0 ? options_.sampleRate
                        : reader_                ? reader_->sampleRate()
                                                 : 44100.0;
  // The frames are used as they are: 44100 frames recorded at 44100 Hz last 0.919 s when rendered
  // at 48000 Hz.
  if (reader_ && options_.sampleRate > 0 && reader_->sampleRate() != options_.sampleRate) {
    complain("warning: " + options_.inFile + " is at " + std::to_string(long(reader_->sampleRate())) +
             " Hz; rendering at --sr without resampling");
  }
  settings.blockSize = options_.blockSize;
  settings.maxVersion = options_.maxVersion;
  settings.searchPaths = options_.searchPaths;
  // Done before the external is loaded; dsp() and :seconds later read the sample rate back from
  // these settings.
  maxsdk::host::configure(settings);
  maxsdk::host::setOutletHook(printFullPacket);
  // Blocks of --perform-vs frames, while the object is told --vs at DSP start.
  renderer_ = std::make_unique<Renderer>(options_.performFrames > 0 ? options_.performFrames : options_.blockSize,
                                         options_.threaded);

  std::string dir = options_.externalsDir.empty() ? defaultExternalsDir() : options_.externalsDir;
  maxsdk::host::LoadedClass loaded = maxsdk::host::loadExternal(options_.external, dir);
  if (!loaded.cls) {
    complain(loaded.error);
    status = kExitCannotCreate;
    return false;
  }
  std::string text;
  // The arguments are joined with blanks and parsed as one text, so a single argument such as "2
  // 0.5" gives two atoms.
  for (const std::string& a : options_.boxArguments) text += (text.empty() ? "" : " ") + a;
  std::vector<t_atom> atoms;
  if (!maxsdk::host::parseText(text, atoms, error)) {
    complain("box text: " + error);
    return false;
  }
  // Kept so that :reopen can create the same box again.
  class_ = loaded.cls;
  boxAtoms_ = atoms;
  // Prints notifications from the session's own object alone. object_ is assigned after
  // newObject() returns, so what the first object sends while it is being created is not printed.
  maxsdk::host::setNotifyHook([this](t_object* sender, t_symbol* message) {
    if (sender == object_ && sender != nullptr)
      maxsdk::host::emitLine(std::string("notify ") + object_classname(sender)->s_name + ": " + message->s_name);
  });
  object_ = maxsdk::host::newObject(loaded.cls, atoms, error);
  if (!object_) {
    complain(error);
    status = kExitCannotCreate;
    return false;
  }
  // With an input file DSP starts at once; without one the script has to switch it on with :dsp 1.
  if (reader_ && !dsp(true, error)) {
    complain(error);
    return false;
  }
  status = kExitOk;
  return true;
}

// The channels of each inlet's cord when --cords is not given. A stereo file and three plain
// inlets give 1, 1, 0; with two multichannel inlets the first takes the whole file, 2, 0. Without
// an input file every cord has 0 channels.
std::vector<long> Session::defaultCords(long signalInlets, bool multichannel) const {
  std::vector<long> cords(size_t(std::max(0L, signalInlets)), 0);
  long fileChannels = reader_ ? reader_->channels() : 0;
  if (cords.empty()) return cords;
  if (multichannel) {
    cords[0] = fileChannels;
  } else {
    for (size_t i = 0; i < cords.size(); ++i) cords[i] = long(i) < fileChannels ? 1 : 0;
  }
  return cords;
}

// Gives the file channel for each perform input, or -1 for silence. Cords of 2 and 1 channels on a
// three-channel file give 0, 1, 2 for multichannel inlets. Plain inlets have one buffer each and
// give 0, 2, with a warning that one channel feeds nothing.
std::vector<int> Session::routes(const std::vector<long>& cords, bool multichannel) const {
  std::vector<int> result;
  long fileChannels = reader_ ? reader_->channels() : 0;
  long next = 0;
  for (size_t inlet = 0; inlet < cords.size(); ++inlet) {
    long c = cords[inlet];
    // A multichannel inlet has at least one buffer, even when its cord has no channels; that
    // buffer gets -1.
    long buffers = multichannel ? std::max(1L, c) : 1;
    for (long j = 0; j < buffers; ++j) {
      bool fed = j < c && next + j < fileChannels;
      result.push_back(fed ? int(next + j) : -1);
    }
    // An inlet that is no multichannel inlet takes the first channel of its cord, as in Max.
    long unfed = std::min(next + c, fileChannels) - std::min(next + buffers, fileChannels);
    // For a cord without channels the difference is 0 or -1, hence the test for more than zero.
    if (unfed > 0) {
      complain("warning: inlet " + std::to_string(inlet) + " is no multichannel inlet and takes one of the " +
               std::to_string(c) + " channels of its cord: " + std::to_string(unfed) + " channel" +
               (unfed == 1 ? "" : "s") + " of " + options_.inFile + " feed" + (unfed == 1 ? "s" : "") + " nothing");
    }
    // Moves on by the whole cord, also when the inlet took just one of its channels, so that later
    // cords keep their own file channels.
    next += c;
  }
  if (reader_ && options_.cordsGiven && next != fileChannels) {
    complain("warning: the cords take " + channelCount(next) + " and " + options_.inFile + " has " +
             std::to_string(fileChannels));
  }
  // The default cords: one file channel per inlet, or all into one multichannel inlet.
  const long inlets = long(cords.size());
  if (reader_ && !options_.cordsGiven && !multichannel && inlets > 0 && fileChannels != inlets) {
    const std::string counts = options_.inFile + " has " + channelCount(fileChannels) + " and the box has " +
                               std::to_string(inlets) + " signal inlet" + (inlets == 1 ? "" : "s");
    if (fileChannels > inlets) {
      complain("warning: " + counts + ": the last " + channelCount(fileChannels - inlets) + " of the file feed" +
               (fileChannels - inlets == 1 ? "s" : "") + " nothing");
    } else {
      // Inlets count from 0 here: a mono file on three inlets reports "inlets 1 to 2 get silence".
      complain("warning: " + counts + ": " + range("inlet", fileChannels, inlets - 1) + " get" +
               (inlets - fileChannels == 1 ? "s" : "") + " silence");
    }
  }
  return result;
}

// Switching off does nothing when DSP is already off. Switching on asks the object for its layout
// anew, since a :reopen may have replaced it, fits the cords to its inlets and hands everything to
// the renderer.
bool Session::dsp(bool on, std::string& error) {
  if (!on) {
    if (renderer_->running()) renderer_->stop(object_);
    return true;
  }
  maxsdk::host::DspLayout layout = maxsdk::host::dspLayout(object_);
  maxsdk::host::DspRequest request;
  request.inletCordChannels = options_.cordsGiven ? options_.cords
                                                  : defaultCords(layout.signalInlets, layout.multichannelInlets);
  if (request.inletCordChannels.size() > size_t(std::max(0L, layout.signalInlets))) {
    const size_t extra = request.inletCordChannels.size() - size_t(std::max(0L, layout.signalInlets));
    complain("warning: --cords gives " + std::to_string(request.inletCordChannels.size()) + " cords and the box has " +
             std::to_string(layout.signalInlets) + " signal inlet" + (layout.signalInlets == 1 ? "" : "s") +
             ": the last " + std::to_string(extra) + " connect" + (extra == 1 ? "s" : "") + " to nothing");
  }
  // Both cuts the surplus cords and adds missing ones: a single cord of 2 channels on three inlets
  // becomes 2, 0, 0.
  request.inletCordChannels.resize(size_t(std::max(0L, layout.signalInlets)), 0);
  request.outletsConnected = !options_.outFile.empty();
  long outputs = 0;
  for (long c : layout.outletChannels) outputs += c;
  // The output file is created at the first start and kept after that, so blocks rendered after
  // :dsp 0 and :dsp 1, or after a :reopen, go to the same writer.
  if (!options_.outFile.empty() && !writer_) {
    if (outputs == 0) {
      error = "--out: the object has no signal outlet";
      return false;
    }
    if (outputs > AudioWriter::kMaxChannels) {
      error = "--out: the object has " + std::to_string(outputs) + " signal outlet channels; a WAV file holds at most " +
              std::to_string(AudioWriter::kMaxChannels);
      return false;
    }
    writer_ = AudioWriter::create(options_.outFile, int(outputs), maxsdk::host::settings().sampleRate, error);
    if (!writer_) return false;
  }
  return renderer_->start(object_, request, routes(request.inletCordChannels, layout.multichannelInlets),
                          reader_.get(), writer_.get(), error);
}

// Runs one script line. Blank lines and lines that start with # succeed without effect; false with
// `error` set makes run() end the script.
bool Session::execute(const std::string& rawLine, std::string& error) {
  std::string line = trim(rawLine);
  if (line.empty() || line[0] == '#') return true;
  if (line[0] != ':') {
    std::vector<t_atom> atoms;
    if (!maxsdk::host::parseText(line, atoms, error)) return false;
    maxsdk::host::sendAtoms(object_, 0, atoms);
    // In threaded mode this writes the blocks finished so far and runs due main-thread work
    // between messages; otherwise it does nothing.
    return renderer_->poll(error);
  }
  std::string rest;
  std::string command = firstWord(line, rest);
  long long count = 0;
  if (command == ":dsp") {
    if (rest != "0" && rest != "1") {
      error = ":dsp takes 1 or 0";
      return false;
    }
    return dsp(rest == "1", error);
  }
  if (command == ":enable") {
    if (rest != "0" && rest != "1") {
      error = ":enable takes 1 or 0";
      return false;
    }
    // Acts on the object alone: the renderer's chain is neither started nor stopped, unlike with
    // :dsp.
    if (!maxsdk::host::setDspEnabled(object_, rest == "1")) {
      error = ":enable: the object has no DSP";
      return false;
    }
    return true;
  }
  if (command == ":tick") {
    if (!parseCount(rest, count)) {
      error = ":tick takes a number of blocks";
      return false;
    }
    // Set before the run and whatever the count, so even ":tick 0" keeps finish() from rendering
    // the whole input on its own.
    ranBlocks_ = true;
    return renderer_->run(count, error);
  }
  if (command == ":seconds") {
    double seconds = 0;
    auto r = std::from_chars(rest.data(), rest.data() + rest.size(), seconds);
    // Written as !(seconds >= 0) because from_chars accepts "nan", for which every comparison is
    // false. The upper limit turns away "inf" and durations too long to count in blocks.
    if (r.ec != std::errc() || r.ptr != rest.data() + rest.size() || !(seconds >= 0) || seconds > 1e7) {
      error = ":seconds takes a duration in seconds";
      return false;
    }
    const auto& s = maxsdk::host::settings();
    // Rounds up to whole blocks: at 48000 Hz and 64 frames, 1 s is 750 blocks and 0.001 s (0.75 of
    // a block) is 1. The small subtraction stops a rounding error just above a whole number from
    // adding a block.
    double blocks = std::ceil(seconds * s.sampleRate / double(renderer_->blockFrames()) - 1e-9);
    ranBlocks_ = true;
    return renderer_->run(std::int64_t(std::max(0.0, blocks)), error);
  }
  if (command == ":pump") {
    maxsdk::host::serviceMainThread();
    return true;
  }
  if (command == ":sync") return renderer_->sync(error);
  if (command == ":threads") {
    if (!rest.empty()) {
      error = ":threads takes no argument";
      return false;
    }
    // The process's threads: the entries of /proc/self/task, each with its name (comm).
    std::error_code failed;
    std::vector<std::string> names;
    for (std::filesystem::directory_iterator it("/proc/self/task", failed), end; !failed && it != end;
         it.increment(failed)) {
      std::ifstream comm(it->path() / "comm");
      std::string name;
      std::getline(comm, name);
      // A thread that ends between the listing and the reading leaves an empty name but is still
      // counted.
      names.push_back(name);
    }
    if (failed) {
      error = ":threads: /proc/self/task cannot be read";
      return false;
    }
    // The order of the directory entries says nothing about the names; sorting makes the line
    // depend on the names alone.
    std::sort(names.begin(), names.end());
    std::string text = "threads: " + std::to_string(names.size());
    for (size_t i = 0; i < names.size(); ++i) text += (i == 0 ? " (" : ", ") + names[i];
    maxsdk::host::emitLine(text + (names.empty() ? "" : ")"));
    return true;
  }
  if (command == ":fpstate") {
    if (!rest.empty()) {
      error = ":fpstate takes no argument";
      return false;
    }
    // In threaded mode the audio thread's figures are complete only once the queued blocks are
    // done.
    if (!renderer_->sync(error)) return false;
    char line[160];
    std::snprintf(line, sizeof line, "fpstate main: mxcsr 0x%04x, x87 0x%04x",
                  unsigned(fpstate::readMxcsr() & fpstate::kMxcsrModes), unsigned(fpstate::readX87ControlWord()));
    maxsdk::host::emitLine(line);
    const Renderer::FloatingPointModes m = renderer_->floatingPointModes();
    if (m.blocks == 0) {
      maxsdk::host::emitLine("fpstate audio: no block");
    } else {
      std::snprintf(line, sizeof line, "fpstate audio: mxcsr 0x%04x -> 0x%04x, x87 0x%04x -> 0x%04x, changed by %lld of %lld blocks",
                    unsigned(m.mxcsrBefore), unsigned(m.mxcsrAfter), unsigned(m.x87Before), unsigned(m.x87After),
                    static_cast<long long>(m.changed), static_cast<long long>(m.blocks));
      maxsdk::host::emitLine(line);
    }
    return true;
  }
  if (command == ":inlet") {
    std::string message;
    std::string number = firstWord(rest, message);
    if (!parseCount(number, count)) {
      error = ":inlet takes an inlet number and a message";
      return false;
    }
    std::vector<t_atom> atoms;
    if (!maxsdk::host::parseText(message, atoms, error)) return false;
    // parseCount() has refused negative numbers; whether the inlet exists is left to sendAtoms().
    if (!maxsdk::host::sendAtoms(object_, long(count), atoms)) {
      error = "the object has no inlet " + number;
      return false;
    }
    return renderer_->poll(error);
  }
  if (command == ":dialog") {
    if (rest.empty()) {
      error = ":dialog takes a path or cancel";
      return false;
    }
    // The quotes go first, so "cancel" in quotes still means cancel; a file of that name needs a
    // path such as ./cancel. A lone quote character is left as it is.
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') rest = rest.substr(1, rest.size() - 2);
    // A path that does not exist yet answers a save dialog; anything there (a link that leads
    // nowhere or in a loop included) must be readable.
    std::error_code missing;
    outside::File answer;
    if (rest != "cancel" && fs::exists(fs::symlink_status(fs::path(rest), missing)) &&
        !openInputFile(rest, outside::formats::DialogAnswer, "dialog answer", answer, error))
      return false;
    maxsdk::host::pushDialogAnswer(rest == "cancel" ? std::nullopt : std::optional<std::string>(rest));
    return true;
  }
  if (command == ":packet") {
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') rest = rest.substr(1, rest.size() - 2);
    std::string bytes;
    if (!readWholeFile(rest, outside::formats::OscPacket, "packet", bytes, error)) return false;
    t_atom atoms[2];
    atom_setlong(&atoms[0], long(bytes.size()));
    // The object gets the address of this local buffer, which is freed when the command returns,
    // so the packet's bytes can be read only during the call.
    atom_setlong(&atoms[1], long(reinterpret_cast<intptr_t>(bytes.data())));
    maxsdk::host::sendMessage(object_, 0, gensym("FullPacket"), 2, atoms);
    return true;
  }
  if (command == ":save" || command == ":reopen" || command == ":getvalueof" || command == ":setvalueof")
    return executePatcherCommand(command, rest, error);
  if (command == ":parameter") {
    if (!rest.empty()) {
      error = ":parameter takes no argument";
      return false;
    }
    maxsdk::host::ParameterRecord const record = maxsdk::host::parameterRecord(object_);
    std::string text = "parameter: type " + std::to_string(record.type);
    for (const auto& [item, value] : record.info) text += ", info " + std::to_string(item) + " " + std::to_string(value);
    maxsdk::host::emitLine(text);
    return true;
  }
  if (command == ":dblclick") {
    if (!rest.empty()) {
      error = ":dblclick takes no argument";
      return false;
    }
    if (!maxsdk::host::doubleClick(object_)) {
      error = "the object has no dblclick method";
      return false;
    }
    return true;
  }
  if (command == ":view" || command == ":closeview" || command == ":rect" || command == ":paint" ||
      command == ":mouse") {
    return views_.execute(object_, command, rest, error);
  }
  if (command == ":snapshot") {
    std::string name;
    // The file ends at the first blank, so its path cannot hold one, and quotes are not removed as
    // they are for :dialog. The name is all the text that follows.
    std::string file = firstWord(rest, name);
    if (file.empty()) {
      error = ":snapshot takes a file and an optional name";
      return false;
    }
    if (object_getmethod(object_, gensym("snapshot")) == nullptr) {
      error = "the object has no snapshot method";
      return false;
    }
    object_method(object_, gensym("snapshot"), gensym(file.c_str()), gensym(name.c_str()));
    return true;
  }
  if (command == ":attributes") {
    if (!rest.empty()) {
      error = ":attributes takes no argument";
      return false;
    }
    for (const std::string& line : maxsdk::host::attributeLines(object_))
      maxsdk::host::emitLine("attribute " + line);
    return true;
  }
  if (command == ":assist") {
    std::string number;
    std::string which = firstWord(rest, number);
    if ((which != "in" && which != "out") || !parseCount(number, count)) {
      error = ":assist takes in or out and a number";
      return false;
    }
    // Max asks only about the inlets and outlets a box has.
    if (count >= (which == "in" ? maxsdk::host::inletCount(object_) : maxsdk::host::outletCount(object_))) {
      // "in" or "out" plus "let" makes the noun. Numbers count from 0, so a box with two inlets
      // answers for 0 and 1.
      error = "the object has no " + which + "let " + number;
      return false;
    }
    std::optional<std::string> text = maxsdk::host::assist(object_, which == "in", long(count));
    if (!text) {
      error = "the object has no assist method";
      return false;
    }
    maxsdk::host::emitLine("assist " + which + " " + number + ": " + *text);
    return true;
  }
  error = "unknown command " + command;
  return false;
}

// Reads every source before setUp() runs, so an unreadable script file fails before any object or
// output exists. Order is kept; the -e lines have a count of their own for their labels, "-e #1",
// "-e #2".
bool Session::loadScript(std::vector<LoadedSource>& sources, std::string& error) {
  int e = 0;
  for (const ScriptSource& source : options_.script) {
    if (!source.isFile) {
      sources.push_back({"-e #" + std::to_string(++e), source.text, false});
      continue;
    }
    std::string bytes;
    if (!readWholeFile(source.text, outside::formats::HostScript, "script", bytes, error)) return false;
    sources.push_back({source.text, std::move(bytes), true});
  }
  return true;
}

// Ends the session once; later calls return true at once. With `failed` the input is not rendered
// and the closing warnings are left out, but the object is still freed and the frames already
// rendered are still written.
bool Session::finish(std::string& error, bool failed) {
  if (finished_) return true;
  finished_ = true;
  bool ok = true;
  if (object_) {
    // Blocks still queued in threaded mode are collected first, so that their errors show up and
    // the frame counts below are final.
    ok = renderer_->sync(error);
    // After a failure nothing more is rendered, and nothing more is said about it.
    if (ok && !failed && reader_ && !ranBlocks_) {
      const long frames = renderer_->blockFrames();
      // Rounded up so that a last, partly filled block is rendered too: 100 frames in blocks of 64
      // give (100 + 63) / 64 = 2.
      std::int64_t blocks = (reader_->frames() + frames - 1) / frames;
      if (!renderer_->running() && blocks > 0) complain("warning: DSP is off: the input is not rendered");
      ok = renderer_->run(blocks, error) && renderer_->sync(error);
    }
    if (ok && !failed) reportUnrendered();
    // Deferred work runs while the object is still there; then DSP stops, so that the audio thread
    // no longer uses the object when it is freed.
    maxsdk::host::serviceMainThread();
    renderer_->stop(object_);
    views_.clear();
    maxsdk::host::freeObject(object_);
    object_ = nullptr;
  }
  // Saved before the renderer goes, because stopInterrupted() reports this number even when
  // finish() has already run.
  if (renderer_) framesRendered_ = renderer_->blocksRendered() * renderer_->blockFrames();
  renderer_.reset();
  // The frames rendered are put at the output's path, after a failure of the script too (not
  // after a failed write, which left the file there as it was). A run that rendered no frame puts
  // nothing there: an earlier render stays as it was.
  std::string closing;
  if (writer_ && writer_->frames() == 0) {
    if (ok && !failed) {
      complain("warning: --out " + options_.outFile + ": no block was rendered: nothing written" +
               (writer_->replacesAFile() ? " (the earlier file is kept unchanged)" : ""));
    }
    writer_->abandon();
  } else if (writer_ && !writer_->commit(closing) && !closing.empty()) {
    // The first error wins: a failed commit becomes the result only if nothing failed before, and
    // is otherwise printed here, since the caller already has another error to report.
    if (ok && !failed) {
      ok = false;
      error = closing;
    } else {
      complain(closing);
    }
  }
  // The renderer, which held pointers to both, is gone by now.
  writer_.reset();
  reader_.reset();
  return ok;
}

// Called while the reader and the writer still exist. Input frames stay unread when, for example,
// :tick asked for fewer blocks than the file holds.
void Session::reportUnrendered() const {
  if (!options_.outFile.empty() && !writer_) {
    complain("warning: --out " + options_.outFile +
             ": DSP was never switched on (no --in, no :dsp 1): nothing rendered, no file written");
  }
  if (reader_ && reader_->framesRead() < reader_->frames()) {
    complain("rendered " + std::to_string(reader_->framesRead()) + " of " + std::to_string(reader_->frames()) +
             " input frames");
  }
}

int Session::run() {
  int status = kExitOk;
  std::vector<LoadedSource> sources;
  std::string error;
  if (!loadScript(sources, error)) {
    complain(error);
    return kExitUsage;
  }
  if (!setUp(status)) {
    // Releases what setUp() had opened before it failed. A signal that came in the meantime
    // decides the exit status instead of that failure.
    finish(error, true);
    return interruptSignal() != 0 ? stopInterrupted() : status;
  }
  // `number` counts a file's lines from 1; 0 for an -e line. False: stop the script, with the
  // status in `status`.
  const auto run = [&](const std::string& line, const LoadedSource& source, int number) {
    // The signal is looked at before each line and again after a failed one, because a signal that
    // stops a render makes execute() fail as well; that is reported as an interruption, not as an
    // error of the line.
    if (interruptSignal() == 0 && execute(line, error)) return true;
    if (interruptSignal() != 0) {
      status = stopInterrupted();
      return false;
    }
    complain(source.label + (number > 0 ? ":" + std::to_string(number) : std::string()) + ": " + error);
    // The line's own error has been printed, so an error from finishing up is dropped.
    std::string ignored;
    finish(ignored, true);
    status = kExitUsage;
    return false;
  };
  std::string line;
  for (const LoadedSource& source : sources) {
    if (!source.isFile) {
      if (!run(source.text, source, 0)) return status;
      continue;
    }
    // The lines as std::getline cuts them: at each line feed, a last line without one included.
    int number = 0;
    for (std::size_t start = 0; start < source.text.size();) {
      std::size_t end = source.text.find('\n', start);
      if (end == std::string::npos) end = source.text.size();
      line.assign(source.text, start, end - start);
      // After a last line without a line feed this is one past the size, which ends the loop. A
      // line feed at the very end does not add an empty line.
      start = end + 1;
      if (!run(line, source, ++number)) return status;
    }
  }
  if (!finish(error, false)) {
    if (interruptSignal() != 0) return stopInterrupted();
    complain(error);
    return kExitUsage;
  }
  // A signal during the last render or the last deferred saves.
  return interruptSignal() != 0 ? stopInterrupted() : kExitOk;
}

// Works before and after finish(). If the session is already finished, the renderer is gone,
// finish() returns true at once and the frame count is the one saved then.
int Session::stopInterrupted() {
  // What was rendered stays: the output file is completed over its frames.
  std::string error;
  if (renderer_) renderer_->sync(error); // collects the blocks done before the signal
  // The sync is expected to report the interruption itself, so its text is not carried over.
  error.clear();
  const bool closed = finish(error, true);
  const std::int64_t frames = framesRendered_;
  complain("interrupted after " + std::to_string(frames) + " frame" + (frames == 1 ? "" : "s"));
  // finish() syncs again and may return "interrupted", which the line above has already said; only
  // another error is worth printing.
  if (!closed && !error.empty() && error != "interrupted") complain(error);
  return interruptedStatus(interruptSignal());
}

} // namespace maxhost
