// The names an external's documentation page (docs/<class>.md) lists in its reference tables,
// for the tests that send each of them.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

namespace maxhosttest {

// The names written `so` in the first column of the tables under `heading` ("## Messages", up to
// the next "## " heading) of docs/<page>.md, in page order, header rows left out; empty when the
// page or the heading is missing.
inline std::vector<std::string> documentedNames(const std::string& page, const std::string& heading) {
  std::ifstream in(std::string(ZORVO_DOCS_DIR) + "/" + page + ".md");
  std::vector<std::string> names;
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) {
      inside = line == heading;
      continue;
    }
    if (!inside || line.rfind("| `", 0) != 0) continue;
    const std::string cell = line.substr(1, line.find('|', 1) - 1);
    for (size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open)) {
      const size_t close = cell.find('`', open + 1);
      if (close == std::string::npos) break;
      names.push_back(cell.substr(open + 1, close - open - 1));
      open = close + 1;
    }
  }
  return names;
}

}  // namespace maxhosttest
