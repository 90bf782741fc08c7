/*
 * Forwards filtering, coefficients, state and settings to a single owned engine, so the front
 * holds no signal data itself. The constructor and SetImplementationMethod both get their engine
 * from createEngine, and the stored implementation value must keep matching the engine's real
 * type.
 */
#include "dsp/ZspFir.h"

#include "common/ZspExceptions.h"
#include "math/ZspArray.h"

namespace zsp
{

// An order of N means N + 1 coefficients: order 31 asks for 32, and createEngine turns that back
// into 31.
Fir::Fir(unsigned int order, Implementation implementation_)
    : engine(createEngine(implementation_, static_cast<unsigned long>(order) + 1)), implementation(implementation_)
{
}

Fir::~Fir() = default;

// The caller owns the returned engine.
Filter* Fir::createEngine(Implementation const& kind, unsigned long numCoefficients)
{
    if (kind == Implementation::TimeDomain)
        return new FirTimeDomain(static_cast<unsigned int>(numCoefficients - 1));
    throw Exception(String("unsupported FIR implementation ") + String(static_cast<int>(kind)) +
                        String(" : only the time-domain convolution (0) is available"),
                    ZSP_HERE);
}

void Fir::Process(float* out, float const* in, std::size_t n) { engine->Process(out, in, n); }

void Fir::ProcessAdding(float* out, float const* in, std::size_t n) { engine->ProcessAdding(out, in, n); }

void Fir::SetCoefficients(VectorSpan<double const> coefficients) { engine->SetCoefficients(coefficients); }

void Fir::SetState(Filter const& other)
{
    // A filter that is not a Fir, or this one itself, is silently ignored.
    if (auto const* source = dynamic_cast<Fir const*>(&other); source != nullptr && source != this)
        engine->SetState(*source->engine);
}

unsigned long Fir::GetNumCoefficients() const { return engine->GetNumCoefficients(); }

void Fir::SetImplementationMethod(Implementation const& requested)
{
    if (requested == implementation)
        return;
    unsigned long const n = engine->GetNumCoefficients();
    // Widening float to double is exact, so the coefficients lose nothing on the way.
    Vector<double> carried(n);
    if (auto const* timeDomain = dynamic_cast<FirTimeDomain const*>(engine.Get()))
        Array::SingleToDouble(carried.Data(), timeDomain->GetCoefficients().Data(), n);
    ScopedPointer<Filter> replacement(createEngine(requested, n)); // throws before anything changes
    replacement->SetCoefficients(carried);
    replacement->Clear();
    // Until this line the scoped pointer deletes the replacement if a step throws, leaving the old
    // engine in use.
    engine = replacement.Release();
    implementation = requested;
}

FirTimeDomain* Fir::GetTimeDomainEngine() noexcept
{
    // The unchecked cast relies on engine and implementation changing together.
    return implementation == Implementation::TimeDomain ? static_cast<FirTimeDomain*>(engine.Get()) : nullptr;
}

void Fir::setSamplerate(double samplerate) { engine->SetSamplerate(samplerate); }

void Fir::setMaxBlockSize(unsigned int maxBlockSize) { engine->SetMaxBlockSize(maxBlockSize); }

void Fir::clearState() { engine->Clear(); }

} // namespace zsp
