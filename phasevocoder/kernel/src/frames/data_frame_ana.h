// The analysis connection frame: a spectrum with the results of its analysis (complex spectra,
// peaks and their regions, envelope and excitation components, envelope-modification values),
// the unwrapping of per-bin frequencies around peaks, and the two halves of the phase re-mapping
// that keeps moved peaks coherent from one frame to the next.
#pragma once

#include "frames/connexion.h"

namespace tmx_internal
{
struct EnvScalingBase;
}

namespace tmx_2_99_122
{

// One envelope component: values per bin and the mask of the partial components they contain
// (15: a complete envelope).
template <class T>
struct EnvComponent_Base
{
    zorevi::Container::ZorEVIVectorDC<T> mvValues;
    std::int32_t mCont = 0;

    explicit EnvComponent_Base(const FloatAllocator& = FloatAllocator()) {}
    EnvComponent_Base& operator=(const EnvComponent_Base& other)
    {
        if (this != &other)
        {
            mvValues = other.mvValues;
            mCont = other.mCont;
        }
        return *this;
    }

    // Part masks: 1 source, 4 radiation, 5 source with radiation, 10 vocal-tract filter, 15 a
    // complete envelope. The combinations below are defined in envelope/env_component.h.
    // Replaces the values (resized to the source's length) and the mask; no other check.
    template <class Src>
    void assignComponent(const Src& src, std::int32_t mask);
};

// Amplitude (IsPhase false) and phase (true) forms of a component. The amplitude form tells
// whether its values are logarithmic (neutral value 0, else 1) and carries the energy
// normalisation of its window.
template <class T, bool IsPhase>
struct EnvComponent;

template <class T>
struct EnvComponent<T, false> : EnvComponent_Base<T>
{
    std::uint8_t mLog = 0;
    float enerNormFact = -1.0f;

    using EnvComponent_Base<T>::EnvComponent_Base;
    EnvComponent& operator=(const EnvComponent& other)
    {
        EnvComponent_Base<T>::operator=(other);
        mLog = other.mLog;
        enerNormFact = other.enerNormFact;
        return *this;
    }
    bool isLog() const { return mLog != 0; }
    T neutral() const { return mLog ? T(0) : T(1); }

    using EnvComponent_Base<T>::assignComponent;
    // Values, mask and representation, then the energy normalisation factor of the frame they
    // come from: a factor below 2^-23 or within 2^-23 of 1 (unset) is refused (TMXError 48)
    // after the rest is stored.
    template <class Src>
    void assignComponent(const Src& src, std::int32_t mask, bool isLog, float enerNormFact);
    // Adds parts (log values add, linear ones multiply; an empty component copies the source);
    // refuses parts already present. The source is in this component's representation.
    template <class Src>
    void addComponent(const Src& src, std::int32_t mask);
    // Adds another component, converting its values to this one's representation.
    void addComponent(const EnvComponent& other);
    // Removes parts (log values subtract, linear ones divide); refuses parts not present.
    template <class Src>
    void remComponent(const Src& src, std::int32_t mask, const char* context);
    void remComponent(const EnvComponent& other, const char* context);

    // Scales n envelope values in the log domain (taking linear values to the logarithm first,
    // floored at cEnvMin, unless isLog): the global scaling with contrast a and level b.
    void scaleAmpEnv(const tmx_internal::EnvScalingBase* base, float* values, int n, bool isLog, double a, double b);
};

template <>
void EnvComponent<float, false>::scaleAmpEnv(const tmx_internal::EnvScalingBase* base, float* values, int n,
                                             bool isLog, double a, double b);

template <class T>
struct EnvComponent<T, true> : EnvComponent_Base<T>
{
    using EnvComponent_Base<T>::EnvComponent_Base;

    // Phases add and subtract; the mask checks are those of the amplitude form.
    template <class Src>
    void addComponent(const Src& src, std::int32_t mask);
    template <class Src>
    void remComponent(const Src& src, std::int32_t mask, const char* context);
};

} // namespace tmx_2_99_122

// Envelope-modification values, copied as one block.
struct EnvModVals
{
    float a = -1.0f;
    float b = -1.0f;
    std::int32_t k = 0;
    float c[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
};

class DataFrameAna : public DataFrame
{
public:
    using AmpComponent = tmx_2_99_122::EnvComponent<float, false>;
    using PhaComponent = tmx_2_99_122::EnvComponent<float, true>;
    template <class T>
    using Vec = zorevi::Container::ZorEVIVectorDC<T>;

    float mEnerNormFact = -1.0f;
    Vec<zorevi::cplx<float>> mvOriCplx;
    std::int32_t mOriCplxRefPos = 0;
    Vec<zorevi::cplx<float>> mvOriCplx_Sin;
    Vec<zorevi::cplx<float>> mvCplxAux;
    Vec<double> mvPeakPar1, mvPeakPar2, mvPeakPar3, mvPeakPar4;
    AmpComponent mEnv;
    PhaComponent mEnvPha;
    AmpComponent mExSourceFilAmp;
    PhaComponent mExSourcePha;
    float mAnaAux = -1.0f;
    Vec<std::int32_t> mPeakBins;
    Vec<std::int32_t> mRegionBounds;
    Vec<std::int32_t> mRegionBounds2;
    Vec<zorevi::BoolEl> mTransMask;
    EnvModVals mEnvModVals;

    explicit DataFrameAna(const FloatAllocator& a);
    DataFrameAna(int n, int code, const FloatAllocator& a);
    explicit DataFrameAna(const DataFrame& f);
    DataFrameAna(const DataFrameAna& f);
    DataFrameAna* clone() const override;
    ~DataFrameAna() override;
    DataFrameAna& assignTo(const DataFrame& f) override;

    // Reserves room for the analysis vectors of a buffer of n values (sizes unchanged).
    void resizeAna(int n);
    // Empties the analysis part; the components keep mCont, their flag and their float.
    void clearDataAna();
    // Makes mFre continuous around each peak (N: the FFT size).
    void unwrapFreqs(int N);
    // Builds the re-mapping map for the next frame from this frame's peak shifts.
    void prepPhaseReMap(zorevi::Container::ZorEVIVectorDC<int>& map, float binHz);
    // Re-maps V in place with the map the previous frame prepared; T is work space.
    template <class V>
    void reMapPhaseBins(const zorevi::Container::ZorEVIVectorDC<int>& map, V& v,
                        zorevi::Container::ZorEVIVector<float>& t, float binHz);

private:
    void checkRemapState(const char* where) const;
    void copyAnaPart(const DataFrameAna& src);
};

#include "envelope/env_component.h"
