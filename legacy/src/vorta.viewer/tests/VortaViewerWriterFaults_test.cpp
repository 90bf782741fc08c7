// Saving where saving goes wrong, for every writer of the older viewers and of the older
// externals' shared layer: "exportdict" (the state as JSON) and "writesnapshot" (the stored
// scenes as XML) of vorta.viewer and vorta.viewer.embedded, each through the cases of
// WriterFaultCases.h in one maxhost run per external.
#include "MaxhostRunner.h"
#include "WriterFaultCases.h"

#include <gtest/gtest.h>

#include <string>

namespace viewertest {
namespace {

bool wholeJson(const std::string& bytes) {
    return bytes.rfind("{\n", 0) == 0 && bytes.size() > 4 && bytes.compare(bytes.size() - 2, 2, "}\n") == 0;
}
bool wholeSnapshots(const std::string& bytes) {
    return bytes.find("<vorta.viewer") != std::string::npos && bytes.find("</vorta.viewer>") != std::string::npos;
}

class ViewerWriterFaults : public maxhosttest::HostFolderTest {
protected:
    ViewerWriterFaults() : HostFolderTest("viewer_writerfaults_", true) {}
};

TEST_F(ViewerWriterFaults, TheWindowViewer) {
    maxhosttest::expectWriterFaults(dir_, {"vorta.viewer", "@numsources", "2"}, {":pump", "store a"},
                                    {{"exportdict", "state.json", wholeJson},
                                     {"writesnapshot", "scenes.xml", wholeSnapshots}});
}

TEST_F(ViewerWriterFaults, TheEmbeddedViewer) {
    maxhosttest::expectWriterFaults(dir_, {"vorta.viewer.embedded", "@numsources", "2"}, {":pump", "store a"},
                                    {{"exportdict", "state.json", wholeJson},
                                     {"writesnapshot", "scenes.xml", wholeSnapshots}});
}

}  // namespace
}  // namespace viewertest
