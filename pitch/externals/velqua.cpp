// velqua~: a choir from one monophonic voice. The YIN estimator places one mark per period;
// the grain around each mark (two periods, Hann-weighted: rising before the mark, falling after
// it) goes into a pool that covers the longest voice delay. Every voice (one signal outlet each)
// re-synthesises the pooled grains at its own period, formant ratio and delay, with random pitch
// and time modulation.
//
// Time is counted in input samples since the last reset (the stream time). The pool and the
// buffers are built at DSP start; the audio thread recycles grains oldest-first and never
// allocates.
//
// Threads: the messages prepare a set of settings on the main thread (the object's and every
// voice's) and hand it over whole; perform takes the latest set at the start of a block, so a
// block never reads half of a change. "resetoutputs" is a request counted atomically.
#include "PitchExternal.h"
#include "fpstate.h"
#include "maxsdk.h"
#include "pitchcommon.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr int kMapSize = 256;
constexpr double kRandomRange = 2147483647.0; // draws are divided by 2^31 - 1
constexpr int kGrainHead = 4;                 // zeros before a grain's first sample
constexpr int kUnvoicedPeriod = 128;
constexpr double kKeyZeroRatio = 0.01858136117191769; // 2^(-69/12)

// The ranges of the settings. A voice keeps within two octaves of the analysed pitch (at two
// octaves up its grains overlap four times and it sounds about 2.5 dB above the input), whatever
// its transposition, absolute pitch, octave map and pitch modulation ask for.
constexpr int kMostVoices = 4096;
constexpr double kLowestFrequency = 5.0;          // Hz; the highest is a tenth of the rate
constexpr double kLongestDelay = 1000.0;          // ms
constexpr double kLargestTransposition = 2400.0;  // cents, either way
// ms; the segments of the pitch modulation last at most an hour, so that their lengths in
// samples stay finite (DBL_MAX ms once gave NaN slopes and grains at every sample, +43 dB).
constexpr double kLongestModulationSegment = 3.6e6;
constexpr double kLargestFormantShift = 1200.0;   // cents, either way
constexpr double kHighestKey = 127.0;
constexpr double kHighestFrequency = 20000.0;     // Hz
constexpr double kWidestPeriodRatio = 4.0;        // two octaves

struct Grain {
  double mark = 0;          // stream time of the centre
  double lead = 0;          // mark minus the stream time of the first sample
  double period = 0;        // lag of the period after the mark
  double aperiodicity = 1.0;
  float* samples = nullptr; // kGrainHead zeros, then the grain, then zeros
  int length = 0;
  Grain* newer = nullptr;
  Grain* older = nullptr;
};

// A voice's settings (the sample counts at the rate `sr` of the object, the seconds kept for a
// change of rate).
struct VoiceSettings {
  double formant = 1.0;         // v
  double trans = 1.0;           // period multiplier
  double absPeriod = 0;         // samples, 0 = none
  double absPeriodSeconds = 0;
  double absKey = -1;           // -1 when set by frequency or never set
  std::vector<double> map;      // J + 1 entries, cents above the root key; empty = off
  double delay = 0;             // samples
  double delaySeconds = 0;
  bool operator==(const VoiceSettings&) const = default;
};

// What perform reads of the messages, prepared on the main thread and taken whole at the start
// of a block.
struct Settings {
  double threshold = 0.1;
  double absThreshold = 0.3;
  double tuning = 440.0;
  double tuningKey = 69.0;
  double keyZero = 8.175798915643783;
  double rootKey = 60.0;
  double pmDepth = 0;
  double pmShortSeconds = 1.0;
  double pmLongSeconds = 1.0;
  double pmShort = 0; // samples
  double pmLong = 0;
  double tmLargestSeconds = 0;
  double tmLargest = 0; // samples
  double tmSlowest = 0;
  double tmFastest = 0;
  std::vector<VoiceSettings> voices;
  bool operator==(const Settings&) const = default;
};

// A voice's synthesis state (audio thread, and the DSP start).
struct Voice {
  double onset;             // t, stream time
  double tmOffset;
  double tmVelocity;
  double pmFactor;
  double pmSlope;
  double pmTarget;
  Grain* current;
  float* out;
  int outLength;
};

