// Setters of every mode (analysis geometry), of the stored-sound modes (source track and
// buffer) and of the playback modes (stretch and speed). Main thread.

#include "maxtmx/maxtmx_vocabulary.h"

#include "tmx/tmx_cf_transform.h"

#include <cmath>
#include <string>

namespace {

// An integer setting read by the number rule (floats truncated toward zero) and clamped; false,
// with the setter's message, when the first atom is not a number.
bool maxtmxCommonInteger(_maxtmx* x, long ac, const t_atom* av, const char* attribute, const char* name,
                         double low, double high, int64_t& value)
{
    double v = 0;
    if (!maxtmx_first_number(x, ac, av, attribute, v))
        return false;
    value = int64_t(maxtmx_clamp(x, name, std::trunc(v), low, high));
    return true;
}

// Stores a structural setting; a change re-creates the kernel.
template <class T>
void maxtmxCommonStructural(_maxtmx* x, T& field, T value)
{
    if (field == value)
        return;
    field = value;
    maxtmx_request_reinit(x);
}

} // namespace

t_max_err maxtmx_set_channels(_maxtmx* x, void*, long ac, t_atom* av)
{
    // The inlets and outlets are made from the count the creation leaves; later it stays, and a
    // number that would change it is answered so (not with a clamp that changes nothing).
    if (x->in_creation == 0) {
        double v = 0;
        if (!maxtmx_first_number(x, ac, av, "channels", v))
            return MAX_ERR_GENERIC;
        if (std::trunc(v) != double(x->channels))
            object_error(&x->ob.z_ob, "channels are fixed at creation (%lld)", (long long)x->channels);
        return MAX_ERR_NONE;
    }
    int64_t channels = 0;
    if (!maxtmxCommonInteger(x, ac, av, "channels", "channels", 1, 256, channels))
        return MAX_ERR_GENERIC;
    x->channels = channels;
    return MAX_ERR_NONE;
}

t_max_err maxtmx_set_windowsize(_maxtmx* x, void*, long ac, t_atom* av)
{
    int64_t size = 0;
    if (!maxtmxCommonInteger(x, ac, av, "windowsize", "window size", 64, 65536, size))
        return MAX_ERR_GENERIC;
    maxtmxCommonStructural(x, x->window_size, size);
    return MAX_ERR_NONE;
}

t_max_err maxtmx_set_fftover(_maxtmx* x, void*, long ac, t_atom* av)
{
    double v = 0;
    if (!maxtmx_first_number(x, ac, av, "fftover", v))
        return MAX_ERR_GENERIC;
    v = std::trunc(v);
    // An FFT size given the old way becomes the largest oversampling factor.
    if (v >= 65) {
        object_post(&x->ob.z_ob, "note that the FFT size argument has been changed to a frequency oversampling "
                                 "factor = log2(FFTsize/windowsize)");
        object_error(&x->ob.z_ob, "argument %s too big (set to %f)", "frequency oversampling", 3.0);
        v = 3;
    }
    maxtmxCommonStructural(x, x->fft_over, int64_t(maxtmx_clamp(x, "frequency oversampling", v, 0, 3)));
    return MAX_ERR_NONE;
}

bool maxtmx_oversamp_refused(_maxtmx* x, double factor, double kept)
{
    if (x->mode > 4)
        return false;
    const std::string why = tmx_2_99_122::cfTransformOversamplingRefusal(factor);
    if (why.empty())
        return false;
    // The kernel's own words, and what they mean for the attribute.
    object_error(&x->ob.z_ob,
                 "oversamp %.8g refused: %s (the transposing kernel's synthesis skip is oversamp / %g, so oversamp "
                 "takes up to %g); oversamp stays %.8g",
                 factor, why.c_str(), tmx_2_99_122::kCfTransformSkipRatio,
                 tmx_2_99_122::cfTransformMaxOversampling(), kept);
    return true;
}

t_max_err maxtmx_set_oversamp(_maxtmx* x, void*, long ac, t_atom* av)
{
    double v = 0;
    if (!maxtmx_first_number(x, ac, av, "oversamp", v))
        return MAX_ERR_GENERIC;
    v = maxtmx_clamp(x, "oversamp", v, 3, 64);
    if (maxtmx_oversamp_refused(x, v, x->over_samp))
        return MAX_ERR_GENERIC;
    maxtmxCommonStructural(x, x->over_samp, v);
    return MAX_ERR_NONE;
}

t_max_err maxtmx_set_audio(_maxtmx* x, void*, long ac, t_atom* av)
{
    // The track is looked up by name at the next resolution of the source.
    if (ac < 1 || av == nullptr || atom_gettype(av) != A_SYM) {
        object_error(&x->ob.z_ob, "missing or invalid argument for audio");
        return MAX_ERR_GENERIC;
    }
    x->source.trackName = atom_getsym(av);
    return MAX_ERR_NONE;
}

t_max_err maxtmx_set_bufferindex(_maxtmx* x, void*, long ac, t_atom* av)
{
    double v = 0;
    if (!maxtmx_first_number(x, ac, av, "bufferindex attribute", v))
        return MAX_ERR_GENERIC;
    pvmax::bufferSourceSetIndex(x->source, ac, av);
    return MAX_ERR_NONE;
}

void maxtmx_set_message(_maxtmx* x, t_symbol*, long ac, t_atom* av)
{
    pvmax::bufferSourceSetMessage(x->source, ac, av);
}

t_max_err maxtmx_notify(_maxtmx* x, t_symbol* s, t_symbol* msg, void* sender, void* data)
{
    return pvmax::bufferSourceNotify(x->source, s, msg, sender, data);
}

t_max_err maxtmx_set_stretch_attr(_maxtmx* x, void*, long ac, t_atom* av)
{
    double v = 0;
    if (!maxtmx_first_number(x, ac, av, "stretch", v))
        return MAX_ERR_GENERIC;
    maxtmx_set_stretch(x, maxtmx_clamp(x, "stretch", v, 0.01, 100));
    return MAX_ERR_NONE;
}

t_max_err maxtmx_set_speed(_maxtmx* x, void*, long ac, t_atom* av)
{
    double v = 0;
    if (!maxtmx_first_number(x, ac, av, "speed", v))
        return MAX_ERR_GENERIC;
    // Speed 0 (and any speed whose inverse lies outside the stretch range) takes the nearest
    // stretch: 0 gives the slowest, 100.
    maxtmx_set_stretch(x, v == 0 ? 100.0 : 1.0 / v);
    return MAX_ERR_NONE;
}
