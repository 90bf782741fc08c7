// tramel.trans~: transposes 1 to 1024 channels of live audio in real time. A shell around the
// phase-vocoder object layer in its transposition mode (4): the Max class, N signal inlets and
// outlets, the two interleave buffers between Max's per-channel 64-bit vectors and the kernel's
// interleaved 32-bit frames, and the perform routine that moves one block through the kernel.
//
// Threads: creation, deletion, "dsp64" and messages on the main thread; perform on the audio
// thread. The only state they share is the kernel handle, guarded by the layer's state word and
// use count. The interleave buffers are resized only in "dsp64", while no block runs.

#include <pvmax.h>

#include "tmx/messages.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace {

constexpr int kTransMode = 4;  // the layer's transposition mode

struct tramel_trans {
    _maxtmx tmx;  // first: the MSP header is its first member
    float* in_interleaved;  // frame-major: sample j of channel c at j x channels + c
    float* out_interleaved;
    long interleaved_frames;  // frames both buffers hold (the maximum vector size)
};

// Bound of the samples the kernel sees: 2^16 full scale (+96 dBFS). Far beyond any signal, and
// low enough that no single-precision step of the analysis (powers summed over the largest FFT)
// overflows to inf, which would turn the output into NaN.
constexpr double kInputBound = 65536.0;

t_class* trans_class = nullptr;

void* trans_init(t_symbol*, long argc, t_atom* argv)
{
    auto* x = static_cast<tramel_trans*>(object_alloc(trans_class));
    if (x == nullptr)
        return nullptr;
    const long plain = attr_args_offset(short(argc), argv);
    maxtmx_init(&x->tmx, kTransMode, nullptr, plain, argv);
    x->in_interleaved = nullptr;
    x->out_interleaved = nullptr;
    x->interleaved_frames = 0;
    maxtmx_init_attributes(&x->tmx, argc, argv);
    // The channel count, and with it the inlets and outlets, is fixed from here on. The layer's
    // message outlet was created first, so it stays the rightmost.
    const long channels = long(x->tmx.channels);
    z_dsp_setup(&x->tmx.ob, channels);
    for (long c = 0; c < channels; ++c)
        outlet_new(x, "signal");
    return x;
}

void trans_delete(tramel_trans* x)
{
    z_dsp_free(&x->tmx.ob);
    maxtmx_delete(&x->tmx);
    sysmem_freeptr(x->in_interleaved);
    sysmem_freeptr(x->out_interleaved);
    x->in_interleaved = x->out_interleaved = nullptr;
    x->interleaved_frames = 0;
}

void transOutputSilence(double** outs, long channels, long n)
{
    for (long c = 0; c < channels; ++c)
        std::memset(outs[c], 0, sizeof(double) * size_t(n));
}

// Frames [at, at + n) of the block through the kernel, n at most the interleave buffers' frames
// (audio thread, handle held). Where nothing comes from the kernel (start-up, a failed block,
// frames past a short read) the outputs carry zeros. False when the kernel failed.
bool transPiece(tramel_trans* x, TMX_handleS* h, double** ins, double** outs, long at, long n)
{
    _maxtmx* const t = &x->tmx;
    const long channels = long(t->channels);
    // Non-finite samples enter as 0 and finite ones are held within kInputBound, so one bad
    // sample cannot poison the kernel's state.
    float* const in = x->in_interleaved;
    for (long c = 0; c < channels; ++c) {
        const double* const v = ins[c] + at;
        for (long j = 0; j < n; ++j) {
            const double s = v[j];
            in[j * channels + c] = std::isfinite(s) ? float(std::clamp(s, -kInputBound, kInputBound)) : 0.0f;
        }
    }

    const int r = tmx_process_f(h, in, int(n));
    // The frames of the piece that still fall within the start-up countdown carry zeros; the
    // kernel's output fills the rest (a piece shorter than the vector, the end of a longer
    // block, may end the countdown inside it: the output still follows by the latency exactly).
    long wait = 0;
    long fetched = 0;
    if (r < 0) {
        maxtmx_error(t, "perform: ");
    } else {
        wait = std::clamp(long(t->start_countdown.load()), 0L, n);
        if (wait > 0)
            t->start_countdown.fetch_sub(int32_t(wait));
        if (wait < n && r >= n - wait) {
            const int m = tmx_getOutput_f(h, x->out_interleaved, int(n - wait));
            fetched = std::clamp(long(m), 0L, n - wait);
        }
    }

    // Inputs may share memory with outputs (in-place): every input of the piece was read above.
    const float* const out = x->out_interleaved;
    for (long c = 0; c < channels; ++c) {
        double* const v = outs[c] + at;
        for (long j = 0; j < wait; ++j)
            v[j] = 0.0;
        for (long j = 0; j < fetched; ++j)
            v[wait + j] = double(out[j * channels + c]);
        for (long j = wait + fetched; j < n; ++j)
            v[j] = 0.0;
    }
    return r >= 0;
}