struct Velqua {
  t_pxobject ob;
  int voiceCount;
  int exponent;
  double fminGiven;
  double fmaxGiven;
  double fmin;
  double fmax;
  double maxDelay; // ms
  ValueExchange<Settings>* settings;
  int unvoicedPeriod;
  double sr;       // samples of the values kept in seconds (main thread, and read by perform)
  double dspSr;    // of the last DSP start
  int dspBlock;
  int K;
  float* in;
  float* down;
  int inLength;
  float* corr;
  int corrLength;
  YinEstimator* estimator; // for the window K >> exponent
  int timedK;     // the K, block and rate of the last analysis timed
  int timedBlock;
  double timedRate;
  int fill;
  double total;
  double start; // c
  double last;  // l
  Grain* oldest;
  Grain* newest;
  Grain* building;
  int allocated;     // N
  int grainCapacity; // floats per grain
  unsigned resetRequests; // advanced by "resetoutputs" (atomic)
  unsigned resetAck;
  GroupAverager* averager; // the downsampled copy, along the stream
  std::uint32_t seed;
  Voice* voices;
};

t_class* velquaClass = nullptr;

// ---- Stream reset and grain pool.

void resetStream(Velqua* x) {
  x->fill = 0;
  x->averager->restart(x->exponent);
  x->total = x->start = x->last = 0;
  // Every record as new: a stale lead would place the first grain early.
  auto clear = [](Grain* g) {
    g->mark = g->lead = g->period = 0;
    g->aperiodicity = 1.0;
    g->length = 0;
  };
  for (Grain* g = x->oldest; g != nullptr; g = g->newer) clear(g);
  if (x->building) clear(x->building);
  for (int i = 0; i < x->voiceCount; ++i) {
    Voice& v = x->voices[i];
    v.onset = 0;
    v.current = nullptr;
    if (v.out) std::memset(v.out, 0, sizeof(float) * size_t(v.outLength));
  }
}

Grain* newGrain(int capacity) {
  Grain* g = new Grain;
  g->samples = new float[size_t(capacity)]();
  return g;
}

void freeGrain(Grain* g) {
  delete[] g->samples;
  delete g;
}

// Adds records in front of the oldest grain so that the pool holds n + 1 of them.
void growPool(Velqua* x, int n) {
  if (x->allocated == 0) {
    Grain* first = newGrain(x->grainCapacity);
    x->oldest = x->newest = first;
    x->building = newGrain(x->grainCapacity);
    x->allocated = 1;
  }
  for (; x->allocated < n; ++x->allocated) {
    Grain* g = newGrain(x->grainCapacity);
    g->newer = x->oldest;
    x->oldest->older = g;
    x->oldest = g;
  }
}

void resizeGrains(Velqua* x, int capacity) {
  x->grainCapacity = capacity;
  auto resize = [capacity](Grain* g) {
    delete[] g->samples;
    g->samples = new float[size_t(capacity)]();
    g->length = 0;
  };
  for (Grain* g = x->oldest; g != nullptr; g = g->newer) resize(g);
  if (x->building) resize(x->building);
}

// ---- Analysis.

void analyse(Velqua* x, const Settings& s) {
  const float* hann = pitch_hann_table();
  const int K = x->K, e = x->exponent;
  while (x->total > 2.0 * K + x->last) {
    double aperiodicity = 1.0;
    double lag = x->estimator->estimate(x->down, x->corr, K >> e, s.threshold, s.absThreshold, &aperiodicity) *
                 double(1 << e);
    double l = x->last;
    double o = std::ceil(l);
    double d = s.absThreshold > aperiodicity ? l + lag : l + x->unvoicedPeriod;
    // An unvoiced step longer than K can reach past the input received: wait for it.
    if (std::ceil(d) > x->total) break;
    int count = std::max(1, int(std::ceil(d) - o));

    Grain* g = x->oldest;
    x->oldest = g->newer;
    x->oldest->older = nullptr;
    // The samples between the two marks: rising half of the window to the new grain, the rest
    // to the grain under construction.
    std::uint32_t step = std::uint32_t(1073741824u / unsigned(count));
    std::uint32_t phase = std::uint32_t(std::floor(1073741824.0 / count * (o - l)));
    const float* src = x->in + long(o - x->start);
    Grain* b = x->building;
    float* rising = g->samples + kGrainHead;
    float* falling = b->samples + kGrainHead + b->length;
    for (int i = 0; i < count; ++i) {
      float w = hann[phase >> 18];
      rising[i] = w * src[i];
      falling[i] = (1.0f - w) * src[i];
      phase += step;
    }
    std::fill(falling + count, falling + count + 4, 0.0f);

    g->mark = d;
    g->lead = d - o;
    g->period = 0;
    g->aperiodicity = aperiodicity;
    g->length = count;
    g->newer = g->older = nullptr;

    b->period = lag;
    b->length += count;
    b->older = x->newest;
    b->newer = nullptr;
    x->newest->newer = b;
    x->newest = b;
    x->building = g;

    long m = long(std::floor(d - x->start)) >> e;
    if (m > 0) {
      long drop = m << e;
      std::memmove(x->in, x->in + drop, sizeof(float) * size_t(x->fill - drop));
      std::memmove(x->down, x->down + m, sizeof(float) * size_t((x->fill >> e) - m));
      x->fill -= int(drop);
      x->start += double(drop);
    }
    x->last = d;
  }
}

