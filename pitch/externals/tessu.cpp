// tessu~: fundamental frequency, level and periodicity of the input with the YIN estimator.
//
// The input is averaged down by 2^down, a sliding frame of the latest 2L samples is analysed
// once per hop (a whole number of blocks) and the results leave through a clock, right to left
// out of three float outlets: frequency (Hz), level, periodicity (0 .. 1).
//
// Setters and messages only store values and advance a change counter; the perform routine
// reconfigures itself when the counter moved. The analysis buffers it then needs are built on
// the main thread (dsp64 and the setters) and handed over, so the audio thread never allocates.
#include "PitchExternal.h"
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

struct Config {
  bool valid = false;
  int exponent = 0;
  double rate = 0;   // downsampled rate e
  int block = 0;     // downsampled block a
  int window = 0;    // W
  int frame = 0;     // L, W rounded up to a multiple of 4
  int hop = 0;       // H, downsampled samples
};

// The analysis buffers for one (L, H): frame of 2L + H samples, scratch of L + 4.
struct Buffers {
  Buffers(int frameLength, int hopLength)
      : frame(frameLength), hop(hopLength), samples(new float[size_t(2 * frameLength + hopLength)]()),
        corr(new float[size_t(frameLength + 4)]()) {}
  ~Buffers() {
    delete[] samples;
    delete[] corr;
  }
  int frame;
  int hop;
  float* samples;
  float* corr;
  Buffers* next = nullptr;
};

struct Tessu {
  t_pxobject ob;
  // Attributes (written on the main thread, read by perform when it reconfigures).
  t_atom_long down;
  double minfreq;
  double period;
  double threshold;
  int active;
  int bangRequest;
  unsigned changes;
  unsigned applied;
  double samplerate;
  int blockSize;
  // Main thread: the (L, H) of the buffers last published.
  int publishedFrame;
  int publishedHop;
  bool reportedTooLarge;
  bool reportedMinfreqCap;
  // Audio thread.
  Config config;
  Buffers* buffers;
  int fill;
  // Results, written by perform and read by the clock.
  double frequency;
  double level;
  double periodicity;
  void* frequencyOut;
  void* levelOut;
  void* periodicityOut;
  void* clock;
  Handoff<Buffers>* handoff;
};

t_class* tessuClass = nullptr;

template <class T>
T load(const T& v) {
  return std::atomic_ref<T>(const_cast<T&>(v)).load(std::memory_order_relaxed);
}
template <class T>
void store(T& v, T value) {
  std::atomic_ref<T>(v).store(value, std::memory_order_relaxed);
}

Config configure(double samplerate, int blockSize, t_atom_long down, double minfreq, double period) {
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
  // A block shorter than 2^down yields no downsampled sample; the hop still counts one.
  c.block = std::max(1, blockSize >> c.exponent);
  double blocks = std::ceil(std::fabs(period) * 0.001 * c.rate / c.block);
  c.hop = std::max(c.block, c.block * int(blocks));
  c.valid = true;
  return c;
}

// Main thread: publishes buffers for the configuration the current values give.
void prepare(Tessu* x) {
  x->handoff->collect();
  if (x->samplerate <= 0) return; // DSP never started: dsp64 prepares them
  Config c = configure(x->samplerate, x->blockSize, x->down, x->minfreq, x->period);
  if (!c.valid) {
    if (!x->reportedTooLarge) {
      object_error(x, "minfreq %g: the analysis window would exceed %d samples; keeping the previous "
                      "analysis", x->minfreq, int(kLargestWindow));
    }
    x->reportedTooLarge = true;
    return;
  }
  x->reportedTooLarge = false;
  const double cap = 0.25 * c.rate;
  if (x->minfreq > cap && !x->reportedMinfreqCap) {
    object_error(x, "argument minfreq too big (set to %f)", cap); // a quarter of the analysis rate
    x->reportedMinfreqCap = true;
  }
  if (c.frame == x->publishedFrame && c.hop == x->publishedHop) return;
  x->handoff->publish(new Buffers(c.frame, c.hop));
  x->publishedFrame = c.frame;
  x->publishedHop = c.hop;
}

void changed(Tessu* x) {
  std::atomic_ref<unsigned>(x->changes).fetch_add(1, std::memory_order_release);
  prepare(x);
}

// Audio thread: applies the values in force when the change counter moved. Keeps the previous
// configuration until buffers of the right size have arrived.
void reconfigure(Tessu* x) {
  unsigned changes = std::atomic_ref<unsigned>(x->changes).load(std::memory_order_acquire);
  if (changes == x->applied) return;
  Config c = configure(load(x->samplerate), load(x->blockSize), load(x->down), load(x->minfreq),
                       load(x->period));
  if (!c.valid) return;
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
  x->applied = changes;
  x->fill = 0;
}

void downsample(const double* in, long n, int exponent, float* out) {
  long groups = n >> exponent;
  if (exponent == 0) {
    for (long i = 0; i < groups; ++i) out[i] = pitchext::inputSample(in[i]);
    return;
  }
  int size = 1 << exponent;
  double scale = 1.0 / size;
  for (long g = 0; g < groups; ++g) {
    double sum = 0;
    for (int k = 0; k < size; ++k) sum += pitchext::inputSample(in[g * size + k]);
    out[g] = float(sum * scale);
  }
}

