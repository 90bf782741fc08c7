// morvi~: a choral harmoniser. The input is marked period by period with the YIN estimator (at
// full rate up to lag 128, on an eighth-rate copy for longer lags); every voice overlap-adds
// two-period Hann-windowed grains of the input at its own period, each resampled by a formant
// ratio. The voices are mixed into the signal outlet; frequency and periodicity leave through a
// clock after each analysis.
//
// Threads: the messages prepare a set of settings on the main thread and hand it over whole;
// perform takes the latest set at the start of a block. "trans" builds the voice array on the
// main thread and hands it over the same way, never re-allocated under perform; "resetoutputs" is
// a request counted atomically. What leaves the audio thread goes through copies it publishes:
// each analysis's frequency and periodicity, queued for the tick clock, and the state that "print"
// shows.
#include "PitchExternal.h"
#include "fpstate.h"
#include "consoleposts.h"
#include "maxsdk.h"
#include "pitchcommon.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct VoiceSet {
  explicit VoiceSet(int n) : count(n), ratio(new double[size_t(n)]()), onset(new double[size_t(n)]()) {}
  ~VoiceSet() {
    delete[] ratio;
    delete[] onset;
  }
  int count;
  double* ratio; // period ratio
  double* onset; // next onset, a position in the output buffer
  VoiceSet* next = nullptr;
};

constexpr int kOutputWrap = 2048;
constexpr int kGuard = 4; // zeros before the input buffer: the interpolated read looks back

// The ranges of the settings. A voice keeps within two octaves of the analysed pitch (its grains
// overlap more the higher it goes: at two octaves up a voice is about 2.5 dB above the input),
// also when an absolute pitch or frequency would take it farther.
constexpr double kLargestTransposition = 2400.0; // cents, either way
constexpr double kLowestFmin = 5.0;               // Hz; the highest is a tenth of the rate
constexpr double kHighestPitch = 12700.0;         // cents (key 127)
constexpr double kHighestFrequency = 20000.0;     // Hz

// What perform reads of the messages, prepared on the main thread and taken whole at the start
// of a block.
struct Settings {
  double threshold = 0.1;    // relative
  double absThreshold = 0.3; // voicing
  double absPeriod = 0;      // samples, 0 = follow the analysis
  double respect_abs = 1.0;
  double respect_rel = 0.0;
  bool center = false;
  bool operator==(const Settings&) const = default;
};

// The analysis state "print" shows, published by perform at the end of every block (and by the
// DSP start).
struct State {
  int n_in = 0;
  int n_out = 0;
  int max_lag = 0;
  int n_fill = 0;
  double ana_onset = 0;
  double lag = 0;
  double min = 1.0;
  int max_lag_high = 128;
  int max_lag_low = 0;
  int unvoiced_period = 128;
  double sr = 0;
  int n_tick = 0;
  double syn_onset = 0;
  int idx = 0;
  bool operator==(const State&) const = default;
};

// One analysis as its outlets send it.
struct Report {
  double periodicity;
  double frequency; // Hz, 0 when unvoiced
};

// Analyses waiting for the tick clock: more than a block of 4096 frames can hold (its periods are
// at least 1.5 samples long).
constexpr std::size_t kWaitingReports = 4096;