// ---- Voices.

double draw(Velqua* x) {
  x->seed = random_next(x->seed);
  return double(x->seed);
}

double mappedPeriod(const Velqua* x, const Settings& s, const VoiceSettings& vs, const Grain& g, double pm) {
  const int J = int(vs.map.size()) - 1;
  double F = x->sr / g.period;
  double k = F <= s.keyZero ? 0.0 : 12.0 * std::log2(F / s.tuning) + s.tuningKey;
  double r = s.rootKey;
  double octave = std::floor((k - r) / 12.0);
  double position = std::fmod(k - r + 132.0, 12.0);
  if (position < 0) position += 12.0;
  int entry = std::clamp(int(std::floor(J * position / 12.0 + 0.5)), 0, J);
  double target = 12.0 * octave + vs.map[size_t(entry)] / 100.0 + r;
  return x->sr * pm / (s.tuning * std::exp2((target - s.tuningKey) / 12.0));
}

// Adds the grain, resampled by the formant ratio, so that its mark lands 4K samples after its
// onset in the output buffer.
void overlapAdd(const Velqua* x, const VoiceSettings& vs, Voice& v, const Grain& g, double blockStart) {
  double ratio = vs.formant;
  double w = 2.0 * x->K + (v.onset - blockStart) - g.lead / ratio;
  double A = std::ceil(w);
  long outputs = long(std::floor(g.length / ratio));
  long first = 2L * x->K + long(A);
  CubicPosition pos = cubic_position(kGrainHead + (A - w));
  CubicStep step = cubic_step(ratio);
  for (long j = 0; j < outputs; ++j) {
    long index = first + j;
    if (index >= v.outLength) break;
    if (index >= 0) v.out[index] += cubic_read(g.samples, pos.index, pos.fraction);
    cubic_advance(pos, step);
  }
}

void onsetStep(Velqua* x, const Settings& s, const VoiceSettings& vs, Voice& v, double blockStart) {
  double target = v.onset - (v.tmOffset + vs.delay);
  Grain* g = v.current ? v.current : x->newest;
  while (g->older != nullptr && g->mark > target) g = g->older;
  while (g->newer != nullptr && g->newer->mark <= target) g = g->newer;

  double u;
  if (g->older == nullptr) {
    // The oldest grain is the next one recycled: nothing older to play.
    u = kUnvoicedPeriod;
    v.current = nullptr;
  } else {
    overlapAdd(x, vs, v, *g, blockStart);
    if (!(s.absThreshold > g->aperiodicity)) {
      u = x->unvoicedPeriod;
    } else if (vs.map.empty()) {
      u = (vs.absPeriod != 0 ? vs.absPeriod : g->period * vs.trans) * v.pmFactor;
    } else {
      u = mappedPeriod(x, s, vs, *g, v.pmFactor);
    }
    v.current = g;
  }
  if (g->older != nullptr && s.absThreshold > g->aperiodicity && g->period > 0)
    u = std::clamp(u, g->period / kWidestPeriodRatio, g->period * kWidestPeriodRatio);
  // Extreme transpositions neither stall the onset loop nor push onsets out of range.
  if (!(u >= 1.0)) u = 1.0;
  u = std::min(u, 1e7);
  v.onset += u;

  const double D = s.pmDepth, S1 = s.pmShort, S2 = s.pmLong;
  double E = v.pmFactor + v.pmSlope * u;
  auto newSegment = [&](double from) {
    double r1 = draw(x), r2 = draw(x);
    double length = S1 + (S2 - S1) * r1 / kRandomRange;
    double goal = std::exp2((2.0 * D * r2 / kRandomRange - D) / 1200.0);
    v.pmSlope = (goal - from) / length;
    v.pmTarget = goal;
  };
  if ((v.pmSlope > 0 && E >= v.pmTarget) || (v.pmSlope < 0 && E <= v.pmTarget)) {
    v.pmFactor = v.pmTarget;
    newSegment(v.pmTarget);
  } else if (E == 1.0 && D != 0) {
    newSegment(1.0);
    v.pmFactor = 1.0;
  } else {
    v.pmFactor = E;
  }

  const double M = s.tmLargest, R1 = s.tmSlowest, R2 = s.tmFastest;
  double offset = v.tmOffset + v.tmVelocity * u;
  if (v.tmVelocity > 0 && offset >= M) {
    v.tmVelocity = -(R1 + (R2 - R1) * draw(x) / kRandomRange);
    v.tmOffset = M;
  } else if (v.tmVelocity < 0 && offset <= 0) {
    v.tmVelocity = R1 + (R2 - R1) * draw(x) / kRandomRange;
    v.tmOffset = 0;
  } else {
    if (v.tmVelocity == 0 && M != 0) v.tmVelocity = R1 + (R2 - R1) * draw(x) / kRandomRange;
    v.tmOffset = offset;
  }
}

