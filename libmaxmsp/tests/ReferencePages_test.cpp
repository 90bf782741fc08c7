// "/exportref" on maxmsp.test~ as a user sends it: three pages in the home folder, compared with
// the expected pages (the date of the XML page's "created by" comment masked), named on the
// console; a second export that keeps the previous pages in the trash; all three or none.
#include "MaxmspHost.h"

namespace maxmsptest {
namespace {

class ReferencePages : public HostTest {
protected:
  static std::string expected(const std::string& name) { return slurp(ZORVO_TEST_DATA_DIR "/" + name); }
};

// The "created by" comment's date, "16/12/2026 - 23h37m03s", replaced by a mask; the page
// unchanged when the comment holds no such date.
std::string maskDate(const std::string& page) {
  const std::string form = "00/00/0000 - 00h00m00s";
  const size_t comment = page.find("<!-- created by ");
  const size_t from = comment == std::string::npos ? comment : page.find(" - ", comment);
  if (from == std::string::npos || from + 3 + form.size() > page.size()) return page;
  std::string date = page.substr(from + 3, form.size());
  for (size_t i = 0; i < form.size(); ++i) {
    const bool digit = date[i] >= '0' && date[i] <= '9';
    if (form[i] == '0' ? !digit : date[i] != form[i]) return page;
  }
  std::string masked = page;
  masked.replace(from + 3, form.size(), "DD/MM/YYYY - HHhMMmSSs");
  return masked;
}

TEST_F(ReferencePages, ExportWritesThreePagesIntoTheHomeFolder) {
  Result r = script({"/exportref"}, {"@outputs", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "outlet 1: /dsp/latency 0\npost maxmsp.test~: reference pages written: \"" +
                       path("maxmsp.test_tilda.tex") + "\", \"" + path("maxmsp.test~.md") + "\", \"" +
                       path("maxmsp.test~.maxref.xml") + "\" \n");
  // '~' cannot appear in a LaTeX file name.
  EXPECT_EQ(slurp(path("maxmsp.test_tilda.tex")), expected("exportref.tex"));
  EXPECT_EQ(slurp(path("maxmsp.test~.md")), expected("exportref.md"));
  const std::string xml = slurp(path("maxmsp.test~.maxref.xml"));
  EXPECT_NE(xml, maskDate(xml)) << "the page carries its date";
  EXPECT_EQ(maskDate(xml), expected("exportref.maxref.xml"));
}

TEST_F(ReferencePages, ASecondExportKeepsThePreviousPagesInTheTrash) {
  Result r = script({"/exportref", "/exportref"}, {"@outputs", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path trash = dir_ / ".local/share/Trash/files";
  EXPECT_EQ(slurp((trash / "maxmsp.test_tilda.tex").string()), expected("exportref.tex"));
  EXPECT_EQ(slurp((trash / "maxmsp.test~.md").string()), expected("exportref.md"));
  EXPECT_EQ(maskDate(slurp((trash / "maxmsp.test~.maxref.xml").string())), expected("exportref.maxref.xml"));
  EXPECT_EQ(maskDate(slurp(path("maxmsp.test~.maxref.xml"))), expected("exportref.maxref.xml"));
}

TEST_F(ReferencePages, AFailedExportIsPostedAndTheObjectGoesOn) {
  // A folder where the Markdown page should go ends the export.
  fs::create_directories(path("maxmsp.test~.md/inside"));
  Result r = script({"/exportref", "/info"}, {"@outputs", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> out = lines(r.out);
  ASSERT_EQ(out.size(), 5u) << r.out;
  EXPECT_EQ(out[1], "error maxmsp.test~: no reference page written: \"" + path("maxmsp.test~.md") +
                        "\" is a folder, not a file ");
  EXPECT_EQ(out[2], "post maxmsp.test~: maxmsp test processor");
  // All three or none: no page was written.
  EXPECT_FALSE(fs::exists(path("maxmsp.test_tilda.tex")));
  EXPECT_FALSE(fs::exists(path("maxmsp.test~.maxref.xml")));
}

} // namespace
} // namespace maxmsptest
