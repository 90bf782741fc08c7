#pragma once
// The object record shared by the phase-vocoder externals and the functions of their Max layer.
// An external embeds `_maxtmx` as the first member of its object, passes its mode to
// maxtmx_class_init and maxtmx_init, and writes only its perform routine:
//   h = maxtmx_dsp_get_handle(x);
//   if (h) { maxtmx_dsp_update(x); ... tmx_process_f(h, ...) ...; maxtmx_dsp_release_handle(x); }
//
// Threads: creation, attributes, DSP start, the re-initialisation queue element and deletion run
// on the main thread; get/update/release run on the audio thread. The handle is destroyed only on
// the main thread and only while no block uses it (the use count is 0 and the state is not ready).

#include <consoleposts.h>
#include <maxsdk.h>

#include "source/buffer_source.h"
#include "tmx/tmx_interface.h"

#include <atomic>
#include <cstdint>

#define MAXTMX_API extern "C" __attribute__((visibility("default")))

// A value written on the main thread and read once per block on the audio thread. Each value is
// read whole; a block may see an older value, never a torn one.
template <class T>
class MaxtmxShared {
public:
    MaxtmxShared() = default;
    MaxtmxShared(T v) : value_(v) {}
    operator T() const { return value_.load(std::memory_order_relaxed); }
    MaxtmxShared& operator=(T v)
    {
        value_.store(v, std::memory_order_relaxed);
        return *this;
    }

private:
    std::atomic<T> value_{};
};

// Marks that a changed value must be pushed into the kernel. Set after the value is stored
// (release) and taken before it is read (acquire).
class MaxtmxDirty {
public:
    void mark() { flag_.store(1, std::memory_order_release); }
    bool take() { return flag_.exchange(0, std::memory_order_acq_rel) != 0; }
    bool isSet() const { return flag_.load(std::memory_order_acquire) != 0; }
    void clear() { flag_.store(0, std::memory_order_release); }

private:
    std::atomic<int32_t> flag_{0};
};

// A copy of the envelope warp points handed to the audio thread: room for one more point, the
// (sr/2, sr/2) point added when the copy is pushed.
struct MaxtmxWarpList {
    int32_t count = 0;
    double* source = nullptr;  // Hz, count + 1 entries
    double* target = nullptr;  // Hz, count + 1 entries
};

enum MaxtmxState : int64_t { MAXTMX_PENDING = 0, MAXTMX_READY = 1, MAXTMX_FAILED = 2 };

struct _maxtmx;
// Told after every successful handle creation: (object, vector size, kernel window size, rate).
typedef void (*maxtmx_init_callback)(_maxtmx* x, long vectorSize, int windowSize, double sampleRate);

struct _maxtmx {
    t_pxobject ob;  // MSP header: signal inlets and the disabled (muted) flag
    int32_t mode = 0;  // 0 to 6, fixed at creation
    std::atomic<TMX_handleS*> handle{nullptr};
    std::atomic<int32_t> use_count{0};  // blocks currently holding `handle`
    std::atomic<int64_t> state{MAXTMX_PENDING};
    maxtmx_init_callback init_callback = nullptr;
    void* reinit_qelem = nullptr;
    MaxtmxShared<int32_t> flags{0};  // builder flags (transposition family) or cross flags (mode 5)
    double sample_rate = 0;  // rate the handle was made for; 0 before the first DSP start
    int32_t vector_size = 0;  // maximum vector size the handle was made for; 0 before

    // Source of the stored-sound modes (0 and 1): a buffer~ or a container track, its rate
    // (0 when none) and, while a block runs, its samples.
    pvmax::BufferSource source;

    // Structural settings (read only on the main thread).
    int64_t channels = 1;
    int64_t window_size = 1024;  // samples
    int64_t fft_over = 0;  // log2 of FFT size over window size
    double over_samp = 4;
    int64_t transients = 0;
    int64_t shape_inv = 0;
    int64_t stereo_pres = 0;
    int32_t trans_mode = 0;  // 0 time, 1 auto, 2 freq
    // The transposition range the kernel is built for (cents); also read by the per-block push,
    // which limits the transposition it hands the kernel to it.
    MaxtmxShared<double> min_trans{-1200};
    MaxtmxShared<double> max_trans{1200};

