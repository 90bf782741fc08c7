// Seeded random stress scripts for maxhost --threaded, shared by every external's concurrency
// test: the external's documented vocabulary (the tables of docs/<class>.md, read by
// documentedNames, so a name added to a page is sent too, and fails the test until it has a
// form), each name sent with values drawn from its forms, valid ones and spoiled ones (a word or
// an absurd number for a number, an infinity, an argument too many or too few), in rounds of
// queued blocks so that every message meets perform running on the audio thread. Under
// ThreadSanitizer a data race ends maxhost with a report and a non-zero status.
#pragma once

#include "DocumentedNames.h"
#include "MaxhostRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace maxhosttest {

// How each name is sent: forms of a whole line, whose slots are drawn anew for every line:
// "{a..b}" a number from a to b (a whole number when both ends are written without a point,
// else a float, written with a point), "{w1|w2|...}" one of the words. An empty list marks a
// documented name deliberately not sent (the test says why).
using StressForms = std::map<std::string, std::vector<std::string>>;

// The names of the tables under each of `headings` of docs/<page>.md, heading by heading, and
// `more` (names the page gives in its text).
inline std::vector<std::string> documentedVocabulary(const std::string& page, const std::vector<std::string>& headings,
                                                     const std::vector<std::string>& more = {}) {
  std::vector<std::string> names;
  for (const std::string& heading : headings)
    for (const std::string& name : documentedNames(page, heading)) names.push_back(name);
  names.insert(names.end(), more.begin(), more.end());
  return names;
}

// The seed of a stress script: ZORVO_STRESS_SEED when set (to repeat or vary a run), else the
// test's own; printed, so that a failing script can be made again.
inline unsigned stressSeed(unsigned fallback) {
  const char* text = std::getenv("ZORVO_STRESS_SEED");
  const unsigned seed = text != nullptr && *text != '\0' ? unsigned(std::strtoul(text, nullptr, 10)) : fallback;
  std::cout << "stress seed " << seed << " (ZORVO_STRESS_SEED=" << seed << " repeats this script)" << std::endl;
  return seed;
}

namespace stressdetail {

inline std::vector<std::string> cells(const std::string& row) {
  std::vector<std::string> out;
  std::string cell;
  for (size_t i = 1; i < row.size(); ++i) {
    if (row[i] != '|') {
      cell += row[i];
      continue;
    }
    const size_t first = cell.find_first_not_of(' '), last = cell.find_last_not_of(' ');
    out.push_back(first == std::string::npos ? std::string() : cell.substr(first, last - first + 1));
    cell.clear();
  }
  return out;
}

inline std::string unquoted(std::string text) {
  std::string out;
  for (char c : text)
    if (c != '`') out += c;
  return out;
}

inline bool wholeType(const std::string& type) {
  return type == "int" || type == "long" || type == "atom_long" || type == "boolean";
}

// A number written as a float (with a point or an exponent), so that the host sends a float.
inline std::string floatText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  std::string out = text;
  if (out.find_first_of(".en") == std::string::npos) out += ".";
  return out;
}

inline std::string rangeSlot(double low, double high, bool whole) {
  if (whole) return "{" + std::to_string(std::lround(low)) + ".." + std::to_string(std::lround(high)) + "}";
  return "{" + floatText(low) + ".." + floatText(high) + "}";
}

}  // namespace stressdetail

