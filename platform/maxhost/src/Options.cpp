/*
 * Turns the command line into an Options record and holds the help text. Arguments are walked from
 * left to right: options first, then the external, then everything left as box arguments. The
 * first bad argument ends the walk with a one-line reason, and the record may then be partly
 * filled. Success and a request for help both return nullopt, so the caller has to look at
 * options.help before it uses the rest. Numbers are checked against their ranges here, while names
 * of files and folders are taken as they come.
 */
#include "Options.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace maxhost {

namespace {

// The whole text must be one number. from_chars skips no blanks and takes no plus sign, so " 64",
// "+64" and "64k" all fail, as does a number too large for a long. After a failure the value may
// still have changed: "64k" stores 64 before the leftover letter is noticed.
bool parseLong(const std::string& text, long& value, int base = 10) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  // from_chars knows no 0x prefix, even in base 16, so it is stepped over here. A bare "0x" is
  // left whole and fails at its x.
  if (base == 16 && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) begin += 2;
  auto result = std::from_chars(begin, end, value, base);
  return result.ec == std::errc() && result.ptr == end && begin != end;
}

// Reads the same way whatever the locale, with a point as the decimal sign; 4.41e4 gives 44100.
// The words inf and nan are numbers to from_chars too, so a caller must refuse them by its range
// check.
bool parseDouble(const std::string& text, double& value) {
  const char* end = text.data() + text.size();
  auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc() && result.ptr == end && !text.empty();
}

} // namespace

