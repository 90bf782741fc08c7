// The Rd (voice quality) estimator's configuration: its parameter string, the Rd grid, the table
// of LF model spectra at the harmonics of every grid value and the model's glottal-closure delay.
// The per-frame estimation (cost, grid/Brent search, Viterbi decoding) builds on these.
#pragma once

#include "envelope/harmonics.h"
#include "envelope/lf_glottal_model.h"

#include <zorevi/matrix.h>

#include <string>

namespace tmx_internal
{

class EstimRdData : public LFGlottModel
{
public:
    enum ResidualMethodE : int
    {
        eSlSlm_GGlm_MSP2DI = 1,
        eSlGl_SlGlm_MSP2DI = 2,
        eSlSlm_GGlm_Regression = 3,
        eSlGl_SlGlm_Regression = 4,
    };
    enum OptimMethodE : int
    {
        eGrid = 1,
        eBrent = 2,
    };

    struct RDGrid
    {
        double mRdMin = 0.3, mRdMax = 5.5, mRdStep = 0.01;
        int mCount = 0;
        double mRdTransStd = 0.03;
        zorevi::Container::ZorEVIVectorDC<float> mTransTemplate; // -((k - count)·step)², k = 0 .. 2·count
        zorevi::Container::ZorEVIVectorDC<float> mValues;
        void finalizeInit();
    };

    double mRdMin = 0.3, mRdMax = 5.5, mRdStep = 0.01, mRdTransStd = 0.03;
    int mResidualMethod = eSlGl_SlGlm_MSP2DI;
    int mOptimMethod = eGrid;
    float mModelMaxFreq = 8000.0f;
    int mModelMaxPart = -1, mOptimMinPart = 3, mOptimMaxPart = 7;
    float mWD2I0 = 1.0f, mWD2I1 = 1.0f, mWD2I2 = 1.0f;
    float mMinRequired_H1H2_att_fac = 0.0f;
    bool mAddNoise = false, mViterbi = false, mH1HoExtOn = false;
    float mH1HoExtThresh = 0.0f;
    float mH1HoPenalty = -0.6931472f;
    double mReplaceTimeDiff = 0.01;
    float mRdErrStd = 0.3f;
    bool mVufVoiced = true, mVufHarm = false, mlPreremoveLipsRadiation = false;
    int mBrentMaxIter = 32;
    int mTableHarmonics;
    bool mInitialised = false;

    RDGrid mGrid;
    // Rows: harmonic numbers 0 .. mTableHarmonics; columns: grid values.
    zorevi::Container::ZorEVIMatrix<zorevi::cplx<float>> mModelTable;
    zorevi::Container::ZorEVIVectorDC<float> mF0GCIDelayTable;
    EstimHarmonicsData mHarmonics;
    zorevi::Container::ZorEVIVectorDC<zorevi::cplx<float>> mMeasured, mModel, mResidual, mMinPhase, mScratch;

    explicit EstimRdData(int tableHarmonics);

    // Parses the parameter string (keyword tokens separated by ",", ";" or "/"), checks it, builds
    // the grid and the tables. Throws ParameterError with the texts of the estimator.
    void initParams(const std::string& params);
    void setResidualMethod(ResidualMethodE m, int n);
    // Values outside 1 .. 2 raise ParameterError (the value is stored first).
    void setOptimizationMethod(OptimMethodE m);
    void createTable();
    // The model's glottal-closure delay (periods) at rd, interpolated in the table.
    float getF0GCIDelay(float rd) const;
    void setSize(int fftSize);
    void print() const;
};

} // namespace tmx_internal