    // Values pushed per block (written on the main thread, read on the audio thread).
    MaxtmxShared<int64_t> enable_transpose{0};
    MaxtmxShared<double> transpose{0};  // cents
    MaxtmxDirty transpose_dirty;
    MaxtmxShared<int32_t> env_pres{0};
    MaxtmxShared<int64_t> enable_envscale{0};
    MaxtmxShared<int64_t> enable_envtrans{0};
    MaxtmxShared<double> env_trans{1.0};  // cents
    MaxtmxShared<int32_t> env_mode{0};  // 0 true envelope, 1 LPC
    MaxtmxShared<double> max_freq{500};  // Hz
    MaxtmxShared<int32_t> lpc_order{12};
    MaxtmxShared<double> env_scale[2] = {1.0, 1.0};
    MaxtmxDirty env_scale_dirty;
    // The stored warp points (main thread only); what the audio thread pushes travels through
    // the warp exchange below, never through these.
    int32_t env_warp_count = 0;
    double* env_warp_source = nullptr;  // Hz, owned
    double* env_warp_target = nullptr;  // Hz, owned
    MaxtmxDirty env_warp_dirty;
    std::atomic<MaxtmxWarpList*> warp_posted{nullptr};  // main -> audio: the newest copy
    std::atomic<MaxtmxWarpList*> warp_retired{nullptr};  // audio -> main: a pushed copy to free
    MaxtmxWarpList* warp_held = nullptr;  // audio thread: pushed copy not yet handed back
    MaxtmxShared<int64_t> enable_remix{0};
    MaxtmxShared<double> remix[5] = {1.0, 1.0, 1.0, 0.0, 0.1};
    MaxtmxDirty remix_dirty;
    MaxtmxShared<double> stretch{1};
    double speed = 0;
    MaxtmxDirty stretch_dirty;
    MaxtmxShared<double> cross_scaling[4] = {1.0, 1.0, 0.0, 0.0};  // a, b, c, d
    MaxtmxShared<double> q_factor{0};
    MaxtmxShared<double> q_exp{0.5};
    MaxtmxDirty cross_dirty;
    MaxtmxShared<int32_t> filter_env_mode{0};
    MaxtmxShared<int32_t> filter_lpc_order{12};
    MaxtmxShared<double> filter_max_freq{500};
    MaxtmxShared<double> filter_scaling[2] = {0.0, 0.0};
    MaxtmxDirty filter_dirty;
    double phase_sync = 0.5;

    // Block bookkeeping: written on the audio thread, and on the main thread only while no
    // block holds the handle.
    std::atomic<int32_t> idle_frames{0};  // frames output as silence since creation or reset
    std::atomic<int32_t> start_countdown{0};  // frames still to wait before output is fetched
    std::atomic<int32_t> latency{0};  // of the current handle, frames
    std::atomic<int32_t> reset_request{0};
    int64_t reinit_requests = 0;  // main thread: re-initialisations asked for so far
    int32_t in_creation = 0;
    // Main thread: the blocks' clamp of "transpose" to the range was told (once per range).
    bool transpose_clamp_told = false;
    double scratch = 0;
    void* info_outlet = nullptr;

    // Failures of a block: while the block holds the handle the kernel writes the text of this
    // object's failure into error_text (its error capture), and maxtmx_error keeps the line in
    // audio_posts, posted in the object's name from the main thread. Made at creation.
    char error_text[256] = {};
    int32_t error_capture = -1;  // audio thread, while a block holds the handle
    consoleposts::AudioThreadPosts* audio_posts = nullptr;
};

// Names of the externals of each mode (welcome line); entry 4 is "tramel.trans~".
extern const char* const maxtmx_module_names[7];

