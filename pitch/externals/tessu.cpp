// tessu~: fundamental frequency, level and periodicity of the input with the YIN estimator.
//
// The input is averaged down by 2^down, a sliding frame of the latest 2L samples is analysed
// once per hop (a whole number of 64-frame steps of the input, wherever the host's blocks begin
// and end) and the results leave through a clock, right to left out of three float outlets:
// frequency (Hz), level, periodicity (0 .. 1).
//
// Threads: setters and messages prepare a set of settings on the main thread (the analysis
// configuration among them) and hand it over whole; perform takes the latest set at the start of
// a block. The analysis buffers a new configuration needs are built on the main thread and handed
// over before the set, so the audio thread never allocates. Estimates go back through a queue that
// the clock empties.
#include "PitchExternal.h"
#include "fpstate.h"
#include "maxsdk.h"
#include "pitchcommon.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Above this window the buffers and the O(W^2) estimate are out of reach of an audio thread.
constexpr double kLargestWindow = 1 << 20;
// The ranges of the settings (the lowest frequency is also capped at a quarter of the analysis
// rate when the rate is known).
constexpr double kLowestMinfreq = 5.0; // Hz
constexpr double kLongestPeriod = 250.0; // ms
// The hop is a whole number of steps of this many input frames (Max's usual block): at most one
// estimate per block of that size, and the same estimates whatever size the host's blocks have.
constexpr int kHopStep = 64;
// Estimates waiting for the clock: 16 blocks of 4096 frames at the shortest hop.
constexpr std::size_t kWaitingEstimates = 1024;

struct Config {
  bool valid = false;
  int exponent = 0;
  double rate = 0;   // downsampled rate e
  int window = 0;    // W
  int frame = 0;     // L, W rounded up to a multiple of 4
  int hop = 0;       // H, downsampled samples
  bool operator==(const Config&) const = default;
};

// What perform reads, prepared on the main thread and taken whole at the start of a block.
struct Settings {
  Config config;           // invalid until DSP starts
  double threshold = 0.1;  // relative
  bool active = true;
  bool periodic = true;    // period > 0: an estimate every hop, else on bang only
  unsigned dspStarts = 0;  // a DSP start restarts the hop
  bool operator==(const Settings&) const = default;
};

struct Estimate {
  double frequency;
  double level;
  double periodicity;
};

// The analysis buffers for one (L, H): frame of 2L + H samples, scratch of L + 4, and the
// estimator for windows up to L.
struct Buffers {
  Buffers(int frameLength, int hopLength)
      : frame(frameLength), hop(hopLength), samples(new float[size_t(2 * frameLength + hopLength)]()),
        corr(new float[size_t(frameLength + 4)]()), estimator(frameLength) {}
  ~Buffers() {
    delete[] samples;
    delete[] corr;
  }
  int frame;
  int hop;
  float* samples;
  float* corr;
  YinEstimator estimator;
  Buffers* next = nullptr;
};

struct Tessu {
  t_pxobject ob;
  // Main thread: the attributes (their getters read these), the host's rate of the last DSP
  // start, the (L, H) of the buffers last published, the notes already given.
  t_atom_long down;
  double minfreq;
  double period;
  double samplerate;
  long blockFrames; // the host's vector size of the last DSP start
  int publishedFrame;
  int publishedHop;
  bool reportedTooLarge;
  bool reportedMinfreqCap;
  Config timedConfig; // the configuration and block size last timed against the block
  long timedBlock;
  bool reportedSlow;
  ValueExchange<Settings>* settings;
  Handoff<Buffers>* handoff;
  unsigned bangRequests; // advanced by "bang" (atomic)
  // Audio thread: the configuration in force and the analysis state.
  Config config;
  unsigned appliedStarts;
  unsigned bangsSeen;
  Buffers* buffers;
  int fill;
  GroupAverager* averager;
  ReportQueue<Estimate, kWaitingEstimates>* estimates;
  void* frequencyOut;
  void* levelOut;
  void* periodicityOut;
  void* clock;
};

t_class* tessuClass = nullptr;

Config configure(double samplerate, t_atom_long down, double minfreq, double period) {
  Config c;
  c.exponent = int(std::clamp<t_atom_long>(down, 0, 3));
  c.rate = samplerate / double(1 << c.exponent);
  // minfreq 0 asks for the smallest window; the lowest frequency is capped at a quarter of the
  // downsampled rate.
  double lowest = std::min(minfreq, 0.25 * c.rate);
  double window = lowest > 0 ? std::ceil(c.rate / lowest) + 2.0 : 4.0;
  if (!(window <= kLargestWindow)) return c;
  c.window = std::max(4, int(window));
  c.frame = 4 * ((c.window + 3) / 4);
  const int step = kHopStep >> c.exponent; // downsampled samples
  double steps = std::ceil(std::fabs(period) * 0.001 * c.rate / step);
  c.hop = std::max(step, step * int(steps));
  c.valid = true;
  return c;
}