std::optional<std::string> parseOptions(int argc, const char* const* argv, Options& options) {
  // argv[0] is the program itself.
  int i = 1;
  // Finds an option's value behind its equals sign or in the next argument. In the second case it
  // moves the shared index on, so that the loop does not read the value as an option: for --sr
  // 48000 at index 1, i becomes 2 here and 3 at the next round. The next argument is taken
  // whatever it looks like, so --in --threaded names a file called --threaded. False means that
  // the command line has ended.
  auto value = [&](const std::string& name, std::string& inlineValue, std::string& out) -> bool {
    if (!inlineValue.empty()) {
      out = inlineValue;
      return true;
    }
    if (i + 1 >= argc) return false;
    out = argv[++i];
    (void)name;
    return true;
  };
  // An option that takes one value, given again: the last one counts, and the run says so.
  std::vector<std::string> given;
  // Called once the value has been accepted and stored. The name comes without its equals sign, so
  // --vs 64 --vs=128 counts as a repeat and warns with 128. Options that collect values (-e, -f,
  // --search) do not call it, since giving them again is normal.
  const auto once = [&](const std::string& name, const std::string& shown) {
    if (std::find(given.begin(), given.end(), name) != given.end()) {
      options.warnings.push_back(name + " is given more than once: the last one (" + shown + ") counts");
    }
    given.push_back(name);
  };
  for (; i < argc; ++i) {
    std::string arg = argv[i];
    // The first argument without a dash, or a lone dash, ends the options.
    if (arg.size() < 2 || arg[0] != '-') break; // the external
    std::string inlineValue;
    // Only long options are split, so a value for -e or -f has to be an argument of its own.
    if (arg.rfind("--", 0) == 0) {
      size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        // The split is at the first equals sign, so the value may hold more of them: --in=a=b.wav
        // reads a=b.wav.
        inlineValue = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
      }
    }
    std::string v;
    if (arg == "-h" || arg == "--help") {
      // Help ends the parse at once: later arguments are not looked at, and a missing external is
      // no error.
      options.help = true;
      return std::nullopt;
    } else if (arg == "--threaded") {
      options.threaded = true;
    } else if (arg == "--sr") {
      // The range is tested in its negated form because comparisons with NaN are false: nan is
      // refused here, and inf fails the upper limit. The message spells the limits out, so it has
      // to change together with the two constants.
      if (!value(arg, inlineValue, v) || !parseDouble(v, options.sampleRate) ||
          !(options.sampleRate >= kLowestSampleRate && options.sampleRate <= kHighestSampleRate)) {
        return "--sr needs a sample rate from 1 to 768000 Hz";
      }
      once(arg, v);
    } else if (arg == "--vs") {
      // The tests run from left to right, so the range is looked at only after a value was found
      // and parsed. Text such as 64.5 fails in parseLong, as it is no whole number.
      if (!value(arg, inlineValue, v) || !parseLong(v, options.blockSize) || options.blockSize < 1 ||
          options.blockSize > 65536) {
        return "--vs needs a block size from 1 to 65536 frames";
      }
      once(arg, v);
    } else if (arg == "--perform-vs") {
      // Not compared with --vs, because a longer block than the object was told of is a case that
      // tests ask for on purpose.
      if (!value(arg, inlineValue, v) || !parseLong(v, options.performFrames) || options.performFrames < 1 ||
          options.performFrames > 65536) {
        return "--perform-vs needs a block length from 1 to 65536 frames";
      }
      once(arg, v);
    } else if (arg == "--in") {
      // The text goes straight into the options; whether such a file exists is not tested here.
      if (!value(arg, inlineValue, options.inFile)) return "--in needs a WAV file";
      once(arg, options.inFile);
    } else if (arg == "--out") {
      if (!value(arg, inlineValue, options.outFile)) return "--out needs a WAV file";
      once(arg, options.outFile);
    } else if (arg == "-e") {
      if (!value(arg, inlineValue, v)) return "-e needs a script line";
      // The flag tells a script line (false) from the name of a script file (true). Both kinds
      // share one list, which keeps their order on the command line: -e a -f b -e c stays a, b, c.
      options.script.push_back({false, v});
    } else if (arg == "-f") {
      if (!value(arg, inlineValue, v)) return "-f needs a script file";
      options.script.push_back({true, v});
    } else if (arg == "--search") {
      if (!value(arg, inlineValue, v)) return "--search needs a folder";
      // Folders are added in the order given, and a repeated one is kept twice.
      options.searchPaths.push_back(v);
    } else if (arg == "--externals") {
      if (!value(arg, inlineValue, options.externalsDir)) return "--externals needs a folder";
      once(arg, options.externalsDir);
    } else if (arg == "--maxversion") {
      // Parsed into a local long first, so that the option keeps its former value when the text is
      // refused.
      long version = 0;
      // The digits are hexadecimal with or without the prefix: 812 and 0x812 both give 2066. The
      // upper limit is the largest value of a 16-bit short, so the cast below loses nothing.
      if (!value(arg, inlineValue, v) || !parseLong(v, version, 16) || version < 0 || version > 0x7FFF) {
        return "--maxversion needs a hexadecimal version word such as 812 or 0x812";
      }
      options.maxVersion = short(version);
      once(arg, v);
    } else if (arg == "--cords") {
      if (!value(arg, inlineValue, v)) return "--cords needs channel counts such as 1,2,1";
      // A second --cords replaces the first list instead of adding to it, in keeping with the
      // warning that the last one counts.
      options.cords.clear();
      size_t start = 0;
      // The bound includes the end of the text so that a trailing comma is noticed: for "1,2," the
      // start reaches 4, the item there is empty and parseLong refuses it. A plain less-than would
      // accept the list as 1,2.
      while (start <= v.size()) {
        size_t comma = v.find(',', start);
        std::string item = v.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        long channels = 0;
        // Zero is allowed and stands in the list like any other count, so later counts keep their
        // inlets.
        if (!parseLong(item, channels) || channels < 0 || channels > 1024) {
          return "--cords needs channel counts from 0 to 1024 separated by commas";
        }
        options.cords.push_back(channels);
        // The item after the last comma ends the loop. For "1,2,1" the items start at 0, 2 and 4,
        // and the search from 4 finds no comma.
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      // Records that the list came from the command line, so that it can be told from the default
      // layout.
      options.cordsGiven = true;
      once(arg, v);
    } else {
      // A long option has already lost its equals sign and value here, so the message shows the
      // name alone.
      return "unknown option " + arg;
    }
  }
  // A WAV file's header is completed when the render ends, which a stream cannot take.
  if (options.outFile == "-") {
    return "--out -: standard output cannot take the WAV file, whose header is completed when the render ends "
           "(give a file, or /dev/null to discard the render)";
  }
  // Comes after the test of --out, so with both mistakes the output is the one reported.
  if (i >= argc) return "missing EXTERNAL (see maxhost --help)";
  options.external = argv[i++];
  // Box arguments are passed on unread, dashes included: an --sr behind the external goes to the
  // object and does not set the sample rate.
  for (; i < argc; ++i) options.boxArguments.emplace_back(argv[i]);
  return std::nullopt;
}

