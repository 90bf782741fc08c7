// The forms in which the older externals (zorvoverb~, zorvoverb~.control, vorta.viewer,
// vorta.viewer.embedded) keep their state, read back from maxhost's output, for the tests that
// load each form into a new box: the "dump" list of the public attributes, the pattr value
// (":getvalueof", one line of atoms), the JSON file of "exportdict", and box attributes made from
// the JSON file or from the dump.
#pragma once

#include "MaxhostRunner.h"

#include <cctype>
#include <cstddef>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace maxhosttest {

// The last "dump" list of an output ("outlet N: list name values "," name values "," ..."),
// without its outlet; empty when there is none.
inline std::string lastDumpList(const std::string& out) {
  std::istringstream in(out);
  std::string line, last;
  while (std::getline(in, line)) {
    const size_t at = line.find(": list ");
    if (line.rfind("outlet ", 0) == 0 && at != std::string::npos) last = line.substr(at + 7);
  }
  return last;
}

// The attributes of a dump list, "name values" each, in order.
inline std::vector<std::string> dumpEntries(const std::string& list) {
  std::vector<std::string> entries;
  const std::string comma = " \",\"";
  size_t start = 0;
  for (size_t at = list.find(comma); at != std::string::npos; at = list.find(comma, start)) {
    entries.push_back(list.substr(start, at - start));
    start = at + comma.size();
    while (start < list.size() && list[start] == ' ') ++start;
  }
  if (start < list.size()) entries.push_back(list.substr(start));
  return entries;
}

// The words of a text in message-box syntax: a double-quoted run is one word, its quotes kept.
inline std::vector<std::string> boxWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (c == ' ' && !quoted) {
      if (!word.empty()) words.push_back(word);
      word.clear();
      continue;
    }
    word += c;
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// Box attributes ("@name", values...) giving back the attributes of a dump list.
inline std::vector<std::string> attributesFromDump(const std::string& list) {
  std::vector<std::string> box;
  for (const std::string& entry : dumpEntries(list)) {
    std::vector<std::string> words = boxWords(entry);
    if (words.size() < 2) continue;
    box.push_back("@" + words[0]);
    box.insert(box.end(), words.begin() + 1, words.end());
  }
  return box;
}

// The pattr value of an output (":getvalueof" of a list of atoms): the atoms' text.
inline std::string flatState(const std::string& out) {
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("getvalueof: ", 0) == 0) return line.substr(12);
  return std::string();
}

// Box attributes ("@name", values...) from the JSON text "exportdict" writes: one object of
// numbers, strings, nulls and arrays of them. A null value (an entry that is no atom) is left
// out.
inline std::vector<std::string> attributesFromJson(const std::string& text) {
  std::vector<std::string> box;
  size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == ',' || text[i] == ':'))
      ++i;
  };
  auto string = [&] {
    std::string value;
    for (++i; i < text.size() && text[i] != '"'; ++i) {
      if (text[i] == '\\' && i + 1 < text.size()) {
        ++i;
        if (text[i] == 'u' && i + 4 < text.size()) {
          value += static_cast<char>(std::stoi(text.substr(i + 1, 4), nullptr, 16));
          i += 4;
          continue;
        }
      }
      value += text[i];
    }
    ++i;
    return value;
  };
  auto scalar = [&]() -> std::string {
    if (text[i] == '"') return "\"" + string() + "\"";
    size_t const begin = i;
    while (i < text.size() && text[i] != ',' && text[i] != ']' && text[i] != '}' &&
           !std::isspace(static_cast<unsigned char>(text[i])))
      ++i;
    return text.substr(begin, i - begin);
  };
  i = text.find('{');
  if (i == std::string::npos) return box;
  ++i;
  for (skip(); i < text.size() && text[i] == '"'; skip()) {
    std::string const key = string();
    skip();
    std::vector<std::string> values;
    if (text[i] == '[') {
      ++i;
      for (skip(); i < text.size() && text[i] != ']'; skip()) values.push_back(scalar());
      ++i;
    } else {
      values.push_back(scalar());
    }
    if (values.empty() || values[0] == "null") continue;
    box.push_back("@" + key);
    box.insert(box.end(), values.begin(), values.end());
  }
  return box;
}

// Runs one script: its lines, box attributes after the box text of the test, and a tag that
// names what it renders (the tests of zorvoverb~ write "<tag>.wav").
using LegacyRun = std::function<Result(const std::vector<std::string>& lines, const std::vector<std::string>& box,
                                       const std::string& tag)>;

// The dump list of a box set up by `messages`, and the dump list of a new box (of the same box
// text) that took each form of its state: "pattr" (":getvalueof", ":reopen", ":setvalueof"),
// "recallpreset" (the preset object's recall of that value), "exportdict" (a box made of the
// attributes of its JSON file) and "dump" (a box made of the attributes of its dump list); with
// `appendedAtoms`, also "recallpreset before the appended settings" (the value without its last
// `appendedAtoms` atoms: a state written before the settings appended after the attributes).
// Renders are tagged "saved" and by form.
struct LegacyForms {
  std::string saved;
  std::map<std::string, std::string> loaded;
};

inline LegacyForms legacyForms(const LegacyRun& run, const std::vector<std::string>& messages,
                               const std::string& jsonFile, const std::vector<std::string>& before = {},
                               const std::vector<std::string>& after = {}, std::size_t appendedAtoms = 0) {
  LegacyForms forms;
  auto lines = [&](std::vector<std::string> middle) {
    std::vector<std::string> all = before;
    all.insert(all.end(), middle.begin(), middle.end());
    all.insert(all.end(), after.begin(), after.end());
    return all;
  };
  std::vector<std::string> saving = messages;
  saving.insert(saving.end(), {":pump", "dump", ":getvalueof", "exportdict " + jsonFile, ":pump"});
  const Result saved = run(lines(saving), {}, "saved");
  EXPECT_EQ(saved.status, 0) << saved.err;
  forms.saved = lastDumpList(saved.out);
  const std::string value = flatState(saved.out);
  EXPECT_FALSE(value.empty()) << saved.out;

  std::vector<std::string> pattr = messages;
  pattr.insert(pattr.end(), {":pump", ":getvalueof", ":reopen", ":pump", ":setvalueof", ":pump", "dump"});
  forms.loaded["pattr"] = lastDumpList(run(lines(pattr), {}, "pattr").out);
  forms.loaded["recallpreset"] = lastDumpList(run(lines({"recallpreset " + value, ":pump", "dump"}), {}, "recallpreset").out);
  if (appendedAtoms > 0) {
    const std::vector<std::string> words = boxWords(value);
    std::string older;
    for (std::size_t i = 0; i + appendedAtoms < words.size(); ++i) older += " " + words[i];
    forms.loaded["recallpreset before the appended settings"] =
        lastDumpList(run(lines({"recallpreset" + older, ":pump", "dump"}), {}, "older").out);
  }
  std::ifstream in(jsonFile);
  std::stringstream json;
  json << in.rdbuf();
  forms.loaded["exportdict"] = lastDumpList(run(lines({":pump", "dump"}), attributesFromJson(json.str()), "exportdict").out);
  forms.loaded["dump"] = lastDumpList(run(lines({":pump", "dump"}), attributesFromDump(forms.saved), "dump").out);
  return forms;
}

}  // namespace maxhosttest
