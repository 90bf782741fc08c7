// zorvoverb~'s attribute metadata, read in process as the host's inspector reads it.
#include <maxsdk.h>
#include <maxsdk_host.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "legacyzorvomax.h"

namespace {

// Loads the zorvoverb~ class into the test process once, then gives each test its own box and
// reads the attributes' labels, ranges, defaults and order through legacy::MaxAttribute. No audio
// is processed. The class pointer is shared by the whole suite, whereas the object and the lines
// it prints belong to one test.
class ZorvoVerbAttributes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        maxsdk::host::configure({});
        auto loaded = maxsdk::host::loadExternal("zorvoverb~", ZORVO_BINARY_DIR "/externals");
        ASSERT_NE(loaded.cls, nullptr) << loaded.error;
        cls = loaded.cls;
    }
    void SetUp() override {
        // Set before the object is made, so lines printed during creation are collected too.
        maxsdk::host::setLineSink([this](std::string_view line) { lines.emplace_back(line); });
        std::string error;
        std::vector<t_atom> box;
        // Three sources, while the table below expects the default 6: the metadata must show the
        // declared default, not the box's current value.
        maxsdk::host::parseText("@numsources 3 @numspeakers 5 @numinternals 8", box, error);
        x = maxsdk::host::newObject(cls, box, error);
        ASSERT_NE(x, nullptr) << error;
    }
    void TearDown() override {
        // TearDown also runs when SetUp failed, and x is then null. The object is freed before the
        // sink goes, because the sink writes into this fixture's lines and must not outlive it.
        if (x != nullptr) maxsdk::host::freeObject(x);
        maxsdk::host::setLineSink(nullptr);
    }
    // "-" is the fallback for a property that has no value, and the table of cases uses the same
    // mark.
    std::string meta(const char* attribute, const char* property) const {
        return legacy::MaxAttribute(x, gensym(attribute)).GetValueOf(gensym(property), "-").c_str();
    }

    static inline t_class* cls = nullptr;
    t_object* x = nullptr;
    std::vector<std::string> lines;
};

TEST_F(ZorvoVerbAttributes, OrdersLabelsRangesAndDefaults) {
    struct Case {
        const char* name;
        const char* label;
        const char* minimum;
        const char* maximum;
        const char* defaultText;
        long order;  // 0: none
    };
    // A "-" says the property must be absent: "early_width" has a default of 30 but neither
    // minimum nor maximum.
    const Case cases[] = {
        {"numsources", "number of sources", "1", "64", "6", 1},
        {"numinternals", "number of internal channels for FDN", "2", "16", "8", 3},
        {"tr0", "global decay time", "0.1", "100", "1.995", 6},
        {"gain", "late reverberation gain", "-30", "30", "0", 15},
        {"modaldensity", "modal density", "0.2", "4", "0.86", 0},
        {"early_width", "early width", "-", "-", "30", 24},
        {"early_shape", "early shape", "-", "-", "0.5", 25},
        {"cluster_distr", "cluster distribution centroid", "0.1", "0.9", "0.5", 28},
        {"reverb_start", "reverb start", "1", "500", "95.37", 0},
        {"automute", "threshold for auto-muting", "0", "500", "20", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const legacy::MaxAttribute attribute(x, gensym(c.name));
        ASSERT_TRUE(attribute.Exists());
        EXPECT_EQ(std::string(attribute.GetLabel("-").c_str()), c.label);
        // The layer shows float properties with two decimals ("1.995" reads "2.00").
        for (const auto& [property, expected] : {std::pair{"minvalue", c.minimum}, std::pair{"maxvalue", c.maximum},
                                                 std::pair{"default", c.defaultText}}) {
            const std::string got = meta(c.name, property);
            if (std::string(expected) == "-") {
                EXPECT_EQ(got, "-") << property;
            } else {
                // Rounding to two decimals moves a value by up to 0.005, as from 1.995 to 2.00;
                // the extra 0.0001 absorbs floating-point error. If the property is missing, got
                // is "-", on which stod throws, so the test fails then as well.
                EXPECT_NEAR(std::stod(got), std::stod(expected), 0.0051) << property << " " << got;
            }
        }
        EXPECT_EQ(attribute.HasOrder(), c.order != 0);
        // The order is read only where one is expected; for the others HasOrder being false is the
        // whole check.
        if (c.order != 0) {
            EXPECT_EQ(attribute.GetOrder(), c.order);
        }
    }
    // Both answers are checked, so a CanBeReset that gave the same result for every attribute
    // would fail.
    EXPECT_FALSE(legacy::MaxAttribute(x, gensym("numspeakers")).CanBeReset());
    EXPECT_TRUE(legacy::MaxAttribute(x, gensym("tr0")).CanBeReset());
    EXPECT_EQ(meta("tr0", "units"), "sec");
    EXPECT_EQ(meta("air", "style"), "onoff");
    EXPECT_EQ(meta("direct", "category"), "filters");
}

TEST_F(ZorvoVerbAttributes, DocumentationAttributes) {
    // The documentation attributes carry their text in the label, so GetLabel is what reads it.
    const legacy::MaxAttribute digest(x, gensym("classdigest"));
    EXPECT_TRUE(digest.IsInvisible());
    EXPECT_EQ(std::string(digest.GetLabel("-").c_str()), "Room reverberator.");
    EXPECT_EQ(std::string(legacy::MaxAttribute(x, gensym("classdescription")).GetLabel("-").c_str()),
              "zorvoverb is a room reverberator with a 'low level' control interface.");
    const std::string version = legacy::MaxAttribute(x, gensym("externalversion")).GetLabel("-").c_str();
    // rfind from position 0 tests the prefix only, which leaves the build text after it free to
    // change.
    EXPECT_EQ(version.rfind("4.7.6 (Build ", 0), 0u) << version;
    EXPECT_NE(version.find(") (32 bits float)"), std::string::npos) << version;
    // Searched as a substring, so the list may name other objects as well.
    EXPECT_NE(std::string(legacy::MaxAttribute(x, gensym("classseealso")).GetLabel("-").c_str()).find("zorvoverb~.control"),
              std::string::npos);
}

}  // namespace
