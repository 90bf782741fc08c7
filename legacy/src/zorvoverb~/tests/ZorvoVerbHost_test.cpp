// zorvoverb~ as a user meets it: loaded by maxhost, driven by messages and WAV files.
#include "AttributeTable.h"
#include "AudioFiles.h"
#include "MaxhostRunner.h"
#include "WriterFaultCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using maxhosttest::BeyondEnds;
using maxhosttest::beyondEnds;
using maxhosttest::dumpedValues;
using maxhosttest::elementRanges;
using maxhosttest::joined;
using maxhosttest::kNoEnd;
using maxhosttest::listedLists;
using maxhosttest::numbers;
using maxhosttest::PageAttribute;
using maxhosttest::pageAttributes;
using maxhosttest::parseRange;
using maxhosttest::Range;
using maxhosttest::Result;

class ZorvoVerbHost : public maxhosttest::HostFolderTest {
protected:
    ZorvoVerbHost() : HostFolderTest("zorvoverb_test_", true) {}

    Result run(const std::vector<std::string>& lines, const std::vector<std::string>& box,
               const std::vector<std::string>& options = {}) const {
        return HostFolderTest::script("zorvoverb~", lines, box, options);
    }

    // A WAV file of `channels` channels with an impulse at frame 12000 (0.25 s) of each: the
    // engine's gains and distances glide from 0 when it starts.
    std::string impulses(int channels, int frames) const {
        std::string error;
        const std::string file = path("in.wav");
        auto writer = maxhost::AudioWriter::create(file, channels, 48000.0, error);
        std::vector<float> data(static_cast<size_t>(channels) * static_cast<size_t>(frames), 0.0f);
        for (int c = 0; c < channels && frames > 12000; ++c) data[static_cast<size_t>(12000 * channels + c)] = 1.0f;
        writer->write(data.data(), frames, error);
        return file;
    }

    // Channels of a rendered file, one vector each.
    static std::vector<std::vector<float>> channels(const std::string& file) {
        std::string error;
        auto reader = maxhost::AudioReader::open(file, error);
        if (!reader) return {};
        std::vector<float> data(static_cast<size_t>(reader->frames() * reader->channels()));
        reader->read(data.data(), reader->frames());
        std::vector<std::vector<float>> result(static_cast<size_t>(reader->channels()));
        for (size_t k = 0; k < data.size(); ++k) result[k % result.size()].push_back(data[k]);
        return result;
    }

    static double energy(const std::vector<float>& x, size_t from = 0) {
        double e = 0.0;
        for (size_t k = from; k < x.size(); ++k) e += static_cast<double>(x[k]) * x[k];
        return e;
    }

    static bool finite(const std::vector<std::vector<float>>& all) {
        for (const auto& c : all)
            for (float v : c)
                if (!std::isfinite(v)) return false;
        return true;
    }

    const std::vector<std::string> box_ = {"@numsources", "2", "@numspeakers", "4", "@numinternals", "8"};
};

TEST_F(ZorvoVerbHost, DefaultsClipsAndMessages) {
    const Result r = run({"dump tr0", "dump early_start", "dump direct", "dump air", "dump automute",
                          "reverb tr0 200", "dump tr0", "reverb start 80", "dump reverb_start", "reverb start",
                          "early start 150", "dump early_start", "early_start 150", "dump early_start",
                          "direct 20 0 0 0 10 30000", "dump direct", "direct 1 2 3 4 5", "dump direct",
                          "cluster width 3", "cluster distr 0.3", "dump cluster_distr", "reverb foo 3",
                          "numsources 8", "numsources 2", "dump numsources", "source 0 aed 0 0 1", "source 3 xyz 0 1 0",
                          "source", "speaker foo", "delays 1 2", "delays 10 -3 20 30 40 50 60 70", "dump delays",
                          "reverb air 1", "dump air", ":assist in 0", ":assist out 3", ":assist out 4"},
                         box_);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> expected = {
        "outlet 4: tr0 1.9950000047683716",  // float32 attributes print their exact value
        "outlet 4: early_start 22.219999313354492",
        "outlet 4: direct 0. 0. 0. 0. 177. 5657.",
        "outlet 4: air 0",
        "outlet 4: automute 20.",
        "outlet 4: tr0 100.",
        "outlet 4: reverb_start 80.",
        "error zorvoverb~: unknwon message : reverb start (a setting's name and a number expected)",
        "outlet 4: early_start 150.",
        "outlet 4: early_start 120.",
        "outlet 4: direct 10. 0. 0. 0. 20. 20000.",
        "error zorvoverb~: invalid direct parameters 1 2 3 4 5 (6 values expected: gain, low, mid and high gains in dB, "
        "low and high crossovers in Hz)",
        "outlet 4: direct 10. 0. 0. 0. 20. 20000.",
        "error zorvoverb~: invalid cluster parameters width 3 (the word is start, end or distr)",
        "outlet 4: cluster_distr 0.30000001192092896",
        "error zorvoverb~: unknwon message : reverb foo 3 (the name is start, tr0, trl, trm, trh, fl, fh, gain, "
        "modaldensity, air, airfreq or infinite)",
        "error zorvoverb~: could not dynamically change number of sources",
        "outlet 4: numsources 2",
        "error zorvoverb~: invalid source index 0",
        "error zorvoverb~: invalid source index 3",
        "error zorvoverb~: invalid message : source (a source index is expected)",
        "error zorvoverb~: invalid message : speaker foo (a speaker index is expected)",
        "error zorvoverb~: Wrong number of delays (8 expected, one per internal channel; 2 given)",
        "outlet 4: delays 10. 0. 20. 30. 40. 50. 60. 70.",
        "outlet 4: air 1",
        "assist in 0: source #1",
        "assist out 3: speaker #4",
        "assist out 4: dumpout",
    };
    const std::vector<std::string> got = lines(r.out);
    EXPECT_EQ(got, expected) << r.out;
}