// Frames [at, at + n) of the block, n at most the vector size DSP started with.
void velquaPiece(Velqua* x, const Settings& s, double** ins, double** outs, long voices, long at, long n) {
  double blockStart = x->total;
  // The downsampled copy continues the group the previous block left open (fill & (2^down - 1)
  // samples).
  x->averager->write(ins[0] + at, n, x->in + x->fill, x->down + (x->fill >> x->exponent));
  x->fill += int(n);
  x->total += double(n);
  analyse(x, s);

  for (long i = 0; i < voices; ++i) {
    Voice& v = x->voices[i];
    const VoiceSettings& vs = s.voices[size_t(i)];
    while (x->last > v.onset) onsetStep(x, s, vs, v, blockStart);
    double* out = outs[i] + at;
    for (long j = 0; j < n; ++j) out[j] = v.out[j];
    std::memmove(v.out, v.out + n, sizeof(float) * size_t(v.outLength - n));
    std::memset(v.out + v.outLength - n, 0, sizeof(float) * size_t(n));
  }
}

// A block longer than the vector size DSP started with (a host fault) is taken in pieces of that
// size, as that many blocks would be: the same voices, and no buffer outgrown.
void velquaPerform(Velqua* x, t_object*, double** ins, long, double** outs, long numouts, long n, long, void*) {
  // Subnormal numbers flushed for this object's work only: the host's thread gets its modes back.
  const fpstate::ScopedFlushToZero flushToZero;
  x->settings->take();
  const Settings& s = x->settings->current();
  unsigned requests = std::atomic_ref<unsigned>(x->resetRequests).load(std::memory_order_acquire);
  if (requests != x->resetAck) {
    resetStream(x);
    x->resetAck = requests;
  }
  long voices = std::min<long>(numouts, x->voiceCount);
  if (std::atomic_ref<long>(x->ob.z_disabled).load(std::memory_order_relaxed) || x->in == nullptr) {
    for (long i = 0; i < numouts; ++i) std::fill(outs[i], outs[i] + n, 0.0);
    return;
  }
  const long piece = std::max(1, x->dspBlock);
  for (long at = 0; at < n; at += piece) velquaPiece(x, s, ins, outs, voices, at, std::min(piece, n - at));
  for (long i = voices; i < numouts; ++i) std::fill(outs[i], outs[i] + n, 0.0);
}

// ---- DSP start.

// Main thread: every sample count kept also in seconds, at the rate x->sr.
void recomputeSamples(Velqua* x) {
  Settings& s = x->settings->edit();
  s.pmShort = s.pmShortSeconds * x->sr;
  s.pmLong = s.pmLongSeconds * x->sr;
  s.tmLargest = s.tmLargestSeconds * x->sr;
  for (VoiceSettings& v : s.voices) {
    if (v.absPeriod != 0) v.absPeriod = v.absPeriodSeconds * x->sr;
    v.delay = v.delaySeconds * x->sr;
  }
  x->settings->publish();
}

// DSP start (no perform runs): one analysis timed, once per window and block, and a warning when
// it takes longer than a host block lasts. Analyses come one per period (128 samples while
// unvoiced), so a voice above sr / n Hz has more than one in a block of n frames.
void checkRealTime(Velqua* x, int K, double sr, int n) {
  if (K == x->timedK && n == x->timedBlock && sr == x->timedRate) return;
  x->timedK = K;
  x->timedBlock = n;
  x->timedRate = sr;
  const double ms = 1e3 * yin_estimate_seconds(*x->estimator, K >> x->exponent);
  const double blockMs = 1e3 * n / sr;
  if (ms > blockMs)
    object_warn(&x->ob.z_ob,
                "fmin %g with down %d: one analysis takes %.3g ms here, longer than a block of %d %s lasts "
                "(%.3g ms); the audio thread cannot keep real time (raise fmin or down, or lengthen the blocks)",
                x->fmin, x->exponent, ms, n, framesNoun(n), blockMs);
}