// Forms drawn from the table rows under `heading` of docs/<page>.md that say enough: the first
// column is the name, a "type" or "arguments" column and a "range or values" column, when the
// table has them, give the values. A range "a .. b" gives one number in it; a list of words one
// of them; "at least a" a number from a to 100 a; no range a number about the value "in a new
// box" (or the default), one per value shown. OSC arguments ("[number][boolean]...") give a
// number, a 0 or 1, an integer; a repeated group ("...") comes twice; "[index]" in an address
// becomes `index`; an empty "arguments" cell gives the name alone. Rows that say too little (a
// symbol without its words, a string, arguments in prose) get no form: the test gives them one.
inline StressForms tableForms(const std::string& page, const std::string& heading, const std::string& index = "{1..4}") {
  std::ifstream in(std::string(ZORVO_DOCS_DIR) + "/" + page + ".md");
  StressForms forms;
  std::string line;
  bool inside = false;
  std::vector<std::string> header;
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) {
      inside = line == heading;
      header.clear();
      continue;
    }
    if (!inside || line.rfind("|", 0) != 0) continue;
    const std::vector<std::string> row = stressdetail::cells(line);
    if (line.rfind("| `", 0) != 0) {
      if (line.rfind("|---", 0) != 0) header = row;
      continue;
    }
    std::string name, type, range, initial, arguments;
    bool takesArguments = false;  // the table has an "arguments" column
    for (size_t c = 0; c < row.size() && c < header.size(); ++c) {
      const std::string& h = header[c];
      const std::string value = stressdetail::unquoted(row[c]);
      if (c == 0) name = value;
      else if (h == "type") type = value;
      else if (h == "range or values") range = value;
      else if (h == "default" || h == "in a new box") initial = value;
      else if (h == "arguments") {
        arguments = value;
        takesArguments = true;
      }
    }
    if (name.empty() || name.find(' ') != std::string::npos) continue;
    std::string form = name;
    for (size_t at; (at = form.find("[index]")) != std::string::npos;) form.replace(at, 7, index);
    const bool whole = stressdetail::wholeType(type);
    if (arguments.find('[') != std::string::npos) {  // OSC types
      std::string slots;
      bool known = true;
      for (size_t at = 0; known && (at = arguments.find('[', at)) != std::string::npos; ++at) {
        const std::string t = arguments.substr(at, arguments.find(']', at) + 1 - at);
        known = t == "[number]" || t == "[boolean]" || t == "[int]";
        slots += t == "[number]" ? " {0.5..50.}" : t == "[boolean]" ? " {0|1}" : " {1..4}";
      }
      const bool repeated = arguments.find("...") != std::string::npos;
      if (known) forms[name].push_back(form + slots + (repeated ? slots + slots : std::string()));
      continue;
    }
    if (takesArguments) {
      if (arguments.empty()) forms[name].push_back(form);  // none; prose: the test says how
      continue;
    }
    if (type == "boolean") {
      forms[name].push_back(form + " {0|1}");
    } else if (!type.empty()) {
      double low = 0, high = 0;
      if (std::sscanf(range.c_str(), "%lf .. %lf", &low, &high) == 2) {
        forms[name].push_back(form + " " + stressdetail::rangeSlot(low, high, whole));
      } else if (std::sscanf(range.c_str(), "at least %lf", &low) == 1) {
        forms[name].push_back(form + " " + stressdetail::rangeSlot(low, 100 * std::max(low, 1.0), whole));
      } else if (!range.empty()) {
        std::istringstream words(range);
        std::string word, choice;
        while (words >> word) choice += (choice.empty() ? "" : "|") + word;
        forms[name].push_back(form + " {" + choice + "}");
      } else if (type != "symbol" && type != "string" && !initial.empty()) {
        std::istringstream values(initial);
        std::string value, slots;
        while (values >> value) {
          char* end = nullptr;
          const double number = std::strtod(value.c_str(), &end);
          if (end == value.c_str()) {
            slots.clear();
            break;
          }
          // From half to twice the value (0 gives 0 to 1).
          slots += " " + stressdetail::rangeSlot(number == 0 ? 0 : std::min(number * 0.5, number * 2),
                                                 number == 0 ? 1 : std::max(number * 0.5, number * 2), whole);
        }
        if (!slots.empty()) forms[name].push_back(form + slots);
      }
    }
  }
  return forms;
}

