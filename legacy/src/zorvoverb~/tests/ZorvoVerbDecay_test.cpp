// Decay accuracy of zorvoverb~ beside vorta5.zorvoverb~ on one scene: impulse responses rendered
// through maxhost (1 source at 2 m, 8 loudspeakers, 8 internal channels, tr0 2 s, trl 1.5, trm 1,
// trh 0.5, fl 250 Hz, fh 4 kHz, no air absorption), T30 per octave band of the summed output.
#include "AudioFiles.h"
#include "MaxhostRunner.h"
#include "room/VortaDecayCurveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double kDecayRate = 48000.0;
constexpr int kDecayImpulseAt = 12000;

class ZorvoVerbDecay : public maxhosttest::HostFolderTest {
protected:
    ZorvoVerbDecay() : HostFolderTest("zorvoverb_decay_", true) {}

    // The summed output of a render of one impulse (6 s), from the impulse on.
    std::vector<double> render(const std::string& className, const std::vector<std::string>& script,
                               const std::vector<std::string>& box) const {
        std::string error;
        const std::string in = path("impulse.wav"), out = path(className + ".wav");
        {
            auto writer = maxhost::AudioWriter::create(in, 1, kDecayRate, error);
            std::vector<float> data(static_cast<size_t>(6 * kDecayRate), 0.0f);
            data[kDecayImpulseAt] = 1.0f;
            writer->write(data.data(), static_cast<int64_t>(data.size()), error);
        }
        std::vector<std::string> options = {"--in", in, "--out", out};
        const maxhosttest::Result r = script_(className, script, box, options);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        auto reader = maxhost::AudioReader::open(out, error);
        if (!reader) return {};
        std::vector<float> data(static_cast<size_t>(reader->frames() * reader->channels()));
        reader->read(data.data(), reader->frames());
        std::vector<double> sum(static_cast<size_t>(reader->frames()), 0.0);
        for (size_t k = 0; k < data.size(); ++k) sum[k / static_cast<size_t>(reader->channels())] += data[k];
        return std::vector<double>(sum.begin() + kDecayImpulseAt, sum.end());
    }

    maxhosttest::Result script_(const std::string& className, const std::vector<std::string>& lines,
                                const std::vector<std::string>& box, const std::vector<std::string>& options) const {
        return HostFolderTest::script(className, lines, box, options);
    }

    // Octave band around f: a second-order band-pass (bandwidth one octave) run twice, then T30.
    static double BandT30(const std::vector<double>& x, double f) {
        const double w = 2.0 * M_PI * f / kDecayRate;
        const double alpha = std::sin(w) * std::sinh(std::log(2.0) / 2.0 * 1.0 * w / std::sin(w));
        const double a0 = 1.0 + alpha;
        const double b0 = alpha / a0, b2 = -alpha / a0, a1 = -2.0 * std::cos(w) / a0, a2 = (1.0 - alpha) / a0;
        std::vector<double> y = x;
        for (int pass = 0; pass < 2; ++pass) {
            double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            for (double& v : y) {
                const double out = b0 * v + b2 * x2 - a1 * y1 - a2 * y2;
                x2 = x1;
                x1 = v;
                y2 = y1;
                y1 = out;
                v = out;
            }
        }
        std::vector<double> energy(y.size());
        for (size_t k = 0; k < y.size(); ++k) energy[k] = y[k] * y[k];
        return Vorta::testing::DecayTime(Vorta::testing::EnergyDecayCurve(energy), kDecayRate, -5.0, -35.0);
    }
};

TEST_F(ZorvoVerbDecay, OctaveBandDecayTimes) {
    const std::vector<double> older =
        render("zorvoverb~",
               {"source 1 aed 0 0 2", "tr0 2", "trl 1.5", "trm 1", "trh 0.5", "fl 250", "fh 4000", "air 0"},
               {"@numsources", "1", "@numspeakers", "8", "@numinternals", "8"});
    const std::vector<double> newer =
        render("vorta5.zorvoverb~",
               {"/source/1/aed 0 0 2", "/reverb/tr0 2", "/reverb/trl 1.5", "/reverb/trm 1", "/reverb/trh 0.5",
                "/reverb/fl 250", "/reverb/fh 4000", "/reverb/air 0"},
               {"@sources", "1", "@speakers", "8", "@internals", "8"});
    ASSERT_FALSE(older.empty());
    ASSERT_FALSE(newer.empty());
    struct Band {
        double f, expected, tolerance;
    };
    // 8 kHz: 12 %. The decay filter's high shelf is first order at 4 kHz, so the lower half of the
    // 5.7-11 kHz octave still sits in its transition and decays more slowly than the high band's
    // setting; the newer engine, built the same way, measures the same (+11.7 %).
    for (const Band& band : {Band{125.0, 3.0, 0.10}, Band{1000.0, 2.0, 0.05}, Band{8000.0, 1.0, 0.12}}) {
        const double t = BandT30(older, band.f), u = BandT30(newer, band.f);
        std::printf("T30 %5.0f Hz: zorvoverb~ %.3f s, vorta5.zorvoverb~ %.3f s (set %.2f s)\n", band.f, t, u,
                    band.expected);
        RecordProperty("T30_" + std::to_string(int(band.f)), std::to_string(t) + " " + std::to_string(u));
        EXPECT_NEAR(t / band.expected, 1.0, band.tolerance) << band.f;
    }
}

}  // namespace
