#pragma once
// Ambisonic encoders: first-order B-format (3 horizontal or 4 channels) and higher-order
// ambisonics in two dimensions (2N + 1 channels: (0,0), then (l,-l) before (l,+l)) or three
// (ACN order, (N + 1)^2 channels). Gain-only panners: a source's row of encoding gains is
// recomputed when it moves and reached through the gain ramp. Loudspeaker positions play no
// part. Threads: as every panner, setters and processing serialised by the owner.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "harmonics/ZorvoDspSphericalHarmonics.h"
#include "pan/VortaPan.h"

namespace legacy {
namespace Vorta {

// The text of an ambisonic encoder's settings (also written by the near-field encoders).
struct HoaEncodingInfos {
    int order = 0;
    int normalization = 1;
    bool nfcCompensation = false;
    bool nfcHighPass = false;
    float nfcSpeakersRadius = 1.0f;  // metres
    int computationMode = 0;         // 0 precise, 1 fast

    // Six lines "order : ", "encoding norm : ", "nfc compensation : ", "nfc high pass : ",
    // "nfc speakers radius : <r> m", "computation mode : ", each ended by a newline.
    void Print(std::ostream& stream) const;
};

// The name of a normalisation code ("SN3D", ...); empty for a code outside 0..6.
std::string HoaNormalizationName(int code);

class AmbisonicPanning : public AmplitudePanning {
public:
    AmbisonicPanning(int numSources, int numSpeakers);
    void UpdateSpeakerPositions(const zorvodsp::Point3*) override {}
    // "W", "X", "Y", "Z"; empty outside the outputs.
    zorvodsp::String GetOutputDescription(int index) const override;
    bool Is2DPanner() const override { return GetNumSpeakers() != 4; }
    void Convert(const zorvodsp::Point3& position, float* gains, int sourceIndex) override;
};

class HOAPanning : public AmplitudePanning {
public:
    HOAPanning(int numSources, int numSpeakers, int dimension);
    ~HOAPanning() override;

    void UpdateSpeakerPositions(const zorvodsp::Point3*) override {}
    using Pan::SetEncodingNormalization;
    // A code not usable in the dimension gives its default (SN3D, SN2D); every source is re-panned
    // through the ramp.
    void SetEncodingNormalization(const int& code) override;
    // Takes effect at the next position update.
    void SetHoaComputationMode(const std::string& name) override;
    void SetHoaComputationMode(const int& mode) override;
    void PrintInfos(std::vector<std::string>& lines) override;
    // The ambisonic channel name, "dumpout" outside the outputs.
    zorvodsp::String GetOutputDescription(int index) const override;
    void Convert(const zorvodsp::Point3& position, float* gains, int sourceIndex) override;

    int GetOrder() const { return order_; }
    int GetNormalization() const { return normalization_; }
    int GetDimension() const { return dimension_; }
    int GetComputationMode() const { return evaluator_ ? evaluator_->GetPrecisionMode() : 0; }
    // True when the gains are evaluated in double precision (orders above 20 in 3-D, 25 in 2-D).
    bool UsesDoublePrecision() const;

protected:
    // The panners finish construction by panning every source (Convert is theirs by then).
    void PanAllSources();
    HoaEncodingInfos encodingInfos() const;

    int dimension_;
    int order_;
    int normalization_;
    std::vector<float> gainsScratch_;
    std::vector<double> gainsDouble_;
    std::unique_ptr<zorvodsp::SphericalHarmonics> evaluator_;
};

class HOA2DPanning : public HOAPanning {
public:
    HOA2DPanning(int numSources, int numSpeakers);
    bool Is2DPanner() const override { return true; }
};

class HOA3DPanning : public HOAPanning {
public:
    HOA3DPanning(int numSources, int numSpeakers);
    bool Is2DPanner() const override { return false; }
};

}  // namespace Vorta
}  // namespace legacy
