/*
 * Turns a source position into a row of ambisonic encoding gains: closed formulas serve the 3- and
 * 4-channel B-format, a spherical harmonic evaluator the higher orders. Convert does this for both
 * families; it first reduces the position to a direction, then fills one gain per output. In the
 * higher-order panners the evaluator holds the normalisation and precision that Convert uses, so a
 * new normalisation has to reach it before the sources are re-panned. The concrete panners pan
 * every source at the end of construction, and the information text is built from the same
 * settings.
 */
#include "pan/VortaAmbisonicPanning.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "geometry/ZorvoDspGeometry.h"
#include "harmonics/ZorvoDspHoaConventions.h"
#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace Vorta {

namespace {

// The encoded direction of a position: a non-finite coordinate makes it the origin (encoded as
// azimuth 0, elevation 0), and coordinates are scaled by the largest magnitude so that huge
// positions do not overflow the norm. Only the direction matters to the encoders.
zorvodsp::Point3 EncodingDirection(const zorvodsp::Point3& p) {
    // A NaN or an infinity would pass through atan2 and the norm into the gains. The origin gives
    // finite ones, as atan2(0, 0) is 0.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return zorvodsp::Point3();
    const float largest = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    // Coordinates within [-1, 1] cannot overflow when squared and pass unchanged. Beyond that (0,
    // 3, 0) becomes (0, 1, 0), and (3e38, 3e38, -3e38) becomes (1, 1, -1).
    if (largest == 0.0f || largest <= 1.0f) return p;
    zorvodsp::Point3 scaled = p;
    scaled.x = p.x / largest;
    scaled.y = p.y / largest;
    scaled.z = p.z / largest;
    return scaled;
}

}  // namespace

std::string HoaNormalizationName(int code) {
    static const char* const names[] = {"Unnormalized", "SN3D", "SN2D", "N3D", "N2D", "FuMa", "RONB"};
    // The code is the index into the table, so the order of the names must follow the numbering of
    // the codes.
    return code >= 0 && code <= 6 ? names[code] : "";
}

void HoaEncodingInfos::Print(std::ostream& stream) const {
    std::ostringstream radius;
    // The radius gets a stream of its own so that its decimal mark stays a point whatever the
    // locale of the caller's stream: 1.5 is written "1.5", 1.0 is written "1".
    radius.imbue(std::locale::classic());
    radius << nfcSpeakersRadius;
    stream << "order : " << order << "\n";
    stream << "encoding norm : " << HoaNormalizationName(normalization) << "\n";
    stream << "nfc compensation : " << (nfcCompensation ? "true" : "false") << "\n";
    stream << "nfc high pass : " << (nfcHighPass ? "true" : "false") << "\n";
    stream << "nfc speakers radius : " << radius.str() << " m\n";
    // A mode other than 1 reads as precise, including values outside the two known ones.
    stream << "computation mode : " << (computationMode == 1 ? "fast" : "precise") << "\n";
}

AmbisonicPanning::AmbisonicPanning(int numSources, int numSpeakers) : AmplitudePanning(numSources, numSpeakers) {
    // Panning has to wait for this constructor: a virtual call made in the base constructor would
    // not reach this class's Convert.
    UpdateAllSources(true);
}

zorvodsp::String AmbisonicPanning::GetOutputDescription(int index) const {
    static const char* const names[] = {"W", "X", "Y", "Z"};
    // The last test keeps the index inside the four names when there are more than four outputs.
    if (index < 0 || index >= GetNumSpeakers() || index > 3) return zorvodsp::String("");
    return zorvodsp::String(names[index]);
}

void AmbisonicPanning::Convert(const zorvodsp::Point3& source, float* gains, int) {
    const zorvodsp::Point3 position = EncodingDirection(source);
    const int n = GetNumSpeakers();
    // With another number of outputs the caller's gains are left untouched.
    if (n != 3 && n != 4) return;
    const float azimuth = std::atan2(position.y, position.x);
    const float elevation = zorvodsp::GetElevation(position);
    const float cosAzimuth = std::cos(azimuth), sinAzimuth = std::sin(azimuth);
    const float cosElevation = std::cos(elevation), sinElevation = std::sin(elevation);
    if (n == 4) {
        const float root2 = std::sqrt(2.0f);
        // W does not depend on the direction here: (1, 0, 0) gives 0.577, 1.414, 0, 0 and (0, 0,
        // 1) gives 0.577, 0, 0, 1.414.
        gains[0] = 1.0f / std::sqrt(3.0f);
        gains[1] = root2 * cosAzimuth * cosElevation;
        gains[2] = root2 * sinAzimuth * cosElevation;
        gains[3] = root2 * sinElevation;
        return;
    }
    // On the horizon X^2 + Y^2 = 2/3 and W = sqrt(1/3), about 0.577; at the zenith X and Y vanish
    // and W is 1.
    const float twoThirds = 0.6666667f;
    const float factor = std::sqrt(twoThirds);
    gains[1] = factor * cosAzimuth * cosElevation;
    gains[2] = factor * sinAzimuth * cosElevation;
    // W takes the energy the horizontal channels lose to elevation: W^2 + X^2 + Y^2 = 1.
    gains[0] = std::sqrt(std::max(0.0f, 1.0f - twoThirds * cosElevation * cosElevation));
}