// Main thread: an estimate of configuration c timed, once per configuration and block size, and
// a warning when the estimates a host block may hold take longer than the block lasts.
void checkRealTime(Tessu* x, const Config& c) {
  if (x->blockFrames <= 0 || (c == x->timedConfig && x->blockFrames == x->timedBlock)) return;
  x->timedConfig = c;
  x->timedBlock = x->blockFrames;
  YinEstimator estimator(c.window);
  const long hopFrames = long(c.hop) << c.exponent;
  const long perBlock = std::max(1L, (x->blockFrames + hopFrames - 1) / hopFrames);
  const double ms = 1e3 * yin_estimate_seconds(estimator, c.window) * double(perBlock);
  const double blockMs = 1e3 * double(x->blockFrames) / x->samplerate;
  if (ms <= blockMs) {
    x->reportedSlow = false;
    return;
  }
  if (!x->reportedSlow)
    object_warn(&x->ob.z_ob,
                "minfreq %g, down %ld and period %g: the estimates of a block of %ld %s take %.3g ms here, "
                "longer than the block lasts (%.3g ms); the audio thread cannot keep real time (raise minfreq or "
                "down, lengthen period or the blocks)",
                x->minfreq, long(x->down), x->period, x->blockFrames, framesNoun(x->blockFrames), ms, blockMs);
  x->reportedSlow = true;
}

// Main thread: the configuration the attributes give at the rate of the last DSP start, with
// its buffers published first, and the settings handed over (unless nothing changed).
void update(Tessu* x) {
  x->handoff->collect();
  Settings& s = x->settings->edit();
  s.periodic = x->period > 0;
  if (x->samplerate > 0) { // before the first DSP start there is no rate: dsp64 configures
    Config c = configure(x->samplerate, x->down, x->minfreq, x->period);
    if (!c.valid) {
      if (!x->reportedTooLarge) {
        object_error(x, "minfreq %g: the analysis window would exceed %d samples; keeping the previous "
                        "analysis", x->minfreq, int(kLargestWindow));
      }
      x->reportedTooLarge = true;
    } else {
      x->reportedTooLarge = false;
      const double cap = 0.25 * c.rate;
      if (x->minfreq > cap && !x->reportedMinfreqCap) {
        object_error(x, "argument minfreq too big (set to %f)", cap); // a quarter of the analysis rate
        x->reportedMinfreqCap = true;
      }
      if (c.frame != x->publishedFrame || c.hop != x->publishedHop) {
        x->handoff->publish(new Buffers(c.frame, c.hop));
        x->publishedFrame = c.frame;
        x->publishedHop = c.hop;
      }
      s.config = c;
      checkRealTime(x, c);
    }
  }
  x->settings->publish();
}

// Audio thread: puts the configuration of the settings in force once its buffers have arrived
// (they are published before the settings that need them); until then the previous one runs on.
void reconfigure(Tessu* x, const Settings& s) {
  const Config& c = s.config;
  if (!c.valid || (c == x->config && s.dspStarts == x->appliedStarts)) return;
  if (x->buffers == nullptr || c.frame != x->buffers->frame || c.hop != x->buffers->hop) {
    Buffers* b = x->handoff->take();
    if (b == nullptr) return;
    if (b->frame != c.frame || b->hop != c.hop) {
      x->handoff->giveBack(b);
      return;
    }
    x->handoff->retire(x->buffers);
    x->buffers = b;
  }
  x->config = c;
  x->appliedStarts = s.dspStarts;
  x->fill = 0;
  x->averager->restart(c.exponent);
}

// Audio thread: the hop is complete; the frame slides by it and, when one is due, an estimate
// goes to the clock.
void hopEnd(Tessu* x, const Settings& s, unsigned bangs) {
  const Config& c = x->config;
  Buffers& b = *x->buffers;
  std::memmove(b.samples, b.samples + c.hop, sizeof(float) * size_t(2 * c.frame));
  x->fill = 0;
  if (!s.periodic && bangs == x->bangsSeen) return;
  double aperiodicity = 1.0;
  double lag = b.estimator.estimate(b.samples, b.corr, c.window, s.threshold, 1.0, &aperiodicity);
  double energy = b.corr[0];
  x->estimates->push({c.rate / lag, energy > 0 ? std::sqrt(energy / c.frame) : 0.0, 1.0 - std::sqrt(aperiodicity)});
  clock_fdelay(x->clock, 0);
  x->bangsSeen = bangs;
}