struct Morvi {
  t_pxobject ob;
  // Main thread: the values as given (f_min is clamped when DSP starts; an absolute period is
  // kept in seconds and converted at the rate of the last DSP start) and the ratios of the voices
  // last requested.
  double f_min;
  double absPeriodSeconds;
  std::vector<double>* ratios;
  ValueExchange<Settings>* settings;
  Handoff<VoiceSet>* voiceHandoff;
  unsigned resetRequests; // advanced by "resetoutputs" (atomic)
  // Audio thread (and dsp64, which the host calls while no perform runs).
  unsigned resetApplied;
  GroupAverager* averager; // the eighth-rate copy, along the stream
  VoiceSet* voices;
  float* inStorage;
  float* in;     // inStorage + kGuard
  float* in8;
  float* corr;
  YinEstimator* estimator; // for the eighth-rate window
  int timedLag;   // the lag range, block and rate of the last analysis timed
  int timedBlock;
  double timedRate;
  float* out;
  int inCapacity;
  int n_in;
  int n_out;
  int max_lag;
  int n_fill;
  double ana_onset;
  double lag;
  double min;
  int max_lag_high;
  int max_lag_low;
  int unvoiced_period;
  double sr;
  int n_tick;
  double syn_onset;
  int idx;
  ReportQueue<Report, kWaitingReports>* reports;
  ValueExchange<State>* state;
  void* signalOut;
  void* frequencyOut;
  void* periodicityOut;
  void* tickClock;
  consoleposts::AudioThreadPosts* posts; // perform's failures, posted from the main thread
};

t_class* morviClass = nullptr;

double periodSamples(double seconds, double sr) { return std::max(4.0, seconds * sr); }

// ---- Grains.

void reportError(Morvi* x, const char* text) { x->posts->Keep(consoleposts::kError, {"morvi error: ", text}); }

// Adds c input samples read from position p, resampled by rho and Hann-windowed, at output
// position q.
void writeGrain(Morvi* x, double p, int c, double q, double rho) {
  if (c <= 0) return;
  long m = long(std::ceil(c / rho));
  long k = long(std::floor(q));
  if (k < 0 || m <= 0) return;
  if (k + m > x->n_out) {
    reportError(x, "output overflow");
    m = x->n_out - k;
    if (m <= 0) return;
  }
  CubicPosition pos = cubic_position(p - (q - double(k)));
  if (pos.index < 1 - kGuard) return; // never before the guard zeros
  CubicStep step = cubic_step(rho);
  const float* hann = pitch_hann_table();
  std::uint32_t phase = 0, phaseStep = std::uint32_t(2147483648u / std::uint32_t(std::min(m, 2147483647L)));
  float* out = x->out + k;
  for (long i = 0; i < m; ++i) {
    out[i] += cubic_read(x->in, pos.index, pos.fraction) * hann[phase >> 18];
    phase += phaseStep;
    cubic_advance(pos, step);
  }
}

// A period between one sample and the output buffer: extreme ratios neither stall the grain
// loop nor throw onsets out of range.
double boundedPeriod(const Morvi* x, double period) {
  if (!(period >= 1.0)) return 1.0;
  return std::min(period, double(x->n_out));
}

void synthesise(Morvi* x, const Settings& s, long n) {
  double horizon = x->idx + n + x->ana_onset;
  VoiceSet& v = *x->voices;
  const double respectAbs = s.respect_abs, respectRel = s.respect_rel, absPeriod = s.absPeriod;
  for (int i = 0; i < v.count; ++i) {
    double onset = std::max(v.onset[i], double(x->idx));
    double ratio = v.ratio[i];
    if (x->lag > 0) {
      double period, trans;
      if (absPeriod > 0) {
        const double widest = std::exp2(kLargestTransposition / 1200.0);
        trans = std::clamp(absPeriod * ratio / x->lag, 1.0 / widest, widest);
        period = trans * x->lag;
      } else {
        trans = ratio;
        period = ratio * x->lag;
      }
      double formant = std::clamp(std::pow(trans, -respectRel) * respectAbs, 0.25, 4.0);
      period = boundedPeriod(x, period);
      int length = int(std::floor(2.0 * x->lag));
      while (horizon > onset) {
        writeGrain(x, x->syn_onset, length, onset, formant);
        onset += period;
      }
    } else {
      int length = int(std::floor(2.0 * std::min(128.0 * respectAbs, double(x->max_lag))));
      double read = x->syn_onset;
      while (horizon > onset) {
        writeGrain(x, read, length, onset, respectAbs);
        read += x->unvoiced_period;
        onset += x->unvoiced_period;
      }
    }
    v.onset[i] = onset;
  }
}

