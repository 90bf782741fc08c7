// Saving where saving goes wrong, for the writers of zorvoverb~.control: "exportdict" (the state as
// JSON) and "writesnapshot" (the stored scenes as XML), through the cases of WriterFaultCases.h in
// one maxhost run.
#include "MaxhostRunner.h"
#include "WriterFaultCases.h"

#include <gtest/gtest.h>

#include <string>

namespace zorvoverbcontroltest {
namespace {

class ControlWriterFaults : public maxhosttest::HostFolderTest {
protected:
    ControlWriterFaults() : HostFolderTest("control_writerfaults_", true) {}
};

TEST_F(ControlWriterFaults, StateAndSnapshots) {
    maxhosttest::expectWriterFaults(
        dir_, {"zorvoverb~.control"}, {":pump", "store a"},
        {{"exportdict", "state.json",
          [](const std::string& bytes) { return bytes.rfind("{\n", 0) == 0 && bytes.find("}\n") != std::string::npos; }},
         {"writesnapshot", "scenes.xml",
          [](const std::string& bytes) { return bytes.find("</vorta.viewer>") != std::string::npos; }}});
}

}  // namespace
}  // namespace zorvoverbcontroltest