void velquaDsp64(Velqua* x, t_object* dsp64, short*, double samplerate, long maxvectorsize, long) {
  double sr = samplerate > 0 ? samplerate : 44100.0;
  int n = int(std::max(1L, maxvectorsize));
  if (sr != x->dspSr || n != x->dspBlock) {
    x->fmin = pitchext::clampNoted(x, "fmin", x->fminGiven, kLowestFrequency, sr / 10.0);
    x->fmax = pitchext::clampNoted(x, "fmax", x->fmaxGiven, kLowestFrequency, sr / 10.0);
    x->sr = sr;
    recomputeSamples(x);
    x->dspSr = sr;
    x->dspBlock = n;
  }
  // The analysis needs an oldest grain with a newer neighbour besides the grain under
  // construction: never fewer than three records.
  int N = std::max(2, int(std::ceil(x->fmax * 0.001 * x->maxDelay)));
  const int size = 1 << x->exponent;
  int K = int(std::ceil(sr / (size * x->fmin) + 2.0)) * size;
  bool restart = false;

  // Room for 3K samples, or for an unvoiced step that waits for its input when K is short.
  int inLength = n + size + 3 * std::max(K, kUnvoicedPeriod);
  if (inLength != x->inLength || x->in == nullptr) {
    delete[] x->in;
    delete[] x->down;
    x->in = new float[size_t(inLength)]();
    x->down = new float[size_t((inLength >> x->exponent) + 1)]();
    x->inLength = inLength;
    restart = true;
  }
  if (K != x->corrLength || x->corr == nullptr) {
    delete[] x->corr;
    x->corr = new float[size_t(K)]();
    x->corrLength = K;
    delete x->estimator;
    x->estimator = new YinEstimator(K >> x->exponent);
  }
  int outLength = n + 5 * K;
  for (int i = 0; i < x->voiceCount; ++i) {
    Voice& v = x->voices[i];
    if (v.outLength != outLength || v.out == nullptr) {
      delete[] v.out;
      v.out = new float[size_t(outLength)]();
      v.outLength = outLength;
    }
  }
  // Grains hold two periods of at most K samples, or two unvoiced steps when K is shorter.
  int capacity = 2 * std::max(K, kUnvoicedPeriod) + 2 * kGrainHead;
  if (capacity != x->grainCapacity) {
    resizeGrains(x, capacity);
    restart = true;
  }
  if (N > x->allocated) growPool(x, N);
  checkRealTime(x, K, sr, n);
  x->K = K;
  x->unvoicedPeriod = kUnvoicedPeriod;
  if (restart) resetStream(x);
  dsp_add64(dsp64, &x->ob.z_ob, reinterpret_cast<t_perfroutine64>(velquaPerform), 0, nullptr);
}

// ---- Messages.
//
// Each edits the settings being prepared and publishes them once, after all its values: a list
// or an address of every voice reaches perform in one block.

// Voice numbers count from 1; 0 or less addresses every voice, and a number above the count the
// last voice (said on the console).
template <class Fn>
void forVoice(Velqua* x, Settings& s, double index, Fn fn) {
  if (!(index >= 1.0)) {
    for (VoiceSettings& v : s.voices) fn(v);
  } else {
    index = pitchext::clampNoted(x, "voice", std::trunc(index), 1.0, double(x->voiceCount));
    fn(s.voices[size_t(index) - 1]);
  }
}

void setTrans(Velqua* x, const Settings&, VoiceSettings& v, double cents) {
  cents = pitchext::clampNoted(x, "trans", cents, -kLargestTransposition, kLargestTransposition);
  v.trans = std::exp2(-cents / 1200.0);
  v.absPeriod = 0;
  v.map.clear();
}

void setPitch(Velqua* x, const Settings& s, VoiceSettings& v, double key) {
  key = pitchext::clampNoted(x, "pitch", key, 0.0, kHighestKey);
  v.absPeriodSeconds = 1.0 / (s.tuning * std::exp2((key - s.tuningKey) / 12.0));
  v.absPeriod = v.absPeriodSeconds * x->sr;
  v.absKey = key;
  v.map.clear();
}

void setFreq(Velqua* x, const Settings&, VoiceSettings& v, double hz) {
  v.absPeriodSeconds = 1.0 / pitchext::clampNoted(x, "freq", hz, 1.0, kHighestFrequency);
  v.absPeriod = v.absPeriodSeconds * x->sr;
  v.absKey = -1;
  v.map.clear();
}