void tessuPerform(Tessu* x, t_object*, double** ins, long, double**, long, long frames, long, void*) {
  reconfigure(x);
  if (load(x->ob.z_disabled) || !load(x->active) || x->buffers == nullptr) return;
  const Config& c = x->config;
  Buffers& b = *x->buffers;
  long groups = frames >> c.exponent;
  if (x->fill + groups > c.hop) groups = c.hop - x->fill; // a block longer than the one configured
  downsample(ins[0], groups << c.exponent, c.exponent, b.samples + 2 * c.frame + x->fill);
  x->fill += int(groups);
  if (x->fill < c.hop) return;

  std::memmove(b.samples, b.samples + c.hop, sizeof(float) * size_t(2 * c.frame));
  bool bang = std::atomic_ref<int>(x->bangRequest).load(std::memory_order_acquire) != 0;
  if (load(x->period) > 0 || bang) {
    double aperiodicity = 1.0;
    double lag = yin_calculate_lag(b.samples, b.corr, c.window, load(x->threshold), 1.0, &aperiodicity);
    store(x->frequency, c.rate / lag);
    store(x->periodicity, 1.0 - std::sqrt(aperiodicity));
    double energy = b.corr[0];
    store(x->level, energy > 0 ? std::sqrt(energy / c.frame) : 0.0);
    clock_fdelay(x->clock, 0);
    std::atomic_ref<int>(x->bangRequest).store(0, std::memory_order_release);
  }
  x->fill = 0;
}

void tessuTick(Tessu* x) {
  x->handoff->collect();
  outlet_float(x->periodicityOut, load(x->periodicity));
  outlet_float(x->levelOut, load(x->level));
  outlet_float(x->frequencyOut, load(x->frequency));
}

void tessuDsp64(Tessu* x, t_object* dsp64, short*, double samplerate, long maxvectorsize, long) {
  store(x->samplerate, samplerate > 0 ? samplerate : 44100.0);
  store(x->blockSize, int(maxvectorsize));
  changed(x);
  dsp_add64(dsp64, &x->ob.z_ob, reinterpret_cast<t_perfroutine64>(tessuPerform), 0, nullptr);
}

void tessuBang(Tessu* x) { std::atomic_ref<int>(x->bangRequest).store(1, std::memory_order_release); }

// The first atom's number, or false after the refusal naming the setting.
bool firstNumber(Tessu* x, long argc, t_atom* argv, const char* name, double& value) {
  return pitchext::readNumber(x, argc >= 1 ? argv : nullptr, name, value);
}

void tessuThreshold(Tessu* x, t_symbol*, long argc, t_atom* argv) {
  double v = 0;
  if (firstNumber(x, argc, argv, "threshold", v)) store(x->threshold, pitchext::clampNoted(x, "threshold", v, 0.0, 1.0));
}

void tessuActive(Tessu* x, t_symbol*, long argc, t_atom* argv) {
  double v = 0;
  if (firstNumber(x, argc, argv, "active", v)) store(x->active, v != 0 ? 1 : 0);
}

t_max_err setDown(Tessu* x, void*, long argc, t_atom* argv) {
  double v = 0;
  if (!firstNumber(x, argc, argv, "down", v)) return MAX_ERR_GENERIC;
  store(x->down, t_atom_long(pitchext::clampNoted(x, "down", std::trunc(v), 0.0, 3.0)));
  x->reportedMinfreqCap = false; // the cap follows the analysis rate
  changed(x);
  return MAX_ERR_NONE;
}

t_max_err setMinfreq(Tessu* x, void*, long argc, t_atom* argv) {
  double v = 0;
  if (!firstNumber(x, argc, argv, "minfreq", v)) return MAX_ERR_GENERIC;
  store(x->minfreq, pitchext::clampNoted(x, "minfreq", v, kLowestMinfreq, HUGE_VAL));
  x->reportedMinfreqCap = false;
  changed(x);
  return MAX_ERR_NONE;
}

t_max_err setPeriod(Tessu* x, void*, long argc, t_atom* argv) {
  double v = 0;
  if (!firstNumber(x, argc, argv, "period", v)) return MAX_ERR_GENERIC;
  store(x->period, pitchext::clampNoted(x, "period", v, 0.0, kLongestPeriod));
  if (x->period == 0) object_post(&x->ob.z_ob, "period 0: an estimate is made on bang only");
  changed(x);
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
  x->threshold = 0.1;
  x->active = 1;
  x->bangRequest = 0;
  x->changes = x->applied = 0;
  x->samplerate = 0;
  x->blockSize = 0;
  x->publishedFrame = x->publishedHop = 0;
  x->reportedTooLarge = false;
  x->reportedMinfreqCap = false;
  x->config = Config{};
  x->buffers = nullptr;
  x->fill = 0;
  x->frequency = x->level = x->periodicity = 0;
  x->handoff = new Handoff<Buffers>;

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
