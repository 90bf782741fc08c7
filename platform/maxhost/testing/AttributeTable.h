// The attribute table of an older external's documentation page (docs/<page>.md, between
// "<!-- reference: CLASS attributes -->" and "<!-- end reference -->"), for the tests that hold
// its defaults and ranges against the object.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <limits>
#include <locale>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace maxhosttest {

// A range of the table's "range or values" column; an end it does not give is NaN.
using Range = std::pair<double, double>;
inline const double kNoEnd = std::numeric_limits<double>::quiet_NaN();

// "a .. b", "at least a" or "at most b"; nothing for another text (the words a symbol takes).
inline std::optional<Range> parseRange(const std::string& text) {
  if (const size_t dots = text.find(" .. "); dots != std::string::npos)
    return Range{std::stod(text.substr(0, dots)), std::stod(text.substr(dots + 4))};
  if (text.rfind("at least ", 0) == 0) return Range{std::stod(text.substr(9)), kNoEnd};
  if (text.rfind("at most ", 0) == 0) return Range{kNoEnd, std::stod(text.substr(8))};
  return std::nullopt;
}

// A row of the table.
struct PageAttribute {
  std::string type;
  std::string defaultText;  // without its backticks
  std::string range;
  std::string unit;
};

// The rows of the table of `cls` on docs/<page>.md, by attribute name; empty when it is missing.
inline std::map<std::string, PageAttribute> pageAttributes(const std::string& page, const std::string& cls) {
  std::map<std::string, PageAttribute> rows;
  std::ifstream in(std::string(ZORVO_DOCS_DIR) + "/" + page + ".md");
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line == "<!-- reference: " + cls + " attributes -->") inside = true;
    else if (line == "<!-- end reference -->") inside = false;
    if (!inside || line.rfind("| `", 0) != 0) continue;
    std::vector<std::string> cells;
    std::stringstream row(line.substr(1));
    for (std::string cell; std::getline(row, cell, '|');) {
      cell.erase(0, cell.find_first_not_of(' '));
      cell.erase(cell.find_last_not_of(' ') + 1);
      cells.push_back(cell);
    }
    if (cells.size() < 5) continue;
    std::string value = cells[2];
    if (value.size() >= 2 && value.front() == '`') value = value.substr(1, value.size() - 2);
    rows[cells[0].substr(1, cells[0].size() - 2)] = {cells[1], value, cells[3], cells[4]};
  }
  return rows;
}

// The range of each of `count` values of a list from the column's text: one range for all of
// them ("at least 0.00"), or runs in order ("-60.00 .. 10.00, 3 x -30.00 .. 30.00, 2 x 20.00 ..
// 20000.00"). Empty when the text gives no range, or not `count` of them.
inline std::vector<Range> elementRanges(const std::string& text, size_t count) {
  std::vector<Range> ranges;
  size_t from = 0;
  while (from < text.size()) {
    size_t comma = text.find(", ", from);
    if (comma == std::string::npos) comma = text.size();
    std::string part = text.substr(from, comma - from);
    from = comma + 2;
    size_t times = 1;
    if (const size_t x = part.find(" x "); x != std::string::npos && part.find(" .. ") > x) {
      times = std::stoul(part.substr(0, x));
      part = part.substr(x + 3);
    }
    const std::optional<Range> range = parseRange(part);
    if (!range) return {};
    ranges.insert(ranges.end(), times, *range);
  }
  if (ranges.size() == 1) ranges.resize(count, ranges.front());
  if (ranges.size() != count) return {};
  return ranges;
}

// A list sent beyond its ranges' ends on one side at once, and what a setter that clips gives
// back: for each side (below, above), each value just past its end or at the float range's edge
// (a value with no end on that side keeps the list's own). Four cases, {sent, back}.
struct BeyondEnds {
  std::vector<double> sent, back;
};
inline std::vector<BeyondEnds> beyondEnds(const std::vector<double>& list, const std::vector<Range>& ranges) {
  std::vector<BeyondEnds> cases;
  for (const double away : {-1.0, 1.0})
    for (const bool far : {false, true}) {
      BeyondEnds c{list, list};
      for (size_t k = 0; k < list.size() && k < ranges.size(); ++k) {
        const double end = away < 0 ? ranges[k].first : ranges[k].second;
        if (std::isnan(end)) continue;
        c.sent[k] = far ? away * 3.4e38 : end + away * std::max(1e-3, std::fabs(end) * 1e-3);
        c.back[k] = end;
      }
      cases.push_back(c);
    }
  return cases;
}

inline std::vector<double> numbers(const std::string& text) {
  std::vector<double> values;
  std::istringstream words(text);
  words.imbue(std::locale::classic());
  for (double value; words >> value;) values.push_back(value);
  return values;
}

// Numbers as a message's arguments, with the digits of a float.
inline std::string joined(const std::vector<double>& values) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text.precision(9);
  for (size_t k = 0; k < values.size(); ++k) text << (k ? " " : "") << values[k];
  return text.str();
}

// The values after the name of each "outlet N: NAME values" line in `out`, in order: what the
// dump outlet N sends for each "dump NAME".
inline std::vector<std::vector<double>> dumpedValues(const std::string& out, int outlet) {
  const std::string prefix = "outlet " + std::to_string(outlet) + ": ";
  std::vector<std::vector<double>> dumped;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) {
      const std::string rest = line.substr(prefix.size());
      const size_t space = rest.find(' ');
      dumped.push_back(space == std::string::npos ? std::vector<double>{} : numbers(rest.substr(space + 1)));
    }
  return dumped;
}

// The values of every float attribute of several values that ":attributes" lists in `out`
// ("attribute NAME: float32 v1 v2 ..."), by name.
inline std::map<std::string, std::vector<double>> listedLists(const std::string& out) {
  std::map<std::string, std::vector<double>> lists;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    words.imbue(std::locale::classic());
    std::string word, name, type;
    if (!(words >> word >> name >> type) || word != "attribute" || name.back() != ':' || type.rfind("float", 0) != 0)
      continue;
    std::vector<double> values;
    for (double value; words >> value;) values.push_back(value);
    if (values.size() > 1) lists[name.substr(0, name.size() - 1)] = values;
  }
  return lists;
}

}  // namespace maxhosttest