void setRespect(Velqua* x, const Settings&, VoiceSettings& v, double cents) {
  v.formant = std::exp2(pitchext::clampNoted(x, "respect", cents, -kLargestFormantShift, kLargestFormantShift) / 1200.0);
}

// A delay beyond the longest one the grain pool covers would leave the voice silent.
void setDelay(Velqua* x, const Settings&, VoiceSettings& v, double ms) {
  v.delaySeconds = pitchext::clampNoted(x, "delay", ms, 0.0, x->maxDelay) * 0.001;
  v.delay = v.delaySeconds * x->sr;
}

using VoiceSetter = void (*)(Velqua*, const Settings&, VoiceSettings&, double);

void voiceMessage(Velqua* x, t_symbol* s, long argc, t_atom* argv, VoiceSetter set) {
  double index = 0, value = 0;
  if (!pitchext::readNumber(x, argc >= 1 ? argv : nullptr, s->s_name, index) ||
      !pitchext::readNumber(x, argc >= 2 ? argv + 1 : nullptr, s->s_name, value))
    return;
  Settings& settings = x->settings->edit();
  forVoice(x, settings, index, [&](VoiceSettings& v) { set(x, settings, v, value); });
  x->settings->publish();
}

// One value per voice in order; a non-number skips its voice, values beyond the voices are
// ignored (said on the console).
void listMessage(Velqua* x, t_symbol* s, long argc, t_atom* argv, VoiceSetter set) {
  Settings& settings = x->settings->edit();
  for (long i = 0; i < std::min<long>(argc, x->voiceCount); ++i) {
    double value = 0;
    if (pitchext::finiteNumber(argv + i, value)) set(x, settings, settings.voices[size_t(i)], value);
  }
  if (argc > x->voiceCount)
    object_error(&x->ob.z_ob, "%s: %ld values beyond the %d voices ignored", s->s_name, argc - x->voiceCount,
                 x->voiceCount);
  x->settings->publish();
}

#define VELQUA_VOICE_MESSAGES(name, setter)                                                        \
  void voice_##name(Velqua* x, t_symbol* s, long argc, t_atom* argv) { voiceMessage(x, s, argc, argv, setter); } \
  void list_##name(Velqua* x, t_symbol* s, long argc, t_atom* argv) { listMessage(x, s, argc, argv, setter); }

VELQUA_VOICE_MESSAGES(trans, setTrans)
VELQUA_VOICE_MESSAGES(pitch, setPitch)
VELQUA_VOICE_MESSAGES(freq, setFreq)
VELQUA_VOICE_MESSAGES(respect, setRespect)
VELQUA_VOICE_MESSAGES(delay, setDelay)

void voiceOctaveMap(Velqua* x, t_symbol* s, long argc, t_atom* argv) {
  double index = 0;
  if (!pitchext::readNumber(x, argc >= 1 ? argv : nullptr, s->s_name, index)) return;
  long m = argc - 1;
  int J = int(std::min<long>(m, kMapSize));
  // Entries beyond a map's size are ignored, as list values beyond the voices are (said).
  if (m > kMapSize)
    object_error(&x->ob.z_ob, "%s: %ld entries beyond the %d of a map ignored", s->s_name, m - kMapSize, kMapSize);
  Settings& settings = x->settings->edit();
  forVoice(x, settings, index, [&](VoiceSettings& v) {
    v.map.assign(J > 0 ? size_t(J) + 1 : 0, 0.0);
    for (int k = 0; k < J; ++k) {
      const t_atom* a = argv + 1 + k;
      double cents = 0;
      v.map[size_t(k)] = pitchext::finiteNumber(a, cents) ? cents : (k > 0 ? v.map[size_t(k) - 1] : 0.0);
    }
    if (J > 0) v.map[size_t(J)] = v.map[0] + 1200.0;
  });
  x->settings->publish();
}

// A threshold in [0, 1]; a missing value is 0.1, as is one that is not a number (refused first).
double thresholdValue(Velqua* x, long argc, t_atom* argv, long i) {
  double v = 0.1;
  if (i < argc && pitchext::readNumber(x, argv + i, "threshold", v)) v = pitchext::clampNoted(x, "threshold", v, 0.0, 1.0);
  return i < argc ? v : 0.1;
}

void velquaThreshold(Velqua* x, t_symbol*, long argc, t_atom* argv) {
  Settings& s = x->settings->edit();
  s.threshold = thresholdValue(x, argc, argv, 0);
  s.absThreshold = thresholdValue(x, argc, argv, 1);
  x->settings->publish();
}