// The limits and defaults in this text are typed by hand and must follow the code: 768000 Hz from
// the --sr check, 1024 output channels from AudioWriter, 1600 x 1600 pixels from BoxViews, and 130
// for Ctrl-C, which is 128 plus SIGINT's number 2.
std::string helpText() {
  // In a raw string quotes, backslashes and line ends stand for themselves. A closing parenthesis
  // directly followed by a double quote would end the text early, so new help lines must avoid
  // that pair.
  return R"(usage: maxhost [options] EXTERNAL [BOX ARGUMENTS...]

Loads a Max external, creates one object from the box text, runs a script of messages and host
commands, renders its DSP from and to WAV files, and prints what it sends and posts.

EXTERNAL is a class name looked up as <name>.so in the externals folder, or a path to a shared
object. The box arguments are Max box text ("@name values" pairs set attributes and fill the
creation dictionary); quote them for the shell, e.g. '@initwith "/a 1, /b 2"'.

options:
  --sr HZ            sample rate, 1 to 768000 (default: the --in file's rate, else 44100)
  --vs FRAMES        block size (default 64)
  --perform-vs FRAMES  frames of every block handed to perform routines (default: --vs);
                     more than --vs makes each block longer than the vector size the object
                     was told when DSP started, a host fault (for tests of that case; a 32-bit
                     perform routine cannot be handed it: the first block stops the script)
  --in FILE          WAV file whose channels feed the signal inlets in order (or the
                     multichannel inlet); switches DSP on before the script; when the script
                     runs no blocks itself, the whole file is rendered after it (a regular
                     file of at most 64 GiB, with audio frames)
  --out FILE         32-bit float WAV file receiving every signal outlet channel in order
                     (at most 1024 channels, checked when DSP starts; RF64 beyond 4 GiB);
                     written only when DSP runs (--in or :dsp 1) and renders a block,
                     otherwise a warning says nothing was rendered. Put at its path when the
                     run ends, completed over the frames rendered (after SIGINT, SIGTERM,
                     SIGHUP, SIGQUIT, SIGXCPU, SIGXFSZ or SIGPIPE too); a file there stays as
                     it was until then, and when a write fails or no block is rendered (a
                     SIGKILL leaves the render beside it in a hidden temporary file that reads
                     as WAV). /dev/null renders and discards; - is refused. Never the --in file.
                     Without --out the signal outlets count as unconnected and an object may
                     skip the work they would carry (vorta5.zorvoverb~ renders no sound)
  --cords N,N,...    channels of the cord into each signal inlet (default: one file channel per
                     inlet, all of them into a single multichannel inlet); an inlet that is no
                     multichannel inlet takes the first channel of its cord
  -e LINE            one script line (repeatable; -e and -f run in command-line order)
  -f FILE            script lines from a file (a regular file of at most 256 MiB)
  --search DIR       a search folder for file names (repeatable; subfolders are searched too)
  --externals DIR    folder of externals (default: ../externals next to this program)
  --maxversion HEX   host version word answered by maxversion() (default 812)
  --threaded         perform on the audio thread concurrently with the script: :tick queues
                     blocks and returns at once (for race tests)
  -h, --help         this text

script lines (blank lines and lines starting with # are skipped):
  MESSAGE            a Max message in message-box syntax to the left inlet, e.g.
                     /reverb/tr0 2.5   or   /source/1/aed 30 0 2   or   name "a symbol"
                     (leading numbers send int, float or list; commas stay comma atoms)
  :inlet N MESSAGE   the message to inlet N (counted from 0 at the left)
  :dsp 1 | :dsp 0    switch DSP on or off (calls the object's dsp64 method)
  :enable 1|0        enable or disable the object's DSP as a patcher's enable switch does
                     (perform still runs and sees its z_disabled flag)
  :tick N            run N blocks (with DSP off the time still advances)
  :seconds S         run the blocks of S seconds (rounded up)
  :pump              run due clocks and the main-thread queue (defer, defer_low, qelems)
  :sync              wait until the audio thread has run every queued block (--threaded)
  :threads           print the number of the process's threads (/proc/self/task) and their
                     sorted names: threads: N (NAME, NAME, ...) on one line
  :fpstate           print the floating-point modes of the main thread and of the audio thread:
                     "fpstate main: mxcsr M, x87 W", then "fpstate audio: mxcsr M -> M, x87 W
                     -> W, changed by C of N blocks" (before the first and after the last
                     block since DSP started, and the blocks after whose perform calls they
                     differed from before), or "fpstate audio: no block"; M is the SSE control
                     register without its exception flags (which arithmetic raises), W the
                     x87 control word, both in hexadecimal; waits for queued blocks (--threaded)
  :dialog PATH       answer the next file dialog with PATH (:dialog cancel cancels it); a
                     PATH that exists must be a readable, non-empty regular file
  :packet FILE       send the file's bytes as a binary OSC packet through "FullPacket" (a
                     regular file of at most 16 MiB)
  :assist in N | :assist out N   print the assistance text of an inlet or outlet (an index
                     beyond the box's inlets or outlets is refused)
  :attributes        list the object's attributes as its class declares them: "attribute
                     NAME: TYPE VALUES", then "attribute NAME KEY: ATOMS" for its clip range
                     (min, max) and attribute-attributes (label, style, enumvals, ...)
  :dblclick          double-click the object's box (calls its dblclick method; help, status
                     and editor windows need an X display)
  :save              save the patcher: the object writes into its box dictionary (its
                     "appendtodictionary" method); prints "save: KEY ATOMS" per entry (nested
                     dictionaries' keys joined by spaces), or "save: nothing"
  :reopen            free the object and create it again from the same box text and the
                     dictionary of the last :save; with DSP on, DSP starts for the new object
  :getvalueof        pattr's read ("getvalueof"): prints "getvalueof: KEY ATOMS" per entry of
                     the dictionary it hands over, "getvalueof: ATOMS" for a list of atoms (the
                     older externals' state), or "getvalueof: error N"
  :setvalueof        pattr's write ("setvalueof") of the last value read by :getvalueof (also
                     after :reopen, into the new object)
  :parameter         prints what the object told the parameter system: "parameter: type N"
                     (object_parameter_init; -1 when never called), then ", info ITEM VALUE"
                     per object_parameter_setinfo call
  :view locked|unlocked [W H]  give the object's box a patcher view (numbered from 0; the last
                     one receives :mouse), 1600 x 1600 pixels unless given
  :closeview N       close view N (the box is told, as when a patcher window closes)
  :rect X Y W H      set the box's rectangle ("patching_rect")
  :paint FILE [N]    paint the box in view N (default 0) through its "paint" method and write
                     the box's rectangle of the view as a PNG file
  :mouse KIND X Y [MODIFIERS [DX DY]]  a mouse event at box point X Y: KIND down, drag, up,
                     move, enter, leave, wheel (with the increments DX DY) or doubleclick;
                     MODIFIERS adds 1 command, 2 shift, 4 control, 8 alt, 16 left button,
                     32 right button, 64 middle button, 128 pop-up menu
  :snapshot FILE [NAME]  ask the object to paint its view (or the named part of it) offscreen
                     into the PNG file FILE (its host-private "snapshot" method)

Messages are delivered on the main thread between audio blocks; perform runs on an audio
thread. Clocks follow the audio time and, with the main-thread queue, run between blocks.

standard output, one line each:
  outlet K: SELECTOR ATOMS   a message out of outlet K (counted from 0 at the left, in the
                             object's final layout, also for messages sent while it is created);
                             a "FullPacket" prints one such line per OSC message of the packet
  post CLASS: TEXT           console posts (also warn, error and bug); CLASS is the object's
                             class name, empty for posts without an object
  assist in N: TEXT          answer to :assist
  attribute NAME: TYPE VALUES  answer to :attributes (and "attribute NAME KEY: ATOMS" lines)
  notify CLASS: NAME         a notification the object sends to its clients (object_notify)
Numbers print as in a message box: floats always with a '.' or an exponent (2. 0.25 1e-07),
symbols in double quotes when they would not read back as one symbol.

standard error: reasons for failures and warnings, one line each; "rendered N of M input
frames" when the script's blocks did not reach the end of the --in file.

exit status: 0 done, 1 the external cannot be loaded or the object cannot be created,
2 bad command line, script or audio file, or a file that cannot be read (a named pipe, a
socket, a device, a folder, a loop of links, an empty, unreadable or too large file: they are
refused before a byte is read) or written (the reason goes to standard error); 128 plus its
number for a run stopped by a signal (130 for Ctrl-C).
)";
}

} // namespace maxhost