void tessuPerform(Tessu* x, t_object*, double** ins, long, double**, long, long frames, long, void*) {
  // Subnormal numbers flushed for this object's work only: the host's thread gets its modes back.
  const fpstate::ScopedFlushToZero flushToZero;
  x->settings->take();
  const Settings& s = x->settings->current();
  reconfigure(x, s);
  if (std::atomic_ref<long>(x->ob.z_disabled).load(std::memory_order_relaxed) || !s.active || x->buffers == nullptr)
    return;
  const unsigned bangs = std::atomic_ref<unsigned>(x->bangRequests).load(std::memory_order_acquire);
  const Config& c = x->config;
  const double* in = ins[0];
  // The block is cut where hops end, which may be anywhere in it (or in a later block).
  for (long at = 0; at < frames;) {
    long take = std::min(frames - at, x->averager->samplesFor(c.hop - x->fill));
    x->fill += int(x->averager->write(in + at, take, nullptr, x->buffers->samples + 2 * c.frame + x->fill));
    at += take;
    if (x->fill == c.hop) hopEnd(x, s, bangs);
  }
}

void tessuTick(Tessu* x) {
  x->handoff->collect();
  Estimate e{};
  while (x->estimates->pop(e)) {
    outlet_float(x->periodicityOut, e.periodicity);
    outlet_float(x->levelOut, e.level);
    outlet_float(x->frequencyOut, e.frequency);
  }
  if (unsigned long dropped = x->estimates->takeDropped())
    object_error(&x->ob.z_ob, "%lu estimates dropped: the scheduler fell behind the audio", dropped);
}

void tessuDsp64(Tessu* x, t_object* dsp64, short*, double samplerate, long maxvectorsize, long) {
  x->samplerate = samplerate > 0 ? samplerate : 44100.0;
  x->blockFrames = std::max(1L, maxvectorsize);
  ++x->settings->edit().dspStarts;
  update(x);
  dsp_add64(dsp64, &x->ob.z_ob, reinterpret_cast<t_perfroutine64>(tessuPerform), 0, nullptr);
}

void tessuBang(Tessu* x) { std::atomic_ref<unsigned>(x->bangRequests).fetch_add(1, std::memory_order_release); }

// The first atom's number, or false after the refusal naming the setting.
bool firstNumber(Tessu* x, long argc, t_atom* argv, const char* name, double& value) {
  return pitchext::readNumber(x, argc >= 1 ? argv : nullptr, name, value);
}

void tessuThreshold(Tessu* x, t_symbol*, long argc, t_atom* argv) {
  double v = 0;
  if (!firstNumber(x, argc, argv, "threshold", v)) return;
  x->settings->edit().threshold = pitchext::clampNoted(x, "threshold", v, 0.0, 1.0);
  x->settings->publish();
}

void tessuActive(Tessu* x, t_symbol*, long argc, t_atom* argv) {
  double v = 0;
  if (!firstNumber(x, argc, argv, "active", v)) return;
  x->settings->edit().active = v != 0;
  x->settings->publish();
}

t_max_err setDown(Tessu* x, void*, long argc, t_atom* argv) {
  double v = 0;
  if (!firstNumber(x, argc, argv, "down", v)) return MAX_ERR_GENERIC;
  x->down = t_atom_long(pitchext::clampNoted(x, "down", std::trunc(v), 0.0, 3.0));
  x->reportedMinfreqCap = false; // the cap follows the analysis rate
  update(x);
  return MAX_ERR_NONE;
}

t_max_err setMinfreq(Tessu* x, void*, long argc, t_atom* argv) {
  double v = 0;
  if (!firstNumber(x, argc, argv, "minfreq", v)) return MAX_ERR_GENERIC;
  x->minfreq = pitchext::clampNoted(x, "minfreq", v, kLowestMinfreq, HUGE_VAL);
  x->reportedMinfreqCap = false;
  update(x);
  return MAX_ERR_NONE;
}

t_max_err setPeriod(Tessu* x, void*, long argc, t_atom* argv) {
  double v = 0;
  if (!firstNumber(x, argc, argv, "period", v)) return MAX_ERR_GENERIC;
  x->period = pitchext::clampNoted(x, "period", v, 0.0, kLongestPeriod);
  if (x->period == 0) object_post(&x->ob.z_ob, "period 0: an estimate is made on bang only");
  update(x);
  return MAX_ERR_NONE;
}

void tessuAssist(Tessu*, void*, long io, long index, char* s) {
  static const char* const outlets[] = {"(float) frequency in Hz", "(float) level", "(float) periodicity"};
  if (io == ASSIST_INLET) {
    std::snprintf(s, ASSIST_STRING_MAXSIZE, "(signal) input, messages");
  } else if (index >= 0 && index < 3) {
    std::snprintf(s, ASSIST_STRING_MAXSIZE, "%s", outlets[index]);
  }
}