// ---- Main thread.
// Reads the plain creation arguments (channels, window size, frequency oversampling,
// oversampling factor; in modes 0 and 1 a source name first) and sets every field to its initial
// value. Creates the queue element and the message outlet.
MAXTMX_API void maxtmx_init(_maxtmx* x, int mode, maxtmx_init_callback callback, long argc, t_atom* argv);
// Applies the attribute arguments with `in_creation` raised.
MAXTMX_API void maxtmx_init_attributes(_maxtmx* x, long argc, t_atom* argv);
MAXTMX_API int maxtmx_class_init(t_class* c, int mode);
// Releases the handle, the source reference, the warp lists and the queue element. The object
// must have left the DSP chain.
MAXTMX_API void maxtmx_delete(_maxtmx* x);
// At DSP start: makes the state ready and creates the handle when the rate or vector size
// changed or a re-initialisation is pending. Returns 1 when the handle was created again (successfully or not), 0 when kept.
MAXTMX_API int maxtmx_dsp_init(_maxtmx* x, long vectorSize, double sampleRate);
// Marks the state pending and queues a re-initialisation: the next blocks output silence and the
// handle is re-created once no block holds it. Several requests give one re-initialisation.
MAXTMX_API void maxtmx_request_reinit(_maxtmx* x);
// Sets or clears builder flag bits; a change of the word requests a re-initialisation.
MAXTMX_API void maxtmx_set_flags(_maxtmx* x, int32_t bits, bool on);
// Stores warp points (Hz; sources and targets of n points) and hands a copy to the audio thread.
// Returns false (nothing changed) for a negative count or missing arrays with n > 0.
MAXTMX_API bool maxtmx_set_env_warp(_maxtmx* x, int n, const double* sources, const double* targets);
// Modes 0 and 3: stretch clamped to [0.01, 100], pushed at the next block.
MAXTMX_API void maxtmx_set_stretch(_maxtmx* x, double stretch);
// A switch value: 1 on, 0 off, -1 invalid. Integers and floats (truncated toward zero) are on
// when non-zero; "yes", "on", "true", "enable" are on and "no", "off", "false", "disable" off.
MAXTMX_API int maxtmx_get_boolean(const t_atom* a);
// Hook of the shared Max support layer, called before any attribute is added; does nothing.
MAXTMX_API void class_initZorvoMax(t_class* c);
// Kernel delay rounded up to whole vectors (0 without a handle), as computed when the handle was
// made; any thread (the kernel is not read).
MAXTMX_API int maxtmx_get_latency(_maxtmx* x);

// ---- Audio thread.
// The handle when the state is ready (the use count raised, the error capture open), else null.
MAXTMX_API TMX_handleS* maxtmx_dsp_get_handle(_maxtmx* x);
// Gives back a handle maxtmx_dsp_get_handle yielded (in every state, failed included), closing
// the error capture. Called once per yielded handle, never after a null one.
MAXTMX_API void maxtmx_dsp_release_handle(_maxtmx* x);
// Pushes marked changes into the kernel; the handle is held.
MAXTMX_API void maxtmx_dsp_update(_maxtmx* x);
// Moves a ready object to the failed state (a pending one stays pending: its re-initialisation
// replaces the failed kernel) and posts the prefix with the text of the kernel's
// failure in this block ("unknown error" when it has none): on the audio thread the line is
// kept, without allocating or locking, and posted from the main thread; elsewhere it is posted
// at once.
MAXTMX_API void maxtmx_error(_maxtmx* x, const char* prefix);
#if defined(PV_TEST_HOOKS)
// Test builds only: the object's next processing call fails with `text` (kept by the caller).
MAXTMX_API void maxtmx_test_fail_next_process(_maxtmx* x, const char* text);
#endif

// ---- Internal to the layer (not exported).
// Creates the handle for the record's mode; null on failure (last-error text set). The
// buffer-playing modes read their source at `sourceRate`, at `sampleRate` when it is 0 or less.
TMX_handleS* maxtmx_handle_init(_maxtmx* x, double sourceRate, double sampleRate, long vectorSize);
// The latency rule: the window over the oversampling plus the kernel's maximum delay (frames),
// truncated, rounded up to whole vectors; 0 for a vector size of 0 or less.
int maxtmx_latency_frames(int64_t windowSize, double overSamp, int maxDelay, long vectorSize);
// The queue element's routine.
void maxtmx_handle_reinit(_maxtmx* x);
// Frees the warp copies the audio thread handed back (main thread).
void maxtmx_collect_warp(_maxtmx* x);