// The page's attribute table against the object: every attribute with a clip filter (maxhost's
// ":attributes" lists its ends) gives that range there, also those that declare no minimum or
// maximum (early_width, early_shape), and a value beyond either end of a range the page gives,
// near it or at the float range's edge, comes back as that end; for a list (the filters, the
// delays), each value beyond its own end, all of the list at once.
TEST_F(ZorvoVerbHost, EveryAttributeThatClipsGivesItsRangeOnThePage) {
    const std::map<std::string, PageAttribute> rows = pageAttributes("zorvoverb~", "zorvoverb~");
    std::map<std::string, Range> page;  // the attributes the page gives one range
    for (const auto& [name, row] : rows)
        if (row.range.find(", ") == std::string::npos)
            if (const std::optional<Range> range = parseRange(row.range)) page[name] = *range;
    ASSERT_FALSE(page.empty());

    Result r = run({":attributes"}, box_);
    ASSERT_EQ(r.status, 0) << r.err;
    std::map<std::string, Range> clips;
    for (const std::string& line : lines(r.out)) {
        std::istringstream words(line);
        std::string word, name, end;
        double value = 0.0;
        if (words >> word >> name >> end >> value && word == "attribute" && (end == "min:" || end == "max:")) {
            auto [at, added] = clips.try_emplace(name, kNoEnd, kNoEnd);
            (end == "min:" ? at->second.first : at->second.second) = value;
        }
    }
    const std::map<std::string, std::vector<double>> values = listedLists(r.out);  // in this box
    ASSERT_TRUE(clips.count("early_width") && clips.count("early_shape")) << r.out;
    ASSERT_TRUE(values.count("direct") && values.count("delays")) << r.out;
    auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::fabs(a - b) <= 0.005; };
    for (const auto& [name, clip] : clips) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(page.count(name)) << "clips, and the page gives no range";
        EXPECT_TRUE(same(page[name].first, clip.first) && same(page[name].second, clip.second))
            << "page " << page[name].first << " .. " << page[name].second << ", clip " << clip.first << " .. "
            << clip.second;
    }

    // The counts are fixed once the box is made (their clipping: CreationDictionaryAndCounts), and the
    // early pair's source is held to the sources there are too.
    const std::vector<std::string> fixed = {"numsources", "numspeakers", "numinternals", "early_source"};
    std::vector<std::string> script;
    std::vector<std::pair<std::string, std::vector<double>>> expected;
    for (const auto& [name, range] : page) {
        if (std::find(fixed.begin(), fixed.end(), name) != fixed.end() || values.count(name)) continue;
        const bool whole = rows.at(name).type == "int";
        for (const auto& [end, away] : {std::pair{range.first, -1.0}, std::pair{range.second, 1.0}}) {
            if (std::isnan(end)) continue;
            std::vector<std::string> beyond = {whole ? std::to_string(static_cast<long>(end + away * 3))
                                                     : std::to_string(end + away * std::max(1e-3, std::fabs(end) * 1e-3))};
            if (!whole) {
                beyond.push_back(away < 0 ? "-3.4e38" : "3.4e38");
                // A whole number (an int atom) beyond an end with a fraction clips to that end too.
                const double next = away < 0 ? std::floor(end) : std::ceil(end);
                beyond.push_back(std::to_string(static_cast<long>(next != end ? next : end + away)));
            }
            for (const std::string& value : beyond) {
                script.push_back(name + " " + value);
                script.push_back("dump " + name);
                expected.push_back({name + " " + value, {end}});
            }
        }
    }
    script.insert(script.begin(), {"early_width -1e-7", "dump early_width", "early_shape 3.4e38", "dump early_shape"});
    expected.insert(expected.begin(), {{"early_width -1e-7", {10.0}}, {"early_shape 3.4e38", {1.0}}});

    // The lists with a range on the page: every value beyond its end on one side at once (a value
    // with no end on that side keeps this box's), near it or at the float range's edge.
    size_t lists = 0;
    for (const auto& [name, list] : values) {
        const std::vector<Range> ranges = elementRanges(rows.count(name) ? rows.at(name).range : "", list.size());
        if (ranges.empty()) continue;
        ++lists;
        for (const BeyondEnds& c : beyondEnds(list, ranges)) {
            script.push_back(name + " " + joined(c.sent));
            script.push_back("dump " + name);
            expected.push_back({script[script.size() - 2], c.back});
        }
        script.push_back(name + " " + joined(list));  // this box's values again
    }
    EXPECT_EQ(lists, 5u) << "direct, room, early, cluster and delays give their ranges";

    r = run(script, box_);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("error "), std::string::npos) << r.out;
    const std::vector<std::vector<double>> dumped = dumpedValues(r.out, 4);  // after 4 speakers
    ASSERT_EQ(dumped.size(), expected.size()) << r.out;
    for (size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(expected[k].first);
        ASSERT_EQ(dumped[k].size(), expected[k].second.size()) << joined(dumped[k]);
        for (size_t i = 0; i < dumped[k].size(); ++i)
            EXPECT_NEAR(dumped[k][i], expected[k].second[i], std::fabs(expected[k].second[i]) * 1e-6 + 1e-9)
                << "value " << i << " of " << joined(dumped[k]);
    }
}