// Draws lines of a vocabulary: every documented name must have a form (or be marked as not sent).
class StressGenerator {
public:
  StressGenerator(const std::vector<std::string>& names, StressForms forms, unsigned seed)
      : forms_(std::move(forms)), random_(seed) {
    for (const std::string& name : names) {
      const auto found = forms_.find(name);
      if (found == forms_.end()) {
        ADD_FAILURE() << "\"" << name << "\" is documented but the stress script has no form of it";
      } else if (!found->second.empty()) {
        names_.push_back(name);
      }
    }
  }

  bool empty() const { return names_.empty(); }

  // A documented name with one of its forms: three times in four valid, else spoiled.
  std::string next() { return uniform(4) == 0 ? spoiled() : valid(); }

  std::string valid() { return fill(pick(forms_.at(pick(names_)))); }

  // One of a name's forms spoiled in one way: a number slot given a word, an absurd or a
  // negative number or an infinity, a word slot given an unknown word, the last argument left
  // out or one argument too many.
  std::string spoiled() {
    const std::string form = pick(forms_.at(pick(names_)));
    std::vector<size_t> slots;
    for (size_t at = form.find('{'); at != std::string::npos; at = form.find('{', at + 1)) slots.push_back(at);
    const size_t kind = uniform(slots.empty() ? 2 : 4);
    if (kind == 0) return fill(form) + " " + pick(std::vector<std::string>{"7", "foo", "-1.5", "1e999"});
    if (kind == 1) {  // the last argument left out (a quoted one whole)
      const std::string line = fill(form);
      size_t space = std::string::npos;
      bool quoted = false;
      for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ' ' && !quoted) space = i;
      }
      return space == std::string::npos ? line + " foo" : line.substr(0, space);
    }
    const size_t at = pick(slots);
    const size_t end = form.find('}', at);
    const bool number = form.substr(at, end - at).find("..") != std::string::npos;
    const std::string bad = number ? pick(std::vector<std::string>{"foo", "1e+30", "-1e+30", "1e999", "-1e999", "-7"})
                                   : pick(std::vector<std::string>{"nosuchword", "0", "-3"});
    return fill(form.substr(0, at) + bad + form.substr(end + 1));
  }

  // The form with every slot drawn.
  std::string fill(const std::string& form) {
    std::string out;
    for (size_t i = 0; i < form.size(); ++i) {
      if (form[i] != '{') {
        out += form[i];
        continue;
      }
      const size_t end = form.find('}', i);
      const std::string slot = form.substr(i + 1, end - i - 1);
      size_t dots = slot.find("..");
      while (dots != std::string::npos && dots + 2 < slot.size() && slot[dots + 2] == '.') ++dots;  // "5...50."
      if (dots != std::string::npos) {
        const std::string low = slot.substr(0, dots), high = slot.substr(dots + 2);
        const double a = std::strtod(low.c_str(), nullptr), b = std::strtod(high.c_str(), nullptr);
        const bool whole = low.find_first_of(".e") == std::string::npos && high.find_first_of(".e") == std::string::npos;
        out += whole ? std::to_string(long(a) + long(uniform(size_t(long(b) - long(a) + 1))))
                     : stressdetail::floatText(between(a, b));
      } else {
        std::vector<std::string> words;
        std::istringstream choices(slot);
        for (std::string word; std::getline(choices, word, '|');) words.push_back(word);
        out += pick(words);
      }
      i = end;
    }
    return out;
  }

  size_t uniform(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
  double between(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }
  template <typename T>
  const T& pick(const std::vector<T>& items) { return items[uniform(items.size())]; }

private:
  StressForms forms_;
  std::vector<std::string> names_;
  std::mt19937 random_;
};

// A stress script: `rounds` rounds, each queuing `queued` blocks (":tick N", which returns at once
// in --threaded mode) and then sending `perRound` lines from `next` with a ":tick 1" after every
// third, so that each message runs while blocks queued before it still run (a line of `next` may
// hold several, one a row); a round ends with the main thread's due work (":pump"), the script
// with ":sync".
inline std::vector<std::string> stressRounds(int rounds, int perRound, const std::function<std::string()>& next,
                                             int queued = 16) {
  std::vector<std::string> lines;
  for (int r = 0; r < rounds; ++r) {
    lines.push_back(":tick " + std::to_string(queued));
    for (int i = 0; i < perRound; ++i) {
      std::istringstream some(next());
      for (std::string line; std::getline(some, line);) lines.push_back(line);
      if (i % 3 == 2) lines.push_back(":tick 1");
    }
    lines.push_back(":pump");
  }
  lines.push_back(":sync");
  lines.push_back(":pump");
  return lines;
}