// ---- Analysis.

void analyse(Morvi* x, const Settings& settings, long n) {
  while (x->n_fill >= 2 * x->max_lag + x->ana_onset) {
    long s = (long(std::floor(x->ana_onset)) - 1) >> 3;
    if (s > 0) {
      std::memmove(x->in, x->in + 8 * s, sizeof(float) * size_t(x->n_fill - 8 * s));
      std::memmove(x->in8, x->in8 + s, sizeof(float) * size_t((x->n_fill >> 3) - s));
      x->n_fill -= int(8 * s);
      x->ana_onset -= double(8 * s);
      x->syn_onset -= double(8 * s);
    }
    const double threshold = settings.threshold, absThreshold = settings.absThreshold;
    double aperiodicity = 1.0;
    double lag = yin_calculate_lag(x->in, x->corr, x->max_lag_high, threshold, absThreshold, &aperiodicity);
    if (x->max_lag_low > 128) {
      double low = 1.0;
      double lag8 = 8.0 * x->estimator->estimate(x->in8, x->corr, x->max_lag_low / 8, threshold, absThreshold, &low);
      if (low < aperiodicity) {
        lag = lag8;
        aperiodicity = low;
      }
    }
    x->syn_onset = x->ana_onset;
    double next;
    if (absThreshold >= aperiodicity) {
      if (settings.center && x->min == 1.0) {
        // Start a voiced stretch at the quietest sample of its first period.
        long from = long(std::floor(x->ana_onset)), count = long(std::floor(lag));
        long best = 0;
        for (long h = 1; h < count; ++h) {
          if (std::fabs(x->in[from + h]) < std::fabs(x->in[from + best])) best = h;
        }
        x->ana_onset += double(best);
        x->syn_onset = x->ana_onset;
      }
      x->lag = lag;
      x->min = aperiodicity;
      next = x->ana_onset + lag;
    } else {
      x->lag = 0.0;
      x->min = 1.0;
      next = x->ana_onset + x->unvoiced_period;
    }
    x->ana_onset = next;
    x->reports->push({1.0 - std::sqrt(x->min), x->lag > 0 ? x->sr / x->lag : 0.0});
    clock_fdelay(x->tickClock, 0);
    synthesise(x, settings, n);
  }
}

void takeRequests(Morvi* x) {
  if (VoiceSet* fresh = x->voiceHandoff->take()) {
    VoiceSet* old = x->voices;
    if (old != nullptr) {
      for (int i = 0; i < std::min(old->count, fresh->count); ++i) fresh->onset[i] = old->onset[i];
    }
    x->voiceHandoff->retire(old);
    x->voices = fresh;
  }
  unsigned requests = std::atomic_ref<unsigned>(x->resetRequests).load(std::memory_order_acquire);
  if (requests != x->resetApplied) {
    if (x->out) std::memset(x->out, 0, sizeof(float) * size_t(x->n_out));
    x->resetApplied = requests;
  }
}

// The state "print" shows. Audio thread, or the main thread while no perform runs.
void publishState(Morvi* x) {
  State& s = x->state->edit();
  s.n_in = x->n_in;
  s.n_out = x->n_out;
  s.max_lag = x->max_lag;
  s.n_fill = x->n_fill;
  s.ana_onset = x->ana_onset;
  s.lag = x->lag;
  s.min = x->min;
  s.max_lag_high = x->max_lag_high;
  s.max_lag_low = x->max_lag_low;
  s.unvoiced_period = x->unvoiced_period;
  s.sr = x->sr;
  s.n_tick = x->n_tick;
  s.syn_onset = x->syn_onset;
  s.idx = x->idx;
  x->state->publish();
}