// Members are initialised in the order of their declaration, so order_, dimension_ and
// normalization_ must stay declared before evaluator_, which is built from them. A negative order
// is raised to 0. Sixteen channels in 3-D, or seven in 2-D, give order 3.
HOAPanning::HOAPanning(int numSources, int numSpeakers, int dimension)
    : AmplitudePanning(numSources, numSpeakers),
      dimension_(dimension),
      order_(std::max(0, zorvodsp::HoaOrderFromNumChannels(numSpeakers, dimension))),
      normalization_(dimension == 2 ? zorvodsp::SN2D : zorvodsp::SN3D),
      evaluator_(std::make_unique<zorvodsp::SphericalHarmonics>(order_, dimension_, normalization_,
                                                                zorvodsp::PrecisePrecision)) {}

HOAPanning::~HOAPanning() = default;

void HOAPanning::PanAllSources() { UpdateAllSources(false); }

// The limits themselves still use float: order 20 in 3-D (441 channels) does, order 21 (484
// channels) does not.
bool HOAPanning::UsesDoublePrecision() const { return dimension_ == 3 ? order_ > 20 : order_ > 25; }

// Results go through member buffers that are reused from call to call, so two calls on one panner
// must not overlap. Outputs beyond the evaluator's values get 0, and the double path narrows to
// float only at the end.
void HOAPanning::Convert(const zorvodsp::Point3& source, float* gains, int) {
    const zorvodsp::Point3 position = EncodingDirection(source);
    const size_t n = static_cast<size_t>(GetNumSpeakers());
    if (!UsesDoublePrecision()) {
        evaluator_->Evaluate(gainsScratch_, position);
        for (size_t k = 0; k < n; ++k) gains[k] = k < gainsScratch_.size() ? gainsScratch_[k] : 0.0f;
        return;
    }
    evaluator_->EvaluateDouble(gainsDouble_, position);
    for (size_t k = 0; k < n; ++k) gains[k] = k < gainsDouble_.size() ? static_cast<float>(gainsDouble_[k]) : 0.0f;
}

// The evaluator must have the new normalisation before UpdateAllSources runs, or the rows would be
// recomputed with the old one. The stored code is the one in force, not the one asked for: SN2D
// requested in 3-D is stored as SN3D.
void HOAPanning::SetEncodingNormalization(const int& code) {
    const bool usable = dimension_ == 3 ? zorvodsp::IsNormalizationValidFor3D(code)
                                        : zorvodsp::IsNormalizationValidFor2D(code);
    normalization_ = usable ? code : (dimension_ == 3 ? zorvodsp::SN3D : zorvodsp::SN2D);
    evaluator_->SetNormalization(normalization_);
    UpdateAllSources(false);
}

// Unlike the normalisation setter, this one does not re-pan, so the rows of gains already computed
// stay as they are.
void HOAPanning::SetHoaComputationMode(const std::string& name) {
    evaluator_->SetPrecisionModeByName(zorvodsp::String(name.c_str()));
}

void HOAPanning::SetHoaComputationMode(const int& mode) { evaluator_->SetPrecisionMode(mode); }

// The near-field fields keep their defaults: no compensation, no high pass, 1 m.
HoaEncodingInfos HOAPanning::encodingInfos() const {
    HoaEncodingInfos infos;
    infos.order = order_;
    infos.normalization = normalization_;
    infos.computationMode = evaluator_ ? evaluator_->GetPrecisionMode() : 0;
    return infos;
}

// The whole text is written first and then cut at the newlines, so Print stays the one place that
// formats the encoder's settings. The two panning lines come first, which makes eight lines in
// all.
void HOAPanning::PrintInfos(std::vector<std::string>& lines) {
    lines.clear();
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << "panning type : " << GetTypeName() << "\n";
    text << "panning subtype : " << GetSubtypeName() << "\n";
    encodingInfos().Print(text);
    std::istringstream pieces(text.str());
    std::string line;
    while (std::getline(pieces, line))
        if (!line.empty()) lines.push_back(line);
}

zorvodsp::String HOAPanning::GetOutputDescription(int index) const {
    if (index < 0 || index >= GetNumSpeakers()) return zorvodsp::String("dumpout");
    return zorvodsp::HoaChannelName(index, dimension_, zorvodsp::IncreasingDegrees);
}

// The gains are computed in the concrete class, once the evaluator in HOAPanning exists and
// virtual calls resolve to this type.
HOA2DPanning::HOA2DPanning(int numSources, int numSpeakers) : HOAPanning(numSources, numSpeakers, 2) {
    PanAllSources();
}

HOA3DPanning::HOA3DPanning(int numSources, int numSpeakers) : HOAPanning(numSources, numSpeakers, 3) {
    PanAllSources();
}

}  // namespace Vorta
}  // namespace legacy