// Lines that leave nothing of `lines` waiting in the object's queue, whatever the threads' timing:
// a reader's or a load's marker stops the audio thread's run of the queue until the main thread's
// turn takes it, and each marker may be met only after the turn before it, so one round of a
// block, the wait for it and the main thread's turn (":tick 1", ":sync", ":pump") per message
// that may leave one, and one more for what followed the last of them. What the script sends
// after these runs in the next block queued after it.
inline std::vector<std::string> stressSettled(const std::vector<std::string>& lines) {
  std::vector<std::string> settle;
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == ':') continue;
    settle.insert(settle.end(), {":tick 1", ":sync", ":pump"});
  }
  settle.insert(settle.end(), {":tick 1", ":sync", ":pump"});
  return settle;
}

// maxhost --threaded in `dir`, also its home and current folder (for the files a script writes),
// with the script (written to stress.txt there), the box and the options. With `inputChannels`,
// an input of clicks long enough for every block of the script feeds the signal inlets (--in)
// and, with `outputs`, the signal outlets are written (--out out.wav). Expects exit status 0 and
// no ThreadSanitizer report, naming the seed when either fails. With ZORVO_STRESS_KEEP set to a
// folder, the script and maxhost's output are copied there (<class>.script.txt, .out.txt,
// .err.txt) to be read.
inline Result runStress(const fs::path& dir, const std::string& className, const std::vector<std::string>& box,
                        const std::vector<std::string>& lines, unsigned seed, int inputChannels,
                        bool outputs = true, std::vector<std::string> options = {}) {
  const std::string scriptFile = (dir / "stress.txt").string();
  long blocks = 64;
  {
    std::ofstream script(scriptFile);
    for (const std::string& line : lines) {
      script << line << "\n";
      if (line.rfind(":tick ", 0) == 0) blocks += std::strtol(line.c_str() + 6, nullptr, 10);
    }
  }
  if (inputChannels > 0) {
    const std::string in = (dir / "stress-in.wav").string();
    std::string error;
    auto writer = maxhost::AudioWriter::create(in, inputChannels, 48000.0, error);
    EXPECT_TRUE(writer) << error;
    std::vector<float> clicks(size_t(blocks * 64 * inputChannels), 0.0f);
    for (size_t k = 0; k < clicks.size(); k += 97) clicks[k] = 0.5f;
    if (writer) writer->write(clicks.data(), blocks * 64, error);
    options.insert(options.end(), {"--in", in});
    if (outputs) options.insert(options.end(), {"--out", (dir / "out.wav").string()});
  }
  std::vector<std::string> args{"--threaded"};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {"-f", scriptFile, className});
  args.insert(args.end(), box.begin(), box.end());
  Result r = runMaxhost(dir, args, dir.string(), {}, true);
  if (const char* keep = std::getenv("ZORVO_STRESS_KEEP"); keep != nullptr && *keep != '\0') {
    const fs::path folder(keep);
    fs::create_directories(folder);
    fs::copy_file(scriptFile, folder / (className + ".script.txt"), fs::copy_options::overwrite_existing);
    std::ofstream(folder / (className + ".out.txt")) << r.out;
    std::ofstream(folder / (className + ".err.txt")) << r.err;
  }
  EXPECT_EQ(r.status, 0) << "stress seed " << seed << "\n" << r.err;
  EXPECT_EQ(r.err.find("ThreadSanitizer"), std::string::npos) << "stress seed " << seed << "\n" << r.err;
  return r;
}

}  // namespace maxhosttest