// Frames [0, n) of `input` to `output`, n at most the vector size DSP started with.
void morviPiece(Morvi* x, const Settings& settings, const double* input, double* output, long n) {
  if (x->n_fill + n > x->inCapacity) { // the input buffer cannot take the block: start anew
    x->n_fill = 0;
    x->averager->restart(3);
  }
  // The eighth-rate copy continues the group the previous block left open (n_fill & 7 samples).
  x->averager->write(input, n, x->in + x->n_fill, x->in8 + (x->n_fill >> 3));
  x->n_fill += int(n);
  analyse(x, settings, n);

  long available = std::min<long>(n, x->n_out - x->idx);
  for (long i = 0; i < available; ++i) output[i] = x->out[x->idx + i];
  std::fill(output + std::max(available, 0L), output + n, 0.0);
  x->idx += int(n);
  while (x->idx >= kOutputWrap) {
    std::memmove(x->out, x->out + kOutputWrap, sizeof(float) * size_t(x->n_out - kOutputWrap));
    std::memset(x->out + x->n_out - kOutputWrap, 0, sizeof(float) * kOutputWrap);
    for (int i = 0; i < x->voices->count; ++i) x->voices->onset[i] -= kOutputWrap;
    x->idx -= kOutputWrap;
  }
}

// A block longer than the vector size DSP started with (a host fault) is taken in pieces of that
// size, as that many blocks would be: the same output and analyses, and no buffer outgrown.
void morviPerform(Morvi* x, t_object*, double** ins, long, double** outs, long, long n, long, void*) {
  // Subnormal numbers flushed for this object's work only: the host's thread gets its modes back.
  const fpstate::ScopedFlushToZero flushToZero;
  x->settings->take();
  const Settings& settings = x->settings->current();
  takeRequests(x);
  double* output = outs[0];
  if (std::atomic_ref<long>(x->ob.z_disabled).load(std::memory_order_relaxed) || x->in == nullptr) {
    std::fill(output, output + n, 0.0);
    return;
  }
  const long piece = std::max(1, x->n_tick);
  for (long at = 0; at < n; at += piece) morviPiece(x, settings, ins[0] + at, output + at, std::min(piece, n - at));
  publishState(x);
}

// ---- Clocks.

void morviTick(Morvi* x) {
  x->voiceHandoff->collect();
  Report r{};
  while (x->reports->pop(r)) {
    outlet_float(x->periodicityOut, r.periodicity);
    outlet_float(x->frequencyOut, r.frequency);
  }
  if (unsigned long dropped = x->reports->takeDropped())
    object_error(&x->ob.z_ob, "%lu analyses not sent: the scheduler fell behind the audio", dropped);
}

// ---- DSP start.

template <class T>
void reallocate(T*& p, size_t n) {
  delete[] p;
  p = new T[n]();
}

// DSP start (no perform runs): one analysis timed, once per lag range and block, and a warning
// when it takes longer than a host block lasts. Analyses come one per period (128 samples while
// unvoiced), so a voice above sr / n Hz has more than one in a block of n frames.
void checkRealTime(Morvi* x, double f, int maxLag, double sr, int n) {
  if (maxLag == x->timedLag && n == x->timedBlock && sr == x->timedRate) return;
  x->timedLag = maxLag;
  x->timedBlock = n;
  x->timedRate = sr;
  YinEstimator high(128);
  double ms = 1e3 * yin_estimate_seconds(high, 128);
  if (maxLag > 128) ms += 1e3 * yin_estimate_seconds(*x->estimator, maxLag / 8);
  const double blockMs = 1e3 * n / sr;
  if (ms > blockMs)
    object_warn(&x->ob.z_ob,
                "f_min %g: one analysis takes %.3g ms here, longer than a block of %d %s lasts (%.3g ms); the "
                "audio thread cannot keep real time (raise f_min or lengthen the blocks)",
                f, ms, n, framesNoun(n), blockMs);
}