// The page's default of a list is the whole list a new box holds (its reference page gives the
// first value alone), and the one "reset NAME" gives back.
TEST_F(ZorvoVerbHost, ThePageGivesTheWholeDefaultOfEveryList) {
    std::vector<std::string> script;
    std::vector<std::pair<std::string, std::vector<double>>> defaults;
    for (const auto& [name, row] : pageAttributes("zorvoverb~", "zorvoverb~")) {
        if (row.type != "float" && row.type != "int") continue;
        const std::vector<double> value = numbers(row.defaultText);
        if (value.size() < 2) continue;
        std::vector<double> other = value;
        for (double& v : other) v += 1.0;
        script.insert(script.end(), {"dump " + name, name + " " + joined(other), "dump " + name, "reset " + name,
                                     "dump " + name});
        defaults.emplace_back(name, value);
    }
    ASSERT_EQ(defaults.size(), 4u) << "the four filters";
    const Result r = run(script, {});  // the page's box: 6 sources, 6 speakers
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::vector<double>> dumped = dumpedValues(r.out, 6);
    ASSERT_EQ(dumped.size(), 3 * defaults.size()) << r.out;
    for (size_t k = 0; k < defaults.size(); ++k) {
        SCOPED_TRACE(defaults[k].first);
        const std::vector<double>& page = defaults[k].second;
        for (const size_t at : {3 * k, 3 * k + 2}) {
            ASSERT_EQ(dumped[at].size(), page.size()) << (at == 3 * k ? "new box " : "reset ") << joined(dumped[at]);
            for (size_t i = 0; i < page.size(); ++i)
                EXPECT_NEAR(dumped[at][i], page[i], 0.005)
                    << (at == 3 * k ? "new box " : "reset ") << joined(dumped[at]) << ", page " << joined(page);
        }
        EXPECT_NE(joined(dumped[3 * k + 1]), joined(dumped[3 * k])) << "the change in between is taken";
    }
}

TEST_F(ZorvoVerbHost, CreationDictionaryAndCounts) {
    Result r = run({"dump numsources", "dump numinternals"}, {"@numsources", "100", "@numspeakers", "2",
                                                             "@numinternals", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "outlet 2: numsources 64")) << r.out;  // 64 inlets, 2 outlets + dump
    EXPECT_TRUE(contains(r.out, "numinternals 2")) << r.out;
    // A count left out of the box takes its default (the host's creation dictionary holds it).
    r = run({"dump numinternals"}, {"@numsources", "2", "@numspeakers", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "outlet 2: numinternals 8")) << r.out;
}