bool isOff(long argc, t_atom* argv) { return argc >= 1 && atom_gettype(argv) == A_SYM && atom_getsym(argv) == gensym("off"); }

// An optional number of a list: a missing atom gives false quietly, one that is not a number
// after the refusal.
bool optionalNumber(Velqua* x, long argc, t_atom* argv, long i, const char* name, double& value) {
  return i < argc && pitchext::readNumber(x, argv + i, name, value);
}

void velquaTempmod(Velqua* x, t_symbol*, long argc, t_atom* argv) {
  Settings& s = x->settings->edit();
  if (isOff(argc, argv)) {
    s.tmLargestSeconds = s.tmLargest = s.tmSlowest = s.tmFastest = 0;
    x->settings->publish();
    return;
  }
  double ms = 0, slowest = 1.0, fastest = 0;
  if (!pitchext::readNumber(x, argc >= 1 ? argv : nullptr, "tempmod", ms)) return;
  // An offset beyond the longest delay the grain pool covers would leave the voices silent.
  s.tmLargestSeconds = pitchext::clampNoted(x, "tempmod", ms, 0.0, x->maxDelay) * 0.001;
  s.tmLargest = s.tmLargestSeconds * x->sr;
  if (optionalNumber(x, argc, argv, 1, "tempmod", slowest)) slowest = std::max(slowest, 0.001);
  else slowest = 1.0;
  fastest = optionalNumber(x, argc, argv, 2, "tempmod", fastest) ? std::max(fastest, slowest) : slowest;
  s.tmSlowest = slowest;
  s.tmFastest = fastest;
  x->settings->publish();
}

void velquaPitchmod(Velqua* x, t_symbol*, long argc, t_atom* argv) {
  Settings& s = x->settings->edit();
  if (isOff(argc, argv)) {
    s.pmDepth = 0;
    s.pmShort = s.pmLong = 0.1;
    x->settings->publish();
    return;
  }
  double depth = 0, shortest = 0, longest = 0;
  if (!pitchext::readNumber(x, argc >= 1 ? argv : nullptr, "pitchmod", depth)) return;
  s.pmDepth = pitchext::clampNoted(x, "pitchmod", depth, -kLargestTransposition, kLargestTransposition);
  auto seconds = [&](double ms) {
    return pitchext::clampNoted(x, "pitchmod", ms, std::numeric_limits<double>::lowest(), kLongestModulationSegment) *
           0.001;
  };
  shortest = optionalNumber(x, argc, argv, 1, "pitchmod", shortest) ? std::max(seconds(shortest), 0.001) : 1.0;
  longest = optionalNumber(x, argc, argv, 2, "pitchmod", longest) ? std::max(seconds(longest), shortest) : shortest;
  s.pmShortSeconds = shortest;
  s.pmLongSeconds = longest;
  s.pmShort = shortest * x->sr;
  s.pmLong = longest * x->sr;
  x->settings->publish();
}

void velquaRootkey(Velqua* x, t_symbol*, long argc, t_atom* argv) {
  double key = 60.0;
  if (!optionalNumber(x, argc, argv, 0, "rootkey", key)) key = 60.0;
  key = pitchext::clampNoted(x, "rootkey", key, -kHighestKey, kHighestKey);
  if (key < 0) key += 12.0 * std::ceil(-key / 12.0);
  x->settings->edit().rootKey = key;
  x->settings->publish();
}

void velquaTuning(Velqua* x, t_symbol*, long argc, t_atom* argv) {
  double hz = 440.0, key = 69.0;
  Settings& s = x->settings->edit();
  s.tuning = optionalNumber(x, argc, argv, 0, "tuning", hz) ? pitchext::clampNoted(x, "tuning", hz, 1.0, kHighestFrequency)
                                                             : 440.0;
  s.tuningKey = optionalNumber(x, argc, argv, 1, "tuning", key) ? pitchext::clampNoted(x, "tuning", key, 0.0, kHighestKey)
                                                                 : 69.0;
  s.keyZero = s.tuning * kKeyZeroRatio;
  for (VoiceSettings& v : s.voices) {
    if (v.absKey >= 0) {
      v.absPeriodSeconds = 1.0 / (s.tuning * std::exp2((v.absKey - s.tuningKey) / 12.0));
      v.absPeriod = v.absPeriodSeconds * x->sr;
    }
  }
  x->settings->publish();
}

void velquaResetOutputs(Velqua* x) {
  std::atomic_ref<unsigned>(x->resetRequests).fetch_add(1, std::memory_order_release);
}