void morviDsp64(Morvi* x, t_object* dsp64, short*, double samplerate, long maxvectorsize, long) {
  double sr = samplerate > 0 ? samplerate : 44100.0;
  int n = int(std::max(1L, maxvectorsize));
  double f = pitchext::clampNoted(x, "f_min", x->f_min, kLowestFmin, sr / 10.0);
  if (x->absPeriodSeconds > 0) {
    x->settings->edit().absPeriod = periodSamples(x->absPeriodSeconds, sr);
    x->settings->publish();
  }
  int maxLag = std::max(128, 8 * int(std::ceil(sr / (8.0 * f) + 2.0)));
  int nIn = n + 3 * maxLag + 8;
  if (nIn != x->n_in || x->in == nullptr) {
    // Beyond n_in: room for a mark moved by the centring and for unvoiced grains read ahead.
    x->inCapacity = nIn + maxLag + 8;
    reallocate(x->inStorage, size_t(x->inCapacity + kGuard + 4));
    x->in = x->inStorage + kGuard;
    reallocate(x->in8, size_t(x->inCapacity / 8 + 1));
    x->n_in = nIn;
  }
  if (maxLag != x->max_lag || x->corr == nullptr) {
    reallocate(x->corr, size_t(maxLag));
    delete x->estimator;
    x->estimator = new YinEstimator(maxLag / 8);
  }
  checkRealTime(x, f, maxLag, sr, n);
  int nOut = n + 9 * maxLag + 2048;
  if (nOut != x->n_out || x->out == nullptr) {
    reallocate(x->out, size_t(nOut));
    x->n_out = nOut;
  }
  std::memset(x->out, 0, sizeof(float) * size_t(x->n_out));
  x->max_lag = maxLag;
  x->sr = sr;
  x->n_fill = 0;
  x->averager->restart(3);
  x->ana_onset = 0;
  x->lag = 0.0;
  x->min = 1.0;
  x->max_lag_high = 128;
  x->max_lag_low = maxLag;
  x->unvoiced_period = 128;
  x->n_tick = n;
  x->idx = 0;
  x->syn_onset = 0;
  takeRequests(x);
  for (int i = 0; i < x->voices->count; ++i) x->voices->onset[i] = 0;
  x->voiceHandoff->collect();
  publishState(x);
  dsp_add64(dsp64, &x->ob.z_ob, reinterpret_cast<t_perfroutine64>(morviPerform), 0, nullptr);
}

// ---- Messages.

void requestVoices(Morvi* x) {
  std::vector<double>& r = *x->ratios;
  auto* set = new VoiceSet(int(r.size()));
  std::copy(r.begin(), r.end(), set->ratio);
  x->voiceHandoff->collect();
  x->voiceHandoff->publish(set);
}

void morviTrans(Morvi* x, t_symbol*, long argc, t_atom* argv) {
  std::vector<double> ratios = *x->ratios;
  ratios.resize(size_t(argc), 1.0);
  for (long i = 0; i < argc; ++i) {
    double cents = 0;
    if (pitchext::readNumber(x, argv + i, "trans", cents)) {
      cents = pitchext::clampNoted(x, "trans", cents, -kLargestTransposition, kLargestTransposition);
      ratios[size_t(i)] = std::exp2(-cents / 1200.0);
    }
  }
  if (ratios == *x->ratios) return; // the voices as they are
  *x->ratios = std::move(ratios);
  requestVoices(x);
}

// A threshold in [0, 1]; a missing value is 0.1, as is one that is not a number (refused first).
double thresholdValue(Morvi* x, long argc, t_atom* argv, long i) {
  double v = 0.1;
  if (i < argc && pitchext::readNumber(x, argv + i, "threshold", v)) v = pitchext::clampNoted(x, "threshold", v, 0.0, 1.0);
  return i < argc ? v : 0.1;
}

void morviThreshold(Morvi* x, t_symbol*, long argc, t_atom* argv) {
  Settings& s = x->settings->edit();
  s.threshold = thresholdValue(x, argc, argv, 0);
  s.absThreshold = thresholdValue(x, argc, argv, 1);
  x->settings->publish();
}

