/*
 * Puts the layer under the test host and drives it block by block without a real external. The
 * first maxtmxTestClass call loads the message texts and fills the class table, which the
 * constructors read to allocate. Objects are built from box text and must go back through
 * maxtmxTestFree. The block routine takes the handle before touching the kernel and gives it back
 * on each path that got one.
 */
#include "maxtmx/maxtmx_testclass.h"

#include <maxsdk_host.h>

#include "tmx/messages.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

t_class* maxtmxTestClasses[7] = {};

template <int Mode>
void* maxtmxTestConstruct(t_symbol*, long argc, t_atom* argv)
{
    auto* x = static_cast<MaxtmxTestObject*>(object_alloc(maxtmxTestClasses[Mode]));
    if (x == nullptr)
        return nullptr;
    const long plain = attr_args_offset(short(argc), argv);
    maxtmx_init(&x->tmx, Mode, nullptr, plain, argv);
    x->fetched_blocks = 0;
    maxtmx_init_attributes(&x->tmx, argc, argv);
    // Comes after the attributes, because "@channels" may still change the channel count that sets
    // the number of signal inlets.
    z_dsp_setup(&x->tmx.ob, long(x->tmx.channels));
    return x;
}

void maxtmxTestDestroy(MaxtmxTestObject* x)
{
    // The object leaves the signal chain before its state is torn down, so no block can run on a
    // half-deleted object.
    z_dsp_free(&x->tmx.ob);
    maxtmx_delete(&x->tmx);
}

template <int Mode>
t_class* maxtmxTestMake()
{
    const std::string name = "maxtmx.test" + std::to_string(Mode);
    t_class* c = class_new(name.c_str(), (method)maxtmxTestConstruct<Mode>, (method)maxtmxTestDestroy,
                           sizeof(MaxtmxTestObject), nullptr, A_GIMME, 0);
    maxtmx_class_init(c, Mode);
    class_dspinit(c);
    class_register(CLASS_BOX, c);
    maxtmxTestClasses[Mode] = c;
    return c;
}

} // namespace

t_class* maxtmxTestClass(int mode)
{
    // As an external's entry point does (tramel.trans~ loads the catalogue beside its folder), so
    // that the kernel's texts the layer posts read the same whichever test runs first.
    static const bool loaded = [] {
        std::string folder = ZORVO_BINARY_DIR "/bin/";
        LoadMessages(folder, "english");
        return true;
    }();
    (void)loaded;
    static const bool made = (maxtmxTestMake<0>(), maxtmxTestMake<1>(), maxtmxTestMake<2>(), maxtmxTestMake<3>(),
                              maxtmxTestMake<4>(), maxtmxTestMake<5>(), maxtmxTestMake<6>(), true);
    (void)made;
    return mode >= 0 && mode <= 6 ? maxtmxTestClasses[mode] : nullptr;
}

MaxtmxTestObject* maxtmxTestNew(int mode, const char* boxText, std::string& error)
{
    std::vector<t_atom> atoms;
    if (!maxsdk::host::parseText(boxText, atoms, error))
        return nullptr;
    return reinterpret_cast<MaxtmxTestObject*>(maxsdk::host::newObject(maxtmxTestClass(mode), atoms, error));
}

void maxtmxTestFree(MaxtmxTestObject* x)
{
    maxsdk::host::freeObject(&x->tmx.ob.z_ob);
}

int maxtmxTestBlock(MaxtmxTestObject* x, const float* in, float* out, int n, const float* in2)
{
    _maxtmx* const t = &x->tmx;
    const long size = long(n) * long(t->channels);
    TMX_handleS* h = maxtmx_dsp_get_handle(t);
    if (h == nullptr || t->ob.z_disabled != 0) {
        t->idle_frames.fetch_add(n);
        std::fill(out, out + size, 0.0f);
        // A disabled object can still have obtained a handle, which must be returned even though
        // the kernel is not run.
        if (h != nullptr)
            maxtmx_dsp_release_handle(t);
        return 0;
    }
    maxtmx_dsp_update(t);
    std::fill(out, out + size, 0.0f);
    const int r = t->mode == 6 ? tmx_process2_f(h, in, in2 != nullptr ? in2 : in, n) : tmx_process_f(h, in, n);
    if (r < 0) {
        maxtmx_error(t, "perform: ");
    } else if (r < n || t->start_countdown.load() > 0) {
        // With a countdown of 192 and 64-frame blocks, three blocks stay silent (192, 128, 64) and
        // the fourth may fetch.
        t->start_countdown.fetch_sub(n);
    } else {
        tmx_getOutput_f(h, out, n);
        ++x->fetched_blocks;
    }
    maxtmx_dsp_release_handle(t);
    return r;
}