// One block of n frames (audio thread). A block longer than the vector size DSP started with (a
// host fault) goes through the kernel in pieces of that size, as that many blocks would: the
// output and the latency are those of announced blocks, and nothing grows here.
void trans_dsp_perform(tramel_trans* x, t_object*, double** ins, long, double** outs, long, long n, long, void*)
{
    _maxtmx* const t = &x->tmx;
    const long channels = long(t->channels);
    TMX_handleS* const h = maxtmx_dsp_get_handle(t);
    // The host sets the disabled (muted) flag from its own thread while blocks run.
    const bool muted = std::atomic_ref<long>(t->ob.z_disabled).load(std::memory_order_acquire) != 0;
    const long piece = x->interleaved_frames;
    if (h == nullptr || muted || (piece == 0 && n > 0)) {
        t->idle_frames.fetch_add(int32_t(n));
        transOutputSilence(outs, channels, n);
        if (h != nullptr)
            maxtmx_dsp_release_handle(t);
        return;
    }
    maxtmx_dsp_update(t);
    long at = 0;
    do {
        const long frames = std::min(piece, n - at);
        if (!transPiece(x, h, ins, outs, at, frames)) {
            // The object has failed: the rest of the block is silent, as its later blocks are.
            for (long c = 0; c < channels; ++c)
                std::memset(outs[c] + at + frames, 0, sizeof(double) * size_t(n - at - frames));
            break;
        }
        at += frames;
    } while (at < n);
    maxtmx_dsp_release_handle(t);
}

// The buffer resized to `bytes` (zeroed), or null (the old one freed) when memory is short.
float* transResize(float* buffer, long bytes)
{
    if (buffer == nullptr)
        return static_cast<float*>(sysmem_newptrclear(bytes));
    void* const resized = sysmem_resizeptrclear(buffer, bytes);
    if (resized == nullptr)
        sysmem_freeptr(buffer);
    return static_cast<float*>(resized);
}

void trans_dsp_init(tramel_trans* x, t_object* dsp64, short*, double sampleRate, long maxVectorSize, long)
{
    const long channels = long(x->tmx.channels);
    if (maxtmx_dsp_init(&x->tmx, maxVectorSize, sampleRate) != 0 || x->in_interleaved == nullptr) {
        const long bytes = long(sizeof(float)) * maxVectorSize * channels;
        x->in_interleaved = transResize(x->in_interleaved, bytes);
        x->out_interleaved = transResize(x->out_interleaved, bytes);
        x->interleaved_frames = x->in_interleaved != nullptr && x->out_interleaved != nullptr ? maxVectorSize : 0;
        if (x->interleaved_frames == 0 && maxVectorSize > 0)
            object_error(&x->tmx.ob.z_ob, "out of memory : no room for blocks of %ld frames of %ld channels; the "
                                          "outputs stay silent", maxVectorSize, channels);
    }
    dsp_add64(dsp64, &x->tmx.ob.z_ob, reinterpret_cast<t_perfroutine64>(trans_dsp_perform), 0, nullptr);
}

// The kernel's message catalogue lies in share/tmx beside the folder of this library
// (build/externals -> build/share/tmx), wherever the host program is.
void transLoadCatalogue()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&transLoadCatalogue), &info) == 0 || info.dli_fname == nullptr)
        return;
    std::string folder(info.dli_fname);
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos)
        return;
    folder.erase(slash + 1);
    LoadMessages(folder, "english");
}

} // namespace

extern "C" MAXSDK_EXPORT void ext_main(void*)
{
    transLoadCatalogue();
    t_class* c = class_new("tramel.trans~", reinterpret_cast<method>(trans_init), reinterpret_cast<method>(trans_delete),
                           long(sizeof(tramel_trans)), nullptr, A_GIMME, 0);
    if (maxtmx_class_init(c, kTransMode) != 0) {
        class_dspinit(c);
        class_addmethod(c, reinterpret_cast<method>(trans_dsp_init), "dsp64", A_CANT, 0);
        class_register(CLASS_BOX, c);
        trans_class = c;
    }
}
