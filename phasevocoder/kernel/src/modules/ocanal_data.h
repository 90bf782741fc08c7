#pragma once
// Ocanal_Data_Mem: the end of a channel's chain when the caller reads analysis results from
// memory. Each frame becomes tagged records (whole frames, spectra, F0 estimates, formants,
// transients, voiced/unvoiced frequencies) appended to the handle's outputQueue. The library
// takes and recycles them; run() refills recycled records, so steady output allocates nothing.
// The writer (this module) and the reader (the caller) take P_handle::outputQueueMutex around
// every operation on the queue, since they may run in different threads.

#include <vector>

#include <zorevi/matrix.h>

#include "frames/data_frame_ana.h"
#include "frames/fft_frame.h"
#include "modules/module.h"
#include "tmx/handle.h"
#include "tmx/queue.h"

namespace tmx_2_99_122 {

struct ComplexData {
    float re = 0;
    float im = 0;
};

struct ComplexSpecInfoTagged : IODataTag {
    ComplexSpecInfoTagged() : IODataTag(0) {}
    std::int32_t channel = 0;
    double time = 0;
    std::vector<ComplexData> bins;
};
struct AmPhFrSpecInfoTagged : IODataTag {
    AmPhFrSpecInfoTagged() : IODataTag(1) {}
    std::int32_t channel = 0;
    double time = 0;
    std::int32_t isPhaseSync = 0;
    std::vector<float> amplitudes, frequencies, phases;
};
struct F0InfoTagged : IODataTag {
    F0InfoTagged() : IODataTag(2) {}
    std::int32_t channel = 0;
    double time = 0;
    float values[4] = {};
};
struct FormantInfoTagged : IODataTag {
    FormantInfoTagged() : IODataTag(3) {}
    std::int32_t channel = 0;
    double time = 0;
    float values[3] = {};
};
struct ExtTransientInfoStorage {
    std::int32_t channel = 0;
    double time = 0;       // s
    double startTime = 0;  // s
    double endTime = 0;    // s
    float value3 = 0;
    float value4 = 0;
    zorevi::Container::ZorEVIMatrix<float> regions;  // rows of (lower, upper) Hz
};
struct TransientInfoTagged : IODataTag {
    TransientInfoTagged() : IODataTag(6) {}
    ExtTransientInfoStorage info;
};
struct VufInfoTagged : IODataTag {
    VufInfoTagged() : IODataTag(7) {}
    std::int32_t channel = 0;
    double time = 0;
    float vuf = 0;  // Hz, never negative
};
struct DataFrameTagged : IODataTag {
    explicit DataFrameTagged(int limit) : IODataTag(8), frame(limit, 0, FloatAllocator()) {}
    DataFrameAna frame;
};
struct FftFrameTagged : IODataTag {
    explicit FftFrameTagged(int limit) : IODataTag(9), frame(limit, FloatAllocator()) {}
    FftFrame frame;
};

}  // namespace tmx_2_99_122

class Ocanal_Data_Mem : public Module {
public:
    Ocanal_Data_Mem(Globals* g, std::int32_t channel);
    DataFrame* connect(DataFrame* in) override;
    // 0, or -1 at the end of the data.
    std::int32_t run(bool) override;
    void print() override;
    void reset() override;

    template <class R>
    using Pool = tmx_2_99_122::TMXQueue<R*>;
    Pool<tmx_2_99_122::DataFrameTagged> dataFramePool{true};
    Pool<tmx_2_99_122::FftFrameTagged> fftFramePool{true};
    Pool<tmx_2_99_122::F0InfoTagged> f0Pool{true};
    Pool<tmx_2_99_122::TransientInfoTagged> transientPool{true};
    Pool<tmx_2_99_122::FormantInfoTagged> formantPool{true};
    Pool<tmx_2_99_122::VufInfoTagged> vufPool{true};
    Pool<tmx_2_99_122::AmPhFrSpecInfoTagged> amPhFrPool{true};
    Pool<tmx_2_99_122::ComplexSpecInfoTagged> complexSpecPool{true};

private:
    // A record to fill: the queue's first spare, else one of the pool, else a new one.
    template <class R, class Make>
    R* record(Pool<R>& pool, std::uint32_t tag, Make make, bool& fromSpare);
    void push(tmx_2_99_122::IODataTag* r);
    void transientRegions(const DataFrameAna& f, tmx_2_99_122::ExtTransientInfoStorage& s) const;
};

Ocanal_Data_Mem* new_ocanal_data_mem(Globals* g, std::int32_t channel);
const char* version_ocanal_data_mem();
