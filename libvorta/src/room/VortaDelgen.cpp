/*
 * Computes a rising set of delay times between a minimum and a maximum. init builds a sequence
 * from 0 to 1 for the current count together with its mean, and recalc bends that sequence with a
 * power function and maps it to milliseconds. The setters limit their values, store them and
 * finish with recalc; init zeroes the delays, so it must be followed by recalc too. A sum is not
 * stored as a target but turned into a maximum. ProcessMessage translates OSC messages into calls
 * of these setters.
 */
#include "room/VortaDelgen.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace Vorta
{

namespace
{

// Pseudo-prime delay ratios; a small set takes a subset spread over the whole range first.
constexpr double pseudoPrimelist[Delgen::NumPseudoPrimes] = {2,  5,  7,  11, 18, 23,  29,  37,
                                                             46, 59, 71, 82, 97, 113, 127, 145};
// Entry k: the smallest count whose set holds list position k.
constexpr unsigned int indexes[Delgen::NumPseudoPrimes] = {1, 8, 7, 4, 6, 3, 5, 2, 9, 10, 11, 12, 13, 14, 15, 16};

// splitmix64: small, portable, and the same sequence on every platform for the same seed.
class RandomWalkGenerator
{
public:
    explicit RandomWalkGenerator(std::uint64_t seed) noexcept : m_state(seed) {}

    // Uniform in [0, 1).
    double Next() noexcept
    {
        // The state advances by a fixed odd step and wraps modulo 2^64, which is well defined for
        // unsigned integers.
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // Keeps the upper 53 bits, as many as a double holds exactly, and scales them by 2^-53;
        // the largest result is therefore just below 1.
        return static_cast<double>(z >> 11) * 0x1.0p-53;
    }

private:
    std::uint64_t m_state;
};

// Keeps 1/distribution - 1 in recalc between about 0.11 and 9. At 0 it would divide by zero, and
// at 1 the exponent would be 0 and put each delay at the maximum.
double ClampDistribution(double distribution) { return std::clamp(distribution, 0.1, 0.9); }

bool AllFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Whole numbers arrive as any numeric type; the count is limited before it is converted.
unsigned int ToCount(double value)
{
    // Written as a negation so that NaN also gives 0, which SetNumDelays then raises to 1.
    // Fractions are cut off: 7.9 becomes 7.
    if (!(value > 0.0))
        return 0;
    return value > Delgen::MaximumNumDelays ? Delgen::MaximumNumDelays : static_cast<unsigned int>(value);
}

} // namespace

Delgen::Delgen(unsigned int numDelays, Milliseconds minimum, Milliseconds maximum, double /*distribution*/)
    : m_numDelays(numDelays), m_minimum(minimum.count()), m_maximum(maximum.count())
{
    // Sizes the delay vector and prepares the sequence and the mean, all of which recalc at the
    // end depends on.
    init();
    m_minimum = std::max(m_minimum, 1.0);
    m_maximum = std::max(m_maximum, m_minimum);
    m_distribution = 0.5;
    recalc();
}

void Delgen::init()
{
    m_delays.Resize(m_numDelays);
    std::fill(m_delays.begin(), m_delays.end(), 0.0);
    m_selectionOrder = zsp::Vector<unsigned int>::FromCArray(indexes);

    double total = 0.0;
    // Up to 16 delays use the ratio table. Four delays select the ratios 2, 11, 23 and 37, which
    // become 0, 0.257, 0.6 and 1 with a mean of 0.464. Ratios outside the selection are scaled as
    // well and may exceed 1, but they enter neither the mean nor the delays.
    if (m_numDelays <= NumPseudoPrimes)
    {
        // Scaled so that the largest selected ratio maps to 1.
        double const largest = pseudoPrimelist[m_numDelays >= 8 ? m_numDelays - 1 : 7];
        m_sequence.Resize(NumPseudoPrimes);
        for (unsigned int k = 0; k < NumPseudoPrimes; ++k)
        {
            m_sequence[k] = (pseudoPrimelist[k] - 2.0) / (largest - 2.0);
            if (indexes[k] <= m_numDelays)
                total += m_sequence[k];
        }
    }
    else
    {
        // Restarted at every call: the same count always gives the same set.
        RandomWalkGenerator random(0);
        m_sequence.Resize(m_numDelays);
        // Starts a random walk whose steps are never negative, so the sequence never falls.
        m_sequence[0] = 0.0;
        for (unsigned int i = 1; i < m_numDelays; ++i)
            m_sequence[i] = m_sequence[i - 1] + random.Next();
        double const first = m_sequence[0];
        double const range = m_sequence[m_numDelays - 1] - first;
        // Moves the walk onto the range from 0 to 1, as in the table case, with the first value at
        // 0 and the last at 1.
        for (double& value : m_sequence)
        {
            value = (value - first) / range;
            total += value;
        }
    }
    // No delays (a count of 0 given to the constructor) leave a mean of 0, not 0/0.
    m_mean = m_numDelays > 0 ? total / m_numDelays : 0.0;
}

// The exponent is chosen so that the average delay lies about the fraction m_distribution of the
// way from minimum to maximum. With four delays, a mean of 0.464 and a distribution of 0.5 it is
// 1/1.154 = 0.867, which turns 0, 0.257, 0.6, 1 into 0, 0.308, 0.642, 1 with an average of 0.488.
// A larger distribution gives a smaller exponent and moves the delays towards the maximum. A
// single delay gets pow(0, 0) = 1 and so lands on the maximum.
void Delgen::recalc()
{
    // Equal limits are pushed apart by raising the maximum, so the width is never zero or
    // negative. The setters may therefore leave the two equal.
    if (!(m_maximum - m_minimum > MinimumWidth))
        m_maximum = m_minimum + MinimumWidth;

    // A mean of 0 (a single delay) stands for an infinite denominator: the exponent is 0.
    double const exponent = m_mean > 0.0 ? (1.0 / m_distribution - 1.0) / (1.0 / m_mean - 1.0) : 0.0;
    double const width = m_maximum - m_minimum;

    m_sum = 0.0;
    unsigned int next = 0;
    auto map = [&](double x) {
        double const t = std::pow(x, exponent) * width + m_minimum;
        // Rounding in the power and the product can carry a value slightly past a limit; the clamp
        // brings it back.
        m_delays[next++] = std::clamp(t, m_minimum, m_maximum);
        m_sum += t;
    };
    if (m_numDelays <= NumPseudoPrimes)
    {
        // Walks the table in list order, not in order of selection, so the delays come out rising.
        // The selection table holds 1 to 16 once each, so exactly m_numDelays values are written.
        for (unsigned int k = 0; k < NumPseudoPrimes; ++k)
            if (m_selectionOrder[k] <= m_numDelays)
                map(m_sequence[k]);
    }
    else
    {
        for (double const x : m_sequence)
            map(x);
    }
}

zsp::Vector<double> const& Delgen::SetMinMax(Milliseconds minimum, Milliseconds maximum, double distribution)
{
    // One infinite or NaN argument rejects the whole call, and the present delays are returned
    // unchanged.
    if (AllFinite({minimum.count(), maximum.count(), distribution}))
    {
        m_minimum = std::max(minimum.count(), 1.0);
        // A maximum below the minimum is raised to it, and recalc then widens the range.
        m_maximum = std::max(maximum.count(), m_minimum);
        m_distribution = ClampDistribution(distribution);
        recalc();
    }
    return m_delays;
}

zsp::Vector<double> const& Delgen::SetMinSum(Milliseconds minimum, Milliseconds sum, double distribution)
{
    if (AllFinite({minimum.count(), sum.count(), distribution}))
    {
        m_minimum = std::max(minimum.count(), 1.0);
        m_distribution = ClampDistribution(distribution);
        // Derived from the arguments as passed.
        applyMaximumFromSum(minimum.count(), sum.count(), distribution);
    }
    return m_delays;
}

void Delgen::SetSum(Milliseconds sum)
{
    // Leaves everything as it is when the sum is infinite or NaN.
    if (!std::isfinite(sum.count()))
        return;
    m_minimum = std::max(m_minimum, 1.0);
    m_distribution = ClampDistribution(m_distribution);
    applyMaximumFromSum(m_minimum, sum.count(), m_distribution);
}

// Solves for the maximum that gives the wanted average. Four delays with a minimum of 20, a sum of
// 200 and a distribution of 0.5 need an average of 50, so the maximum is 20 + (50 - 20) / 0.5 =
// 80. The sum is met only approximately: the delays recalc makes from this add up to about 197.
void Delgen::applyMaximumFromSum(double minimum, double sum, double distribution)
{
    // The mapped delays average about minimum + distribution × (maximum − minimum).
    double const wanted = std::max(sum, 1.0);
    // A count of 0 is treated as 1 to keep the division defined.
    double const count = m_numDelays > 0 ? m_numDelays : 1;
    auto maximumFor = [&](double lo, double d) { return lo + (wanted / count - lo) / d; };
    // A distribution of 0 passed as is, or a sum near the largest double, gives no finite
    // maximum: derive it from the stored, limited values instead, then keep it finite.
    m_maximum = distribution != 0.0 ? maximumFor(minimum, distribution) : HUGE_VAL;
    if (!std::isfinite(m_maximum))
        m_maximum = maximumFor(m_minimum, m_distribution);
    if (!std::isfinite(m_maximum))
        m_maximum = DBL_MAX;

    // A sum too small for the minimum puts the maximum below it. Four delays with a minimum of 50
    // and a sum of 100 give 50 + (25 - 50) / 0.5 = 0, so the range becomes 0 to 50.
    if (m_minimum > m_maximum)
        std::swap(m_minimum, m_maximum);
    // The swap can bring in a minimum below 1 ms, so the limit is applied again.
    m_minimum = std::max(m_minimum, 1.0);
    recalc();
}

// Keeps the minimum and maximum but sets the distribution back to 0.5, so a caller who wants
// another distribution must set it after the count. A count of 0 becomes 1.
void Delgen::SetNumDelays(unsigned int numDelays)
{
    m_numDelays = std::clamp(numDelays, 1u, MaximumNumDelays);
    init();
    m_minimum = std::max(m_minimum, 1.0);
    m_maximum = std::max(m_maximum, m_minimum);
    m_distribution = 0.5;
    recalc();
}

void Delgen::SetMinimum(Milliseconds minimum)
{
    if (!std::isfinite(minimum.count()))
        return;
    m_minimum = std::max(minimum.count(), 1.0);
    // The minimum gives way, not the maximum: with a maximum of 80, asking for 100 stores 80, and
    // recalc then lifts the maximum by MinimumWidth.
    if (m_minimum > m_maximum)
        m_minimum = m_maximum;
    recalc();
}

void Delgen::SetMaximum(Milliseconds maximum)
{
    if (!std::isfinite(maximum.count()))
        return;
    m_maximum = std::max(maximum.count(), 1.0);
    // Here the maximum gives way: a value below the minimum is raised to it, so the minimum stays
    // where it was.
    if (m_maximum < m_minimum)
        m_maximum = m_minimum;
    recalc();
}

void Delgen::SetDistribution(double distribution)
{
    // The check comes first because clamping a NaN would return NaN and spread it to each delay.
    if (!std::isfinite(distribution))
        return;
    m_distribution = ClampDistribution(distribution);
    recalc();
}

// ---- OSC ----

bool Delgen::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& /*flag*/)
{
    // An empty message is refused here as well, so the code below can count on at least one
    // argument.
    if (!message.AllArgumentsAreNumbers() || message.GetNumArguments() == 0)
        return false;
    // Infinities and NaN are refused as a wrong argument type would be.
    for (unsigned long i = 0; i < message.GetNumArguments(); ++i)
        if (!std::isfinite(message.GetArgument(i).GetValueAsDouble()))
            return false;
    auto value = [&](unsigned long i) { return message.GetArgument(i).GetValueAsDouble(); };
    auto ms = [&](unsigned long i) { return Milliseconds(value(i)); };

    // A pattern may match several entries; each that fits acts.
    bool handled = false;
    // The format blocks are not exclusive, since one whole number can fit both u and n; the
    // address then decides which setter runs.
    if (message.CheckArgumentsFormat("u", true))
    {
        // Five names for the same setting. A pattern matching several of them repeats the call
        // with the same count and ends in the same state.
        for (char const* address : {"/delay/number", "/internals", "/numinternals", "/numchannels", "/numdelays"})
            if (message.PatternMatches(address))
            {
                SetNumDelays(ToCount(value(0)));
                handled = true;
            }
    }
    if (message.CheckArgumentsFormat("n", true))
    {
        if (message.PatternMatches("/min"))
            SetMinimum(ms(0)), handled = true;
        if (message.PatternMatches("/max"))
            SetMaximum(ms(0)), handled = true;
        if (message.PatternMatches("/distr"))
            SetDistribution(value(0)), handled = true;
        if (message.PatternMatches("/sum"))
            SetSum(ms(0)), handled = true;
    }
    if (message.CheckArgumentsFormat("nnn", true))
    {
        if (message.PatternMatches("/minmax"))
            SetMinMax(ms(0), ms(1), value(2)), handled = true;
        if (message.PatternMatches("/minsum"))
            SetMinSum(ms(0), ms(1), value(2)), handled = true;
    }
    // Without a third argument the distribution becomes 0.5; the one set earlier is not kept.
    if (message.CheckArgumentsFormat("nn", true))
    {
        if (message.PatternMatches("/minmax"))
            SetMinMax(ms(0), ms(1), 0.5), handled = true;
        if (message.PatternMatches("/minsum"))
            SetMinSum(ms(0), ms(1), 0.5), handled = true;
    }
    return handled;
}