void velquaAssist(Velqua* x, void*, long io, long index, char* s) {
  if (io == ASSIST_INLET) {
    std::snprintf(s, ASSIST_STRING_MAXSIZE, "(signal) input, messages");
  } else if (index >= 0 && index < x->voiceCount) {
    std::snprintf(s, ASSIST_STRING_MAXSIZE, "(signal) voice %ld", index + 1);
  }
}

void* velquaNew(t_symbol*, long argc, t_atom* argv) {
  Velqua* x = static_cast<Velqua*>(object_alloc(velquaClass));
  if (x == nullptr) return nullptr;
  // Each creation argument is optional; one that is not a number keeps the default (refused).
  static const char* const names[] = {"voices", "down", "fmin", "fmax", "maxdelay"};
  auto number = [&](long i, double fallback) {
    double v = fallback;
    return i < argc && pitchext::readNumber(x, argv + i, names[i], v) ? v : fallback;
  };
  x->voiceCount = int(pitchext::clampNoted(x, "voices", std::trunc(number(0, 1)), 1.0, kMostVoices));
  x->exponent = int(pitchext::clampNoted(x, "down", std::trunc(number(1, 2)), 0.0, 3.0));
  x->fminGiven = x->fmin = number(2, 50);
  x->fmaxGiven = x->fmax = number(3, 200);
  x->maxDelay = pitchext::clampNoted(x, "maxdelay", number(4, 400), 0.0, kLongestDelay);
  if (argc > 5) object_error(&x->ob.z_ob, "extra arguments ignored (velqua~ takes voices, down, fmin, fmax and maxdelay)");
  x->unvoicedPeriod = kUnvoicedPeriod;
  x->sr = sys_getsr() > 0 ? sys_getsr() : 44100.0;
  Settings initial;
  initial.pmShort = initial.pmLong = x->sr; // 1 s
  initial.voices.resize(size_t(x->voiceCount));
  x->settings = new ValueExchange<Settings>(initial);
  x->averager = new GroupAverager;
  x->averager->restart(x->exponent);
  x->seed = std::uint32_t(random_int());
  x->voices = new Voice[size_t(x->voiceCount)]();
  for (int i = 0; i < x->voiceCount; ++i) x->voices[i].pmFactor = 1.0;
  z_dsp_setup(&x->ob, 1);
  for (int i = 0; i < x->voiceCount; ++i) outlet_new(x, "signal");
  return x;
}

void velquaFree(Velqua* x) {
  z_dsp_free(&x->ob);
  for (Grain* g = x->oldest; g != nullptr;) {
    Grain* next = g->newer;
    freeGrain(g);
    g = next;
  }
  if (x->building) freeGrain(x->building);
  for (int i = 0; i < x->voiceCount; ++i) delete[] x->voices[i].out;
  delete[] x->voices;
  delete[] x->in;
  delete[] x->down;
  delete[] x->corr;
  delete x->estimator;
  delete x->settings;
  delete x->averager;
}

} // namespace

extern "C" MAXSDK_EXPORT void ext_main(void*) {
  t_class* c = class_new("velqua~", reinterpret_cast<method>(velquaNew), reinterpret_cast<method>(velquaFree),
                         long(sizeof(Velqua)), nullptr, A_GIMME, 0);
  auto add = [c](auto fn, const char* name) { class_addmethod(c, reinterpret_cast<method>(fn), name, A_GIMME, 0); };
  class_addmethod(c, reinterpret_cast<method>(velquaDsp64), "dsp64", A_CANT, 0);
  add(velquaThreshold, "threshold");
  add(voice_trans, "voice-trans");
  add(voice_pitch, "voice-pitch");
  add(voice_freq, "voice-freq");
  add(voiceOctaveMap, "voice-octave-map");
  add(voice_respect, "voice-respect");
  add(voice_delay, "voice-delay");
  add(list_trans, "trans");
  add(list_pitch, "pitch");
  add(list_freq, "freq");
  add(list_respect, "respect");
  add(list_delay, "delay");
  add(velquaTempmod, "tempmod");
  add(velquaPitchmod, "pitchmod");
  add(velquaRootkey, "rootkey");
  add(velquaTuning, "tuning");
  class_addmethod(c, reinterpret_cast<method>(velquaResetOutputs), "resetoutputs", 0);
  class_addmethod(c, reinterpret_cast<method>(velquaAssist), "assist", A_CANT, 0);
  class_dspinit(c);
  class_register(CLASS_BOX, c);
  velquaClass = c;
  pitch_shared_init();
  post("velqua~ (pitch synchcronous yin-based choir synthesis) version %d/%d (%d)", 11, 2014, 19);
}
