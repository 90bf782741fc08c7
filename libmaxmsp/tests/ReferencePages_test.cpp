// "/exportref" on maxmsp.test~ as a user sends it: three pages in the home folder, compared with
// the expected pages (the date of the XML page's "created by" comment masked), and a second
// export that keeps the previous LaTeX and Markdown pages in the trash.
#include "MaxmspHost.h"

#include <regex>

namespace maxmsptest {
namespace {

class ReferencePages : public HostTest {
protected:
  static std::string expected(const std::string& name) { return slurp(ZORVO_TEST_DATA_DIR "/" + name); }
};

std::string maskDate(const std::string& page) {
  static const std::regex date("[0-9]{2}/[0-9]{2}/[0-9]{4} - [0-9]{2}h[0-9]{2}m[0-9]{2}s");
  return std::regex_replace(page, date, "DD/MM/YYYY - HHhMMmSSs");
}

TEST_F(ReferencePages, ExportWritesThreePagesIntoTheHomeFolder) {
  Result r = script({"/exportref"}, {"@outputs", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "outlet 0: /dsp/latency 0\n");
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
  // The XML page is deleted, not kept.
  EXPECT_FALSE(fs::exists(trash / "maxmsp.test~.maxref.xml"));
  EXPECT_EQ(maskDate(slurp(path("maxmsp.test~.maxref.xml"))), expected("exportref.maxref.xml"));
}

TEST_F(ReferencePages, AFailedExportIsPostedAndTheObjectGoesOn) {
  // A folder where the Markdown page should go ends the export.
  fs::create_directories(path("maxmsp.test~.md/inside"));
  Result r = script({"/exportref", "/info"}, {"@outputs", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> out = lines(r.out);
  ASSERT_EQ(out.size(), 5u) << r.out;
  EXPECT_EQ(out[1], "error maxmsp.test~: \"" + path("maxmsp.test~.md") + "\" is a folder ");
  EXPECT_EQ(out[2], "post maxmsp.test~: maxmsp test processor");
  // Pages written before the failure stay.
  EXPECT_EQ(slurp(path("maxmsp.test_tilda.tex")), expected("exportref.tex"));
  EXPECT_FALSE(fs::exists(path("maxmsp.test~.maxref.xml")));
}

} // namespace
} // namespace maxmsptest
