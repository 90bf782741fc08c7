#pragma once
// Data input channels: the first module of a channel's chain when the caller hands in data
// instead of sound. Module_Canal_Data_Mem takes one complex half spectrum per frame from the
// track's input ring; ICanalFftFrame copies an FFT frame handed in through inputFrameLists;
// ICanalDataFrame copies analysis frames handed in, folding several analysis steps into one.
// They run on the thread of part 0, between the library calls that fill their inputs.

#include "modules/canal.h"

class Module_Canal_Data : public Module_Canal_Base {
public:
    static ModuleID mCanalDataID;
    using Module_Canal_Base::Module_Canal_Base;
    Module* matchesType(const ModuleID& id) override {
        return &id == &mCanalDataID || &id == &mCanalBaseID ? this : nullptr;
    }
    DataFrame* connect(DataFrame*) override { return nullptr; }
    void reset() override;

    double sampleRate = 0;
    int firstFrame = 1;
    double startTime = 0;
    std::int64_t startSample = 0;
    double endTime = kUnknownTime;
    std::int64_t endSample = kUnknownSample;
    std::int64_t position = 0;  // samples: start of the current window
    float hopLength = 0;        // samples
    std::int32_t windowLength = 0;
    std::int32_t fftSize = 0;
    const char* dataFileName = "-";

protected:
    InputStartEnd mStartEnd;
};

class Module_Canal_Data_Mem : public Module_Canal_Data {
public:
    Module_Canal_Data_Mem(Globals* g, ParametresCanal* p, ParametresAnalyseur* a, std::int32_t channel,
                          std::int32_t track);
    std::int32_t run(bool) override;
    void reset() override;
    void print() override;

private:
    ParametresCanal* mParams;
    double mStep = 0;  // samples per frame: the channel advances by its own step
};

class ICanalSpecData : public Module_Canal_Base {
public:
    ICanalSpecData(Globals* g, std::int32_t channel, std::int32_t track, ParametresCanal& p, std::int32_t kind,
                   std::int32_t code, const char* name);
    // 0 a frame was delivered, 1 none handed in yet, -1 the input has ended.
    std::int32_t run(bool) override;
    DataFrame* connect(DataFrame*) override;
    void reset() override;
    bool is_forward() const override { return false; }
    virtual void copyFrame() = 0;

    double sampleRate = 0;
    double startTime = 0;
    std::int64_t startSample = 0;
    double endTime = kUnknownTime;
    std::int64_t endSample = kUnknownSample;

protected:
    DataFrame* entry(int index);
    InputStartEnd mStartEnd;
};

class ICanalFftFrame : public ICanalSpecData {
public:
    ICanalFftFrame(Globals* g, std::int32_t channel, std::int32_t track, ParametresCanal& p);
    void copyFrame() override;
    void print() override;
};

class ICanalDataFrame : public ICanalSpecData {
public:
    ICanalDataFrame(Globals* g, std::int32_t channel, std::int32_t track, ParametresCanal& p);
    void copyFrame() override;
    void print() override;
    void reset() override;

    double moduleTime = 0;     // s: the input time reached
    double lastFrameTime = 0;  // s
    bool firstFrame = true;
};

Module_Canal_Data_Mem* new_canal_data_mem(Globals* g, ParametresCanal* p, ParametresAnalyseur* a,
                                          std::int32_t channel, std::int32_t track);
ICanalFftFrame* new_canal_specdata(Globals* g, std::int32_t channel, std::int32_t track, ParametresCanal* p);
ICanalDataFrame* new_canal_analysisdata(Globals* g, std::int32_t channel, std::int32_t track, ParametresCanal* p);
const char* version_icadata_base();
const char* version_datamem();
