// The viewers' readers of outside files ("readsnapshot", "backgroundimage"; in vorta.viewer,
// vorta.viewer.embedded and zorvoverb~.control) handed what a user may name by mistake in place
// of a real file: one maxhost session a table, within a memory limit, each case followed by lines
// that must still take effect. A reader that blocked (a fifo's open) or read without end
// (/dev/zero) would hang the session until the test's time-out, or exceed the limit.
#pragma once

#include "OutsideFileCases.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace viewertest {

using maxhosttest::OutsideFileCase;

// What the session may use: JUCE, the X libraries and the sanitizers' own needs fit well within
// it; a file read into memory without end does not.
constexpr unsigned kOutsideFileMegabytes = 1024;

// The neighbours of a real file named `name` (in `dir`), and /dev/zero itself.
inline std::vector<OutsideFileCase> viewerOutsideFileCases(const std::filesystem::path& dir, const std::string& name,
                                                           std::uint64_t maxBytes) {
    std::vector<OutsideFileCase> cases = maxhosttest::makeOutsideFileCases(dir, name, maxBytes);
    cases.push_back({"/dev/zero", "/dev/zero", "is a character device, not a file"});
    return cases;
}

// A snapshot file of one scene, "kept", at `path`.
inline std::string writeSnapshotFile(const std::string& path) {
    std::ofstream(path) << "<vorta.viewer><snapshot name=\"kept\"><source index=\"1\" x=\"1\" y=\"0\" z=\"0\"/>"
                           "</snapshot></vorta.viewer>\n";
    return path;
}

// A red picture of 4 x 2 pixels, as PNG, at `path`.
inline std::string writeRedPicture(const std::string& path) {
    juce::Image red(juce::Image::RGB, 4, 2, true);
    red.clear(red.getBounds(), juce::Colours::red);
    juce::FileOutputStream stream{juce::File(path)};
    EXPECT_TRUE(stream.openedOk());
    juce::PNGImageFormat().writeImageToStream(red, stream);
    return path;
}

// The red pixels of a PNG file (none when it cannot be read).
inline int redPixelsOf(const std::string& png) {
    const juce::Image image = juce::ImageFileFormat::loadFrom(juce::File(png));
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            const juce::Colour c = image.getPixelAt(x, y);
            n += c.getRed() > 200 && c.getGreen() < 60 && c.getBlue() < 60 ? 1 : 0;
        }
    return n;
}

// Source 1 moved to k + 2 m ahead (a new viewer holds it 1 m ahead) after case k, and the line
// that reports it.
inline std::vector<std::string> moveSourceAfter(size_t k) {
    return {"source 1 aed 0 0 " + std::to_string(k + 2), ":pump"};
}
inline std::string sourceMovedAfter(size_t k) { return "outlet 0: source 1 aed 0. 0. " + std::to_string(k + 2) + "."; }

// One maxhost session of a reader's table.
struct RefusalSession {
    std::string external;
    std::vector<std::string> box;     // the box arguments
    std::vector<std::string> before;  // the script lines before the cases
    std::string selector;             // the reader's message: "SELECTOR PATH" for each case
    std::function<std::vector<std::string>(size_t)> after;  // lines after case k that must take effect
    std::function<std::string(size_t)> effect;               // the output line showing they did
    std::vector<std::string> last;                           // the script lines after the cases
};

// Runs the session within kOutsideFileMegabytes. Each case must post exactly one error line,
// "error EXTERNAL: error loading file PATH: " and the gate's refusal ("PATH" and its fault),
// followed by the line effect(k), in that order; nothing is posted at bug level. The session's
// result is returned for the caller's own checks.
inline maxhosttest::Result expectRefusals(const std::filesystem::path& dir, const RefusalSession& session,
                                          const std::vector<OutsideFileCase>& cases) {
    const std::string& external = session.external;
    std::vector<std::string> lines = session.before;
    for (size_t k = 0; k < cases.size(); ++k) {
        lines.insert(lines.end(), {session.selector + " " + cases[k].path, ":pump"});
        const std::vector<std::string> valid = session.after(k);
        lines.insert(lines.end(), valid.begin(), valid.end());
    }
    lines.insert(lines.end(), session.last.begin(), session.last.end());
    std::vector<std::string> args;
    for (const std::string& line : lines) args.insert(args.end(), {"-e", line});
    args.push_back(external);
    args.insert(args.end(), session.box.begin(), session.box.end());
    maxhosttest::Result r = maxhosttest::runMaxhostWithin(dir, args, kOutsideFileMegabytes);
    EXPECT_EQ(r.status, 0) << r.err;
    // The error lines and the effects, in the order posted.
    std::vector<std::string> effects, seen;
    for (size_t k = 0; k < cases.size(); ++k) effects.push_back(session.effect(k));
    for (const std::string& line : maxhosttest::HostFolderTest::lines(r.out))
        if (line.rfind("error ", 0) == 0 || line.rfind("bug ", 0) == 0 ||
            std::find(effects.begin(), effects.end(), line) != effects.end())
            seen.push_back(line);
    size_t at = 0;
    for (size_t k = 0; k < cases.size(); ++k) {
        const OutsideFileCase& c = cases[k];
        SCOPED_TRACE(external + " " + session.selector + ": " + c.label);
        const std::string refused =
            "error " + external + ": error loading file " + c.path + ": \"" + c.path + "\" " + c.fault;
        if (at + 2 > seen.size()) {
            ADD_FAILURE() << "no refusal and effect for the case\n" << r.out;
            return r;
        }
        EXPECT_EQ(seen[at].rfind(refused, 0), 0u) << seen[at];
        EXPECT_EQ(seen[at + 1], effects[k]);
        at += 2;
    }
    EXPECT_EQ(at, seen.size()) << r.out;
    return r;
}

}  // namespace viewertest
