#pragma once
// Base of every older panner: sources in, rendering channels out (loudspeakers, ears or ambisonic
// channels), the stored source positions, and one virtual operation per panner parameter with a
// do-nothing default, so an owner can drive any panner without knowing its class.
// AmplitudePanning renders a source as one gain per loudspeaker through a ramped gain matrix.
// Positions are Cartesian metres (x right, y front, z up). Threads: the owner serialises setters
// and processing (setters between blocks); nothing here locks.

#include <memory>
#include <string>
#include <vector>

#include "geometry/ZorvoDspPoint3.h"
#include "processing/ZorvoDspSignalMatrix.h"
#include "processing/ZorvoDspSignalProcessing.h"

namespace legacy {
namespace Vorta {

struct HrtfHeader;

class Pan : public zorvodsp::SignalProcessing {
public:
    Pan(int numSources, int numSpeakers);
    ~Pan() override;

    // The factory (VortaPanningTypes.h): never null, falls back to the silent NullPanning.
    static Pan* Create(int numSources, int numSpeakers, const int& type, const int& subtype);
    static Pan* Create(int numSources, int numSpeakers, const std::string& type, const std::string& subtype);
    static bool SupportsConfiguration(const int& type, unsigned numSpeakers);

    // Adds the rendering of every source into the outputs.
    virtual void ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n) = 0;
    virtual void SetSourcePosition(int index, const zorvodsp::Point3& position, bool immediate, bool force) = 0;
    virtual void SetSourcePositions(const zorvodsp::Point3* positions, bool immediate);
    virtual void SetSpeakerPositions(const zorvodsp::Point3* positions);
    virtual void UpdateSpeakerPositions(const zorvodsp::Point3* positions) = 0;
    virtual void SetRampTime(float) {}
    virtual void SetSpreadMode(const int&) {}
    virtual void SetSpreadMode(const std::string&) {}
    virtual void SetOmniSpreadFactor(int, float) {}
    virtual void SetOmniSpreadFactor(float) {}
    virtual void SetDirectionalSpreadFactor(const zorvodsp::Point3&) {}
    virtual void SetDirectionalSpreadFactor(int, const zorvodsp::Point3&) {}
    virtual bool SupportsOmniSpread() const { return false; }
    // The ambisonic normalisation by name (a name not known gives 1, SN3D).
    virtual void SetEncodingNormalization(const std::string& name);
    virtual void SetEncodingNormalization(const int&) {}
    virtual void UseHighPassFiltersForNFC(int) {}
    virtual void SetSpeakersRadiusForNFCFilters(float) {}
    virtual void SetHoaComputationMode(const std::string&) {}
    virtual void SetHoaComputationMode(const int&) {}
    virtual bool LoadHrtfFromFile(const std::string&) { return false; }
    // The header of the HRTF set in use (binaural panners that load sets), else null.
    virtual const HrtfHeader* GetHrtfInfo() const { return nullptr; }
    virtual void SetListenerHeadRadius(float) {}
    virtual void SetListenerTorsoRadius(float) {}
    virtual void SetListenerNeckHeight(float) {}
    virtual void SetItdType(const std::string& name);
    virtual void SetItdType(const int&) {}
    virtual void SetListenerPosition(const zorvodsp::Point3& position);
    virtual void SetListenerPosition(float x, float y, float z);
    virtual void UpdateListenerPosition(const zorvodsp::Point3&) {}
    virtual void SetListenerYaw(float) {}
    virtual void SetItdLatencyMode(const std::string& name);
    virtual void SetItdLatencyMode(const int&) {}
    // True for the panners that work in the horizontal plane only.
    virtual bool Is2DPanner() const = 0;
    // "panning type : <name>" and "panning subtype : <name>".
    virtual void PrintInfos(std::vector<std::string>& lines);

    // SetSourcePosition(i, stored position, immediate, force) for every source in index order.
    void UpdateAllSources(bool immediate);
    std::string GetTypeName() const;
    std::string GetSubtypeName() const;
    int GetType() const { return type_; }
    int GetSubtype() const { return subtype_; }
    void SetTypeAndSubtype(int type, int subtype) {
        type_ = type;
        subtype_ = subtype;
    }
    const zorvodsp::Point3& GetSourcePosition(int index) const { return sourcePositions_[static_cast<size_t>(index)]; }
    int GetNumSources() const { return static_cast<int>(numInputs_); }
    int GetNumSpeakers() const { return static_cast<int>(numOutputs_); }

protected:
    std::vector<zorvodsp::Point3> sourcePositions_;
    std::vector<zorvodsp::Point3> speakerScratch_;  // SetSpeakerPositions' copy, sized once
    int type_ = 22;
    int subtype_ = 0;
};

// Gain-only panners: one row of numSpeakers gains per source, written by Convert, ramped by the
// matrix (30 ms by default, 0..200 ms), with the source spread of every amplitude panner.
class AmplitudePanning : public Pan {
public:
    AmplitudePanning(int numSources, int numSpeakers);
    ~AmplitudePanning() override;

    // One gain per speaker for a point source at the position.
    virtual void Convert(const zorvodsp::Point3& position, float* gains, int sourceIndex) = 0;

    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void SetSamplerate(float samplerate) override;
    void SetBlockSize(int blockSize) override;
    void Reset() override;
    void SetSourcePosition(int index, const zorvodsp::Point3& position, bool immediate, bool force) override;
    void SetRampTime(float milliseconds) override;
    using Pan::SetOmniSpreadFactor;
    void SetOmniSpreadFactor(int index, float percent) override;
    bool SupportsOmniSpread() const override { return true; }

    const zorvodsp::SignalMatrix& GetMatrix() const { return *matrix_; }
    // The target row of a source (numSpeakers gains).
    const float* GetTargetGains(int index) const;
    float GetOmniSpreadFactor(int index) const { return omniSpread_[static_cast<size_t>(index)]; }

protected:
    // The source's row with its spread applied (Convert alone for a spread of 0).
    void ComputeRow(const zorvodsp::Point3& position, float* row, int index);

private:
    void spread2D(const zorvodsp::Point3& position, float* row, int index);
    void spread3D(const zorvodsp::Point3& position, float* row, int index);
    void addRotated(const zorvodsp::Point3& position, float* row, int index, int axis, float angle, float weight);

    std::unique_ptr<zorvodsp::SignalMatrix> matrix_;
    std::vector<float> omniSpread_;
    std::vector<float> scratch_;
    std::vector<float> row_;
};

// Rotations of the spread (radians; sine and cosine in double precision, rounded to float).
zorvodsp::Point3 RotateAboutZ(const zorvodsp::Point3& p, float angle);
zorvodsp::Point3 RotateAboutX(const zorvodsp::Point3& p, float angle);
zorvodsp::Point3 RotateAboutY(const zorvodsp::Point3& p, float angle);

}  // namespace Vorta
}  // namespace legacy