void setAbsolutePeriod(Morvi* x, double seconds) {
  x->absPeriodSeconds = seconds;
  x->settings->edit().absPeriod = seconds > 0 ? periodSamples(seconds, x->sr) : 0.0;
  x->settings->publish();
}

bool isOff(long argc, t_atom* argv) { return argc >= 1 && atom_gettype(argv) == A_SYM && atom_getsym(argv) == gensym("off"); }

void morviPitch(Morvi* x, t_symbol*, long argc, t_atom* argv) {
  double cents = 0;
  if (isOff(argc, argv)) {
    setAbsolutePeriod(x, 0);
  } else if (pitchext::readNumber(x, argc >= 1 ? argv : nullptr, "pitch", cents)) {
    cents = pitchext::clampNoted(x, "pitch", cents, 0.0, kHighestPitch);
    setAbsolutePeriod(x, 1.0 / (440.0 * std::exp2((cents - 6900.0) / 1200.0)));
  }
}

void morviFreq(Morvi* x, t_symbol*, long argc, t_atom* argv) {
  double f = 0;
  if (isOff(argc, argv)) {
    setAbsolutePeriod(x, 0);
  } else if (pitchext::readNumber(x, argc >= 1 ? argv : nullptr, "freq", f)) {
    setAbsolutePeriod(x, f > 0 ? 1.0 / pitchext::clampNoted(x, "freq", f, 0.0, kHighestFrequency) : 0.0);
  }
}

void morviRespect(Morvi* x, t_symbol*, long argc, t_atom* argv) {
  double a = 0, r = 0;
  Settings& s = x->settings->edit();
  if (pitchext::readNumber(x, argc >= 1 ? argv : nullptr, "respect", a)) {
    a = pitchext::clampNoted(x, "respect", a, -kLargestTransposition, kLargestTransposition);
    s.respect_abs = std::exp2(a / 1200.0);
  }
  if (argc >= 2 && pitchext::readNumber(x, argv + 1, "respect", r))
    s.respect_rel = pitchext::clampNoted(x, "respect", r, -1.0, 1.0);
  x->settings->publish();
}

void morviCenter(Morvi* x, t_symbol*, long argc, t_atom* argv) {
  double v = 0;
  if (!pitchext::readNumber(x, argc >= 1 ? argv : nullptr, "center", v)) return;
  x->settings->edit().center = v != 0;
  x->settings->publish();
}

void morviResetOutputs(Morvi* x) {
  std::atomic_ref<unsigned>(x->resetRequests).fetch_add(1, std::memory_order_release);
}

// The analysis state as perform published it at the end of its last block, and the settings as
// the messages left them.
void morviPrint(Morvi* x) {
  x->state->take();
  const State& a = x->state->current();
  const Settings& s = x->settings->edit();
  post("morvi~");
  post("  n_in: %d", a.n_in);
  post("  n_out: %d", a.n_out);
  post("  max_lag: %d", a.max_lag);
  post("  n_fill: %d", a.n_fill);
  post("  ana_onset: %g", a.ana_onset);
  post("  lag: %g", a.lag);
  post("  min: %g", a.min);
  post("  f_min: %g", x->f_min);
  post("  threshold: %g", s.threshold);
  post("  max_lag_high: %d", a.max_lag_high);
  post("  max_lag_low: %d", a.max_lag_low);
  post("  unvoiced_period: %d", a.unvoiced_period);
  post("  sr: %g", a.sr);
  post("  n_tick: %d", a.n_tick);
  post("  syn_onset: %g", a.syn_onset);
  post("  respect_rel: %g", s.respect_rel);
  post("  respect_abs: %g", s.respect_abs);
  post("  idx: %d", a.idx);
}

void morviAssist(Morvi*, void*, long io, long index, char* s) {
  static const char* const outlets[] = {"(signal) voices", "(float) frequency in Hz", "(float) periodicity"};
  if (io == ASSIST_INLET) {
    std::snprintf(s, ASSIST_STRING_MAXSIZE, "(signal) input, messages");
  } else if (index >= 0 && index < 3) {
    std::snprintf(s, ASSIST_STRING_MAXSIZE, "%s", outlets[index]);
  }
}

