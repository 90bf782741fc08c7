// FIR filter front: owns the engine that does the work, chosen by an implementation setting.
// Only the time-domain engine exists; a request for another implementation is refused with an
// exception, so a Fir always holds an engine.
#pragma once

#include "dsp/ZspFilter.h"
#include "dsp/ZspFirTimeDomain.h"
#include "memory/ZspScopedPointer.h"

#include <cstdint>

namespace zsp
{

class Fir : public Filter
{
public:
    enum class Implementation : std::int32_t
    {
        TimeDomain = 0,      // direct convolution (FirTimeDomain)
        FrequencyDomain = 1, // FFT convolution: no engine in this library
    };
    static constexpr Implementation DefaultImplementation = Implementation::TimeDomain;

    // Throws "unsupported FIR implementation ..." for an implementation without engine.
    explicit Fir(unsigned int order, Implementation implementation = DefaultImplementation);
    ~Fir() override;

    using Filter::Process;
    using Filter::ProcessAdding;

    void Process(float* out, float const* in, std::size_t n) override;
    void ProcessAdding(float* out, float const* in, std::size_t n) override;
    void SetCoefficients(VectorSpan<double const> coefficients) override;
    // `other` is a Fir: this engine takes over the state of the other's engine.
    void SetState(Filter const& other) override;
    unsigned long GetNumCoefficients() const override;

    // Nothing for the current value. Otherwise a new engine of the requested kind takes over the
    // coefficients (not the state). An implementation without engine is refused with an
    // exception and the filter keeps its engine.
    void SetImplementationMethod(Implementation const& implementation);
    Implementation GetImplementationMethod() const noexcept { return implementation; }

    // The engine when the implementation is TimeDomain, null otherwise.
    FirTimeDomain* GetTimeDomainEngine() noexcept;
    Filter const& GetEngine() const noexcept { return *engine; }

protected:
    void setSamplerate(double samplerate) override;
    void setMaxBlockSize(unsigned int maxBlockSize) override;
    void clearState() override;

private:
    // A new engine of the kind with n coefficients; throws for a kind without engine.
    static Filter* createEngine(Implementation const& implementation, unsigned long numCoefficients);

    ScopedPointer<Filter> engine;
    Implementation implementation;
};

} // namespace zsp