TEST_F(ZorvoVerbHost, DspStatusAndDownsamplingRefusal) {
    const std::string in = impulses(2, 24000);
    const Result r = run({"postdspstatus", "mute 1", "bypass 1", "postdspstatus", "mute 0", "bypass 0",
                          "automute 0", "postdspstate", "downsampling2x 1", "dump downsampling2x",
                          "downsampling2x 0", ":dsp 0", "postdspstatus"},
                         box_, {"--in", in});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "post zorvoverb~: dsp processing is enabled\npost zorvoverb~: dsp is on")) << r.out;
    EXPECT_TRUE(contains(r.out, "post zorvoverb~: dsp processing is muted")) << r.out;
    EXPECT_TRUE(contains(r.out, "post zorvoverb~: auto-mute is disabled")) << r.out;
    EXPECT_TRUE(contains(r.out, "error zorvoverb~: please swith dsp off to change the downsampling2x attribute\n"
                                "outlet 4: downsampling2x 0"))
        << r.out;
    EXPECT_TRUE(contains(r.out, "dsp is off")) << r.out;
}

TEST_F(ZorvoVerbHost, ImpulsesReachEveryLoudspeakerAndClearEmptiesTheTail) {
    const std::string in = impulses(2, 48000);
    Result r = run({"source 1 aed -30 0 2", "source 2 aed 120 0 3"}, box_, {"--in", in, "--out", path("a.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto full = channels(path("a.wav"));
    ASSERT_EQ(full.size(), 4u);
    for (const auto& c : full) EXPECT_GT(energy(c), 1e-4);
    EXPECT_TRUE(finite(full));
    // 0.25 s after the impulse the tail still rings; "clear" empties it.
    r = run({"source 1 aed -30 0 2", "source 2 aed 120 0 3", ":tick 375", "clear", ":tick 375"}, box_,
            {"--in", in, "--out", path("b.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto cleared = channels(path("b.wav"));
    ASSERT_EQ(cleared.size(), 4u);
    const size_t after = 376 * 64;
    for (size_t j = 0; j < 4; ++j) {
        EXPECT_GT(energy(full[j], after), 1e-8) << j;
        EXPECT_LT(energy(cleared[j], after), 1e-6 * energy(full[j], after)) << j;
    }
}

// "downsampling2x" at any host block size: the half-rate path runs on the stream's pairs of
// samples, so blocks of 1 and 3 frames (which once gave silence and dropped a sample a block)
// render the tail of blocks of 64, one sample later.
TEST_F(ZorvoVerbHost, DownsamplingRendersTheSameTailAtEveryBlockSize) {
    const std::string in = impulses(2, 24000);
    std::vector<std::vector<std::vector<float>>> renders;
    for (const char* vs : {"64", "1", "3"}) {
        const std::string out = path(std::string("vs") + vs + ".wav");
        const Result r = run({"source 1 aed -30 0 2", "source 2 aed 120 0 3"},
                             {"@numsources", "2", "@numspeakers", "4", "@numinternals", "8", "@downsampling2x", "1"},
                             {"--in", in, "--out", out, "--vs", vs});
        ASSERT_EQ(r.status, 0) << r.err;
        renders.push_back(channels(out));
        ASSERT_EQ(renders.back().size(), 4u) << vs;
        EXPECT_TRUE(finite(renders.back())) << vs;
    }
    for (size_t k = 1; k < renders.size(); ++k)
        for (size_t j = 0; j < 4; ++j) {
            const double reference = energy(renders[0][j], 12000);
            ASSERT_GT(reference, 1e-4) << j;
            EXPECT_NEAR(energy(renders[k][j], 12000) / reference, 1.0, 0.02) << "render " << k << ", output " << j;
        }
}

// A new box's position attributes hold the engine's own layout (zorvoverb~'s ring: 2 loudspeakers
// at -30 and 30 degrees, 1 m; a source in front), so a form that changes one coordinate keeps the
// others of that place: "speaker 2 azim 90" moves loudspeaker 2 to the right at 1 m, and a source
// there sounds on it alone (the layout once collapsed to the origin and the output fell silent).
TEST_F(ZorvoVerbHost, PositionsStartAtTheEnginesLayoutAndOneCoordinateKeepsTheOthers) {
    const std::vector<std::string> box = {"@numsources", "1", "@numspeakers", "2", "@numinternals", "8"};
    const Result r = run({"dump speakerspositions", "dump sourcespositions", "speaker 2 azim 90", "source 1 dist 2",
                          "dump speakerspositions", "dump sourcespositions", "source 1 azim 90"},
                         box, {"--in", impulses(1, 13000), "--out", path("moved.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    // x = sin(azimuth) x distance, y = cos(azimuth) x distance, z = 0.
    const double s30 = 0.5, c30 = std::sqrt(3.0) / 2;
    const std::vector<std::vector<double>> expected = {
        {-s30, c30, 0, s30, c30, 0}, {0, 1, 0}, {-s30, c30, 0, 1, 0, 0}, {0, 2, 0}};
    std::vector<std::vector<double>> got;
    for (const std::string& line : lines(r.out)) {
        if (line.find("positions ") == std::string::npos) continue;
        std::vector<double> values;
        size_t at = line.find("positions ") + 10;
        while (at < line.size()) {
            size_t used = 0;
            values.push_back(std::stod(line.substr(at), &used));
            at += used + 1;
        }
        got.push_back(values);
    }
    ASSERT_EQ(got.size(), expected.size()) << r.out;
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(got[i].size(), expected[i].size()) << r.out;
        for (size_t j = 0; j < expected[i].size(); ++j) EXPECT_NEAR(got[i][j], expected[i][j], 1e-6) << i << " " << j;
    }
    // The impulse at frame 12000, 2 m away (a quarter of its level at 1 m), on loudspeaker 2 alone.
    const auto out = channels(path("moved.wav"));
    ASSERT_EQ(out.size(), 2u);
    double peaks[2] = {0, 0};
    for (size_t c = 0; c < 2; ++c)
        for (size_t k = 12000; k < 12096; ++k) peaks[c] = std::max(peaks[c], static_cast<double>(std::fabs(out[c][k])));
    EXPECT_GT(peaks[1], 0.05);
    EXPECT_LT(peaks[0], 1e-3 * peaks[1]);
}

// While the tail rings, settings sent at their current values change nothing: the output stays
// bit for bit as without them. "downsampling2x 0" while DSP ran once re-prepared the engine (and
// emptied the tail); "reset" puts every attribute to the default it holds.
TEST_F(ZorvoVerbHost, SettingsAtTheirCurrentValuesChangeNothing) {
    const std::string in = impulses(2, 32000);
    const std::string layout = "speakers aed -45 0 1 45 0 1 135 0 1 -135 0 1";
    const auto render = [&](const std::vector<std::string>& same, const std::string& file) {
        std::vector<std::string> lines{layout, "source 1 aed -30 0 2", "source 2 aed 120 0 3", ":tick 250"};
        lines.insert(lines.end(), same.begin(), same.end());
        lines.push_back(":tick 250");
        const Result r = run(lines, box_, {"--in", in, "--out", path(file)});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.find("error"), std::string::npos) << r.out;
        return channels(path(file));
    };
    const auto plain = render({}, "plain.wav");
    ASSERT_EQ(plain.size(), 4u);
    EXPECT_GT(energy(plain[0], 251 * 64), 1e-8);  // the tail rings where the settings arrive
    const std::vector<std::vector<std::string>> cases = {
        {"downsampling2x 0"},
        {"reset"},
        {layout, "source 2 aed 120 0 3", "tr0 1.995", "direct 0 0 0 0 177 5657", "early start 22.22", "automute 20"},
    };
    for (const auto& same : cases) EXPECT_EQ(render(same, "same.wav"), plain) << same.front();
}

TEST_F(ZorvoVerbHost, BadValuesKeepTheObjectWorking) {
    const std::string in = impulses(2, 24000);
    const std::vector<std::string> script = {
        "tr0 nan", ":tick 1", "tr0 -5", ":tick 1", "tr0 1e30", ":tick 1", "gain inf", ":tick 1",
        "direct nan 0 0 0 10 30000", ":tick 1", "sourcespositions 1e30 -1e30 nan 0 0", ":tick 1",
        "speakerspositions 0 0 0 0 0 0 0 0 0 0 0 0", ":tick 1", "source 1 xyz 0 0 0", ":tick 1",
        "speakers aed 0 0 1 90 0 1", ":tick 1", "early foo bar", "reverb tr0 foo", "source 1 aed foo 0 1",
        "speaker 9 aed 0 0 1", "modaldensity 0", "reverb_start -10", "early_end 0", "cluster_end 0",
        "numinternals 3", "delays foo 1 2 3 4 5 6 7", "airfreq 1e9", "air 1", "infinite 1", ":tick 1",
        "infinite 0", "tr0 20", ":tick 1", "tr0 0.1", ":tick 1"};
    std::vector<std::string> sweep = script;
    for (int i = 0; i < 40; ++i) {
        sweep.push_back("source 1 aed " + std::to_string(i * 9) + " 0 " + std::to_string(0.1 + i * 0.5));
        sweep.push_back(":tick 1");
    }
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--in", in, "--out", path("c.wav")},
          std::vector<std::string>{"--threaded", "--in", in, "--out", path("c.wav")}}) {
        const Result r = run(sweep, box_, options);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(contains(r.out, "bug zorvoverb~")) << r.out;
        const auto out = channels(path("c.wav"));
        ASSERT_EQ(out.size(), 4u);
        EXPECT_TRUE(finite(out));
    }
}

}  // namespace

namespace {

// Bad input as a user meets it, one row a case: the console says what was refused or assumed, the
// output stays finite and within the row's level, and a later impulse still comes through. The
// input holds impulses of 0.5 at 0.25 s and 0.75 s; a source 1 m away never sounds louder than
// that (the direct gain is 1/d^2 from 0.3 m on: a close source is up to 11 times louder).
class ZorvoVerbBadInput : public ZorvoVerbHost {
protected:
    enum class Fault { none, nan, inf, huge };

    std::string input(Fault fault) const {
        std::vector<float> x(48000, 0.0f);
        x[12000] = 0.5f;
        x[36000] = 0.5f;
        if (fault == Fault::nan) std::fill(x.begin() + 20000, x.begin() + 20064, std::numeric_limits<float>::quiet_NaN());
        if (fault == Fault::inf) x[20000] = -std::numeric_limits<float>::infinity();
        if (fault == Fault::huge) x[20000] = 3e38f;
        std::string error;
        auto writer = maxhost::AudioWriter::create(path("in.wav"), 1, 48000.0, error);
        writer->write(x.data(), static_cast<long>(x.size()), error);
        return path("in.wav");
    }

    static double peak(const std::vector<std::vector<float>>& all, size_t from = 0) {
        double p = 0;
        for (const auto& c : all)
            for (size_t k = from; k < c.size(); ++k) p = std::max(p, static_cast<double>(std::fabs(c[k])));
        return p;
    }
};

TEST_F(ZorvoVerbBadInput, IsRefusedOrClampedWithAWordAndTheReverbGoesOn) {
    struct Case {
        std::vector<std::string> box;
        std::vector<std::string> script;
        Fault fault;
        std::vector<std::string> console;  // these lines, in this order
        double level;                      // the output's peak at most
    };
    const std::vector<std::string> oneByTwo = {"@numsources", "1", "@numspeakers", "2", "@numinternals", "8"};
    const std::string error = "error zorvoverb~: ";
    const Case cases[] = {
        {{}, {}, Fault::none,
         {"warn zorvoverb~: counts not given in the box take their defaults: numsources 6, numspeakers 6, numinternals 8"}, 6},
        {{"@numsources", "1"}, {}, Fault::none,
         {"warn zorvoverb~: counts not given in the box take their defaults: numspeakers 6, numinternals 8"}, 6},
        // The attribute filters clip the counts without a word: 1 source, 64 speakers, 2 internals.
        {{"@numsources", "0", "@numspeakers", "65", "@numinternals", "1"},
         {"dump numsources", "dump numspeakers", "dump numinternals"}, Fault::none,
         {"outlet 64: numsources 1", "outlet 64: numspeakers 64", "outlet 64: numinternals 2"}, 6},
        // Inverted or unreachable early ranges: taps in order, within the tap line.
        {oneByTwo, {"source 1 aed 0 0 1", "early_start 500", "early_end 30"}, Fault::none, {}, 0.5},
        {oneByTwo, {"source 1 aed 0 0 1", "early_start 120", "early_end 120"}, Fault::none, {}, 0.5},
        {oneByTwo, {"source 1 aed 0 0 1", "early start 500", "early end -50", "cluster start 400", "cluster end 0"},
         Fault::none, {}, 0.5},
        {oneByTwo,
         {"tr0 foo", "reverb tr0 foo", "reverb", "early foo 3", "direct 1 2 3", "direct 1 2 foo 4 5 6", "delays 1 2",
          "source 1 aed nan 0 1", "source 1 aed 1e39 0 1", "source 1 foo 0 0 1", "source 0 xyz 0 1 0", "speaker 9 aed 0 0 1",
          "speakers aed 1", "mute foo", "bypass nan", "automute foo", "downsampling2x foo",
          "reverb tr0 1e39", "timestructure 1 2", "timestructure 1 2 3 4 5 6 7 8 foo", "early_source foo",
          "source 1 aed 0 0 1"},
         Fault::none,
         {error + "invalid message : tr0 foo (foo is not a number)",
          error + "unknwon message : reverb tr0 foo (foo is not a number)",
          error + "unknwon message : reverb (a setting's name and a number expected)",
          error + "invalid early parameters foo 3 (the word is start, end, distr, width or shape)",
          error + "invalid direct parameters 1 2 3 (6 values expected: gain, low, mid and high gains in dB, low and high "
                  "crossovers in Hz)",
          error + "invalid message : direct 1 2 foo 4 5 6 (foo is not a number)",
          error + "Wrong number of delays (8 expected, one per internal channel; 2 given)",
          error + "error reading source coordinates: the azimuth nan is not a number",
          error + "error reading source coordinates: the azimuth 1e+39 is out of range",
          error + "unknown coordinate type foo", error + "invalid source index 0",
          error + "invalid message : speaker 9 aed 0 0 1 (invalid speaker index 9)",
          error + "invalid message : speakers aed 1 (not enough loudspeakers positions. expected 2 loudspeakers positions)",
          error + "invalid message : mute foo (foo is not a number)", error + "invalid message : bypass nan (nan is not a number)",
          error + "invalid message : automute foo (foo is not a number)",
          error + "invalid message : downsampling2x foo (foo is not a number)",
          error + "unknwon message : reverb tr0 1e+39 "
                  "(1e+39 is out of range)",
          error + "invalid timestructure parameters 1 2 (9 values expected: early start, end, distr, width, shape, "
                  "cluster start, end, distr and reverb start)",
          error + "invalid message : timestructure 1 2 3 4 5 6 7 8 foo (foo is not a number)",
          error + "invalid message : early_source foo (foo is not a number)"},
         0.5},
        // Values beyond the ranges are clipped by the attributes (no word, as Max's filters do). The
        // late gain at its top of +30 dB, endless, from a source at the 0.3 m limit: 50 at most.
        {oneByTwo,
         {"tr0 -5", "tr0 1e30", "gain 1e30", "modaldensity 0", "airfreq 1e9", "automute -3", "early_width 1e9",
          "source 1 aed 0 0 1e30", "source 1 aed 0 0 0", "speakers aed 0 0 0 0 0 0", "infinite 1", "early_source 9"},
         Fault::none, {}, 50},
        {oneByTwo, {"source 1 aed 0 0 1", "exportdict /dev/full", "exportdict /nonexistent-folder/state.json"},
         Fault::none,
         {error + "could not create /dev/full (\"/dev/full\" is a character device, not a file)",
          error + "could not create /nonexistent-folder/state.json (\"/nonexistent-folder/state.json\" cannot be "
                  "written: No such file or directory (the folder \"/nonexistent-folder\" does not exist))"},
         0.5},
        {oneByTwo, {"source 1 aed 0 0 1"}, Fault::nan, {}, 0.5},
        {oneByTwo, {"source 1 aed 0 0 1"}, Fault::inf, {}, 0.5},
        {oneByTwo, {"source 1 aed 0 0 1", "infinite 1"}, Fault::huge, {}, 1e6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.script) + " " + ::testing::PrintToString(c.box));
        const Result r = run(c.script, c.box, {"--in", input(c.fault), "--out", path("out.wav")});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.find("bug zorvoverb~"), std::string::npos) << r.out;
        size_t from = 0;
        for (const std::string& line : c.console) {
            const size_t at = r.out.find(line + "\n", from);
            ASSERT_NE(at, std::string::npos) << line << "\n" << r.out;
            from = at + line.size();
        }
        const auto out = channels(path("out.wav"));
        ASSERT_FALSE(out.empty());
        ASSERT_TRUE(finite(out));
        EXPECT_LE(peak(out), c.level);
        EXPECT_GT(peak(out, 36000 + 4800), 1e-4);  // the impulse at 0.75 s comes through
    }
}

// The perform routine takes its block length in its arguments when DSP starts (the 32-bit chain),
// so no host can hand it a longer block than announced: maxhost --perform-vs stops at the first
// block and says why, before the object sees anything.
TEST_F(ZorvoVerbHost, ABlockLongerThanAnnouncedCannotReachIt) {
    const Result r = run({}, box_, {"--in", impulses(2, 4800), "--out", path("out.wav"), "--vs", "64", "--perform-vs", "200"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--perform-vs: the object's 32-bit perform routine takes only blocks of the --vs frames DSP "
                         "started with"),
              std::string::npos)
        << r.err;
}

// The extremes of the input, one turn each of a few tenths of a second in every path of the
// engine: samples at the float range's end, ±1e38 on every source, ±FLT_MAX alternating, a
// full-scale square, NaN and infinities mixed in; angular panning (two loudspeakers) and 2-D
// vector-base panning (eight), at the host rate and at half of it, bypassed, with the settings of
// a new box and with the loudest ones. The external holds every finite sample within ±1e6 and
// reads the others as silence: every output sample stays finite and below the stated level.
TEST_F(ZorvoVerbBadInput, InputExtremesStayFiniteAndBelowTheStatedLevel) {
    constexpr int kSources = 4, kSegmentFrames = 1024, kExtremes = 5, kTurnBlocks = kExtremes * kSegmentFrames / 64;
    const float big = std::numeric_limits<float>::max(), inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float mixed[] = {big, nan, -inf, -big, inf, 1e30f};
    std::vector<float> turn;  // one turn of the extremes, interleaved
    for (int e = 0; e < kExtremes; ++e)
        for (int t = 0; t < kSegmentFrames; ++t)
            for (int s = 0; s < kSources; ++s) {
                const float values[] = {big, t < kSegmentFrames / 2 ? 1e38f : -1e38f, (t + s) % 2 == 0 ? big : -big,
                                        (t / 55) % 2 == 0 ? 1.0f : -1.0f, mixed[(t + s) % 6]};
                turn.push_back(values[e]);
            }
    // The loudest settings: every source at the listener (taken as 0.3 m), every section gain at
    // its top (+10 dB) and its bands at +30 dB, the late gain at +30 dB, an endless tail.
    std::vector<std::string> loudest{"gain 30", "infinite 1"};
    for (int s = 1; s <= kSources; ++s) loudest.push_back("source " + std::to_string(s) + " aed 0 0 0");
    for (const char* section : {"direct", "room", "early", "cluster"})
        loudest.push_back(std::string(section) + " 10 30 30 30 177 5657");
    // The levels: within 20 times the input bound (1e6) with the settings of a new box, within
    // 1e15 with the loudest ones (they reach about 7e12, through the room and cluster filters' +40 dB
    // each), twenty orders of magnitude from the float range.
    const double newBoxLevel = 20 * 1e6, loudestLevel = 1e15;
    struct Case {
        int speakers;
        bool halfRate;
    };
    for (const Case c : {Case{2, false}, Case{8, false}, Case{8, true}}) {
        SCOPED_TRACE(std::to_string(c.speakers) + " loudspeakers" + (c.halfRate ? ", half rate" : ""));
        std::vector<std::string> lines;
        std::vector<std::string> turns;
        std::vector<double> levels;
        auto addTurn = [&](const std::string& name, double level) {
            lines.push_back(":tick " + std::to_string(kTurnBlocks));
            turns.push_back(name);
            levels.push_back(level);
        };
        addTurn("a new box", newBoxLevel);
        lines.push_back("bypass 1");
        addTurn("bypassed", 1e6);
        lines.push_back("bypass 0");
        lines.insert(lines.end(), loudest.begin(), loudest.end());
        addTurn("loudest settings", loudestLevel);
        addTurn("loudest settings, later", loudestLevel);
        std::vector<float> input;
        for (size_t k = 0; k < turns.size(); ++k) input.insert(input.end(), turn.begin(), turn.end());
        std::vector<std::string> box{"@numsources", std::to_string(kSources), "@numspeakers", std::to_string(c.speakers),
                                     "@numinternals", "8"};
        if (c.halfRate) box.insert(box.end(), {"@downsampling2x", "1"});
        const Result r = run(lines, box, {"--in", writeWav("extremes.wav", kSources, input, 48000.0), "--out", path("out.wav")});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.find("error"), std::string::npos) << r.out;
        const auto out = channels(path("out.wav"));
        ASSERT_EQ(out.size(), static_cast<size_t>(c.speakers));
        const size_t frames = static_cast<size_t>(kTurnBlocks) * 64;
        for (size_t k = 0; k < turns.size(); ++k) {
            double loudest = 0.0;
            for (const auto& channel : out) {
                ASSERT_EQ(channel.size(), turns.size() * frames);
                for (size_t i = k * frames; i < (k + 1) * frames; ++i) {
                    ASSERT_TRUE(std::isfinite(channel[i])) << turns[k] << ", frame " << i - k * frames;
                    loudest = std::max(loudest, static_cast<double>(std::fabs(channel[i])));
                }
            }
            EXPECT_LE(loudest, levels[k]) << turns[k];
        }
    }
}

// "exportdict" where saving goes wrong (WriterFaultCases.h), all cases in one run.
TEST_F(ZorvoVerbHost, ExportdictThroughTheWriterFaults) {
    maxhosttest::expectWriterFaults(dir_, {"zorvoverb~"}, {"tr0 2.5"},
                                    {{"exportdict", "state.json", [](const std::string& bytes) {
                                          return bytes.rfind("{\n", 0) == 0 && bytes.find("\"tr0\" : 2.5") != std::string::npos &&
                                                 bytes.find("}\n") != std::string::npos;
                                      }}});
}

}  // namespace