zsp::OscBundle Delgen::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle state;
    // The count comes first: replaying it resets the distribution to 0.5, which the closing /distr
    // entry then sets again.
    state.AddNewMessage("/delay/number", m_numDelays);
    state.AddNewMessage("/min", GetMinimum());
    state.AddNewMessage("/max", GetMaximum());
    state.AddNewMessage("/sum", GetSum());
    state.AddNewMessage("/distr", m_distribution);
    return state;
}

zsp::OscDocumentation Delgen::GetOscDocumentation(bool withCommonMessages) const
{
    zsp::OscDocumentation doc;
    zsp::String const noTitle;
    auto add = [&](char const* pattern, char const* letters, char const* description) {
        doc.Add(zsp::OscAddressPattern(pattern), zsp::String(letters), zsp::String(description), noTitle);
    };
    add("/min", "n", "set minimum delay (in msec)");
    add("/max", "n", "set maximum delay (in msec)");
    add("/distr", "n", "set delay distribution");
    add("/sum", "n", "set sum of delays (in msec)");
    // The two argument formats of /minmax and of /minsum are listed as separate entries, matching
    // the two blocks in ProcessMessage.
    add("/minmax", "nnn", "set minimum, maximum, and distribution of delays (in msec)");
    add("/minmax", "nn", "set minimum and maximum of delays (in msec)");
    add("/minsum", "nnn", "set minimum, sum, and distribution of delays (in msec)");
    add("/minsum", "nn", "set minimum and sum of delays (in msec)");
    add("/delay/number", "u", "set number of delays");
    // The entries of the base interface follow the generator's own.
    doc.Add(zsp::OscInterface::GetOscDocumentation(withCommonMessages));
    return doc;
}

zsp::MaxMspDocumentation Delgen::GetMaxMspDocumentation() const
{
    zsp::MaxMspDocumentation doc;
    doc.digest = "Delay distribution generator";
    doc.description = "The delay generator computes the delay sets of the early reflections, the cluster and the "
                      "late reverberation of <o>vorta5.zorvoverb~</o>. It is based on algorithms that attempt to "
                      "maximize the decorrelation between delayed signals for perceptually smoothed reverberation";
    doc.seeAlso = "vorta5.zorvoverb~, vorta5.zorvoverb, delay~, tapin~, tapout~";
    return doc;
}

} // namespace Vorta