void* tessuNew(t_symbol*, long argc, t_atom* argv) {
  Tessu* x = static_cast<Tessu*>(object_alloc(tessuClass));
  if (x == nullptr) return nullptr;
  x->down = 2;
  x->minfreq = 60;
  x->period = 5;
  x->samplerate = 0;
  x->blockFrames = 0;
  x->timedConfig = Config{};
  x->timedBlock = 0;
  x->reportedSlow = false;
  x->publishedFrame = x->publishedHop = 0;
  x->reportedTooLarge = false;
  x->reportedMinfreqCap = false;
  x->settings = new ValueExchange<Settings>;
  x->handoff = new Handoff<Buffers>;
  x->bangRequests = 0;
  x->config = Config{};
  x->appliedStarts = 0;
  x->bangsSeen = 0;
  x->buffers = nullptr;
  x->fill = 0;
  x->averager = new GroupAverager;
  x->estimates = new ReportQueue<Estimate, kWaitingEstimates>;

  // The leading numbers (down, minfreq, period) follow the rules of the attributes of those
  // names; one that is not a number keeps the default.
  long plain = attr_args_offset(short(std::min<long>(argc, 32767)), argv);
  t_max_err (*const leading[3])(Tessu*, void*, long, t_atom*) = {setDown, setMinfreq, setPeriod};
  for (long i = 0; i < std::min(plain, 3L); ++i) leading[i](x, nullptr, 1, argv + i);
  if (plain > 3) object_error(&x->ob.z_ob, "extra arguments ignored (tessu~ takes down, minfreq and period)");
  attr_args_process(x, short(std::min<long>(argc, 32767)), argv);

  z_dsp_setup(&x->ob, 1);
  x->periodicityOut = floatout(x);
  x->levelOut = floatout(x);
  x->frequencyOut = floatout(x);
  x->clock = clock_new(x, reinterpret_cast<method>(tessuTick));
  return x;
}

void tessuFree(Tessu* x) {
  z_dsp_free(&x->ob);
  if (x->clock) object_free(x->clock);
  delete x->buffers;
  delete x->handoff;
  delete x->settings;
  delete x->averager;
  delete x->estimates;
}

} // namespace

extern "C" MAXSDK_EXPORT void ext_main(void*) {
  t_class* c = class_new("tessu~", reinterpret_cast<method>(tessuNew), reinterpret_cast<method>(tessuFree),
                         long(sizeof(Tessu)), nullptr, A_GIMME, 0);
  class_addmethod(c, reinterpret_cast<method>(tessuDsp64), "dsp64", A_CANT, 0);
  class_addmethod(c, reinterpret_cast<method>(tessuBang), "bang", 0);
  class_addmethod(c, reinterpret_cast<method>(tessuThreshold), "threshold", A_GIMME, 0);
  class_addmethod(c, reinterpret_cast<method>(tessuActive), "active", A_GIMME, 0);
  class_addmethod(c, reinterpret_cast<method>(tessuAssist), "assist", A_CANT, 0);

  // The setters clamp with a note: the ranges are shown to the inspector ("min", "max"), not
  // enforced by filters that would clamp without a word.
  CLASS_ATTR_LONG(c, "down", 0, Tessu, down);
  CLASS_ATTR_ACCESSORS(c, "down", nullptr, setDown);
  class_attr_addattr_parse(c, "down", "min", gensym("float64"), 0, "0");
  class_attr_addattr_parse(c, "down", "max", gensym("float64"), 0, "3");
  CLASS_ATTR_LABEL(c, "down", 0, "Downsampling Exponent");
  CLASS_ATTR_ORDER(c, "down", 0, "100");

  CLASS_ATTR_DOUBLE(c, "minfreq", 0, Tessu, minfreq);
  CLASS_ATTR_ACCESSORS(c, "minfreq", nullptr, setMinfreq);
  class_attr_addattr_parse(c, "minfreq", "min", gensym("float64"), 0, "5");
  CLASS_ATTR_LABEL(c, "minfreq", 0, "Lowest Estimated Frequency");
  CLASS_ATTR_ORDER(c, "minfreq", 0, "101");

  CLASS_ATTR_DOUBLE(c, "period", 0, Tessu, period);
  CLASS_ATTR_ACCESSORS(c, "period", nullptr, setPeriod);
  class_attr_addattr_parse(c, "period", "min", gensym("float64"), 0, "0");
  class_attr_addattr_parse(c, "period", "max", gensym("float64"), 0, "250");
  CLASS_ATTR_LABEL(c, "period", 0, "Analysis Period");
  CLASS_ATTR_ORDER(c, "period", 0, "102");

  class_dspinit(c);
  class_register(CLASS_BOX, c);
  tessuClass = c;
  post("tessu~ (pitch analysis), version %d/%d (%d)", 6, 2015, 13);
}