void* morviNew(t_symbol*, long argc, t_atom* argv) {
  Morvi* x = static_cast<Morvi*>(object_alloc(morviClass));
  if (x == nullptr) return nullptr;
  x->f_min = 50.0;
  if (argc >= 1 && !pitchext::readNumber(x, argv, "f_min", x->f_min)) x->f_min = 50.0;
  x->absPeriodSeconds = 0;
  x->settings = new ValueExchange<Settings>;
  x->resetRequests = x->resetApplied = 0;
  x->averager = new GroupAverager;
  x->averager->restart(3);
  x->sr = sys_getsr() > 0 ? sys_getsr() : 44100.0;
  x->lag = 0;
  x->min = 1.0;
  x->max_lag_high = 128;
  x->unvoiced_period = 128;
  x->posts = new consoleposts::AudioThreadPosts(&x->ob.z_ob, 4);
  x->reports = new ReportQueue<Report, kWaitingReports>;
  x->state = new ValueExchange<State>;
  publishState(x);
  x->ratios = new std::vector<double>;
  x->voiceHandoff = new Handoff<VoiceSet>;
  if (argc >= 2) {
    morviTrans(x, nullptr, argc - 1, argv + 1);
  } else {
    x->ratios->assign(1, 1.0);
    requestVoices(x);
  }
  x->voices = x->voiceHandoff->take();

  z_dsp_setup(&x->ob, 1);
  x->periodicityOut = floatout(x);
  x->frequencyOut = floatout(x);
  x->signalOut = outlet_new(x, "signal");
  x->tickClock = clock_new(x, reinterpret_cast<method>(morviTick));
  return x;
}

void morviFree(Morvi* x) {
  z_dsp_free(&x->ob);
  if (x->tickClock) object_free(x->tickClock);
  delete x->posts;
  delete[] x->inStorage;
  delete[] x->in8;
  delete[] x->corr;
  delete x->estimator;
  delete[] x->out;
  delete x->voices;
  delete x->voiceHandoff;
  delete x->ratios;
  delete x->settings;
  delete x->averager;
  delete x->reports;
  delete x->state;
}

} // namespace

extern "C" MAXSDK_EXPORT void ext_main(void*) {
  t_class* c = class_new("morvi~", reinterpret_cast<method>(morviNew), reinterpret_cast<method>(morviFree),
                         long(sizeof(Morvi)), nullptr, A_GIMME, 0);
  class_addmethod(c, reinterpret_cast<method>(morviDsp64), "dsp64", A_CANT, 0);
  class_addmethod(c, reinterpret_cast<method>(morviPrint), "print", 0);
  class_addmethod(c, reinterpret_cast<method>(morviThreshold), "threshold", A_GIMME, 0);
  class_addmethod(c, reinterpret_cast<method>(morviPitch), "pitch", A_GIMME, 0);
  class_addmethod(c, reinterpret_cast<method>(morviFreq), "freq", A_GIMME, 0);
  class_addmethod(c, reinterpret_cast<method>(morviTrans), "trans", A_GIMME, 0);
  class_addmethod(c, reinterpret_cast<method>(morviRespect), "respect", A_GIMME, 0);
  class_addmethod(c, reinterpret_cast<method>(morviCenter), "center", A_GIMME, 0);
  class_addmethod(c, reinterpret_cast<method>(morviResetOutputs), "resetoutputs", 0);
  class_addmethod(c, reinterpret_cast<method>(morviAssist), "assist", A_CANT, 0);
  class_dspinit(c);
  class_register(CLASS_BOX, c);
  morviClass = c;
  pitch_shared_init();
  post("morvi~ (pitch synchcronous yin-based choral harmonizer), version %d/%d (%d)", 6, 2015, 14);
}
