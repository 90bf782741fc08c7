/*
 * Gives a body to factory functions for effects, analyses, filters and channels that this build
 * can be asked for but cannot create. Each one ignores its arguments, builds no module and passes
 * a fixed text to one of two local helpers, which choose how the run ends. The larger families are
 * stamped out by macros, so a signature is written once per family and only the function name and
 * the text vary.
 */
#include "modules/absent_modules.h"

#include "tmx/exceptions.h"
#include "tmx/messages.h"

namespace {
// Throws a C++ exception, so the caller's stack unwinds and a handler further up can still catch
// it. Effects, analyses and filters go through here.
[[noreturn]] void absent(const char* message) {
    throw tmx_2_99_122::InternalError(message, -1);
}
// Passes the text as an argument to a "%s" format, so a percent sign in it would be printed and
// not read as a conversion.
[[noreturn]] void absentChannel(const char* message) {
    MessageDie("%s", message);
}
}  // namespace

// The body has no return statement although the type is Module*. That is valid because the helper
// is [[noreturn]]; a helper that could return would make running off the end undefined behaviour.
Module* new_envfollow(const char*, Globals*, Parametres*, int) {
    absent("env follower not available in this version of Tramel!\n");
}
Module* new_gainfollow(const char*, Globals*, Parametres*, int) {
    absent("gain follower not available in this version of Tramel!\n");
}
Module* new_iir(const char*, Globals*, Parametres*, int) {
    absent("iir filter not available in this version of Tramel!\n");
}
Module* new_tremolo(const char*, Globals*, Parametres*, int) {
    absent("tremolo effect not available in this version of Tramel!\n");
}

// kind must be a string literal, since it is joined to the rest of the text by literal
// concatenation: "pic" becomes "pic analysis is not available in this version of Tramel!" plus a
// newline. A const char* variable would not compile.
#define TMX_ABSENT_ANALYSIS(name, kind)                        \
    Module* name(ParametresAnalyseur*, Globals*, int, int) {   \
        absent(kind " analysis is not available in this version of Tramel!\n"); \
    }
TMX_ABSENT_ANALYSIS(new_reass_fft, "reassigned fft")
TMX_ABSENT_ANALYSIS(new_freeze, "freeze")
TMX_ABSENT_ANALYSIS(new_newfreeze, "newfreeze")
TMX_ABSENT_ANALYSIS(new_pic, "pic")
TMX_ABSENT_ANALYSIS(new_mask, "mask")
TMX_ABSENT_ANALYSIS(new_f0p, "percussive f0")
TMX_ABSENT_ANALYSIS(new_ced, "ced")
TMX_ABSENT_ANALYSIS(new_formant, "formant")
TMX_ABSENT_ANALYSIS(new_formant_ced, "formant_ced")
TMX_ABSENT_ANALYSIS(new_formant_tenv, "formant_tenv")

#define TMX_ABSENT_FILTER_BODY(kind) \
    { absent(kind " filter is not available in this version of Tramel!\n"); }
#define TMX_ABSENT_TRANSFER(name, kind)                                                                            \
    Module* name(ParametresFiltre*, std::vector<APTransfer>&, bool&, bool, Combine_Mode, bool, Globals*, int, int) \
        TMX_ABSENT_FILTER_BODY(kind)
TMX_ABSENT_TRANSFER(new_ar, "ar")
TMX_ABSENT_TRANSFER(new_bande, "band")
TMX_ABSENT_TRANSFER(new_breakpt, "breakpt")
TMX_ABSENT_TRANSFER(new_envscal, "envscal")
TMX_ABSENT_TRANSFER(new_harmony, "harmony")
TMX_ABSENT_TRANSFER(new_gabarit, "gabarit")
TMX_ABSENT_TRANSFER(new_comgab, "comgab")
TMX_ABSENT_TRANSFER(new_surface, "surface")
TMX_ABSENT_TRANSFER(new_fifof, "fifof")
TMX_ABSENT_TRANSFER(new_fof, "fof")
TMX_ABSENT_TRANSFER(new_vconv, "Voice conversion")

#define TMX_ABSENT_PLAIN(name, kind) \
    Module* name(ParametresFiltre*, bool, Globals*, int, int) TMX_ABSENT_FILTER_BODY(kind)
TMX_ABSENT_PLAIN(new_fshift, "fshift")
TMX_ABSENT_PLAIN(new_subtract, "subtract")
TMX_ABSENT_PLAIN(new_clipping, "clipping")
TMX_ABSENT_PLAIN(new_denoise, "denoise")

Module* new_canal_num_num(Globals*, ParametresCanal*, int, int) {
    absentChannel(" ica-num-num  module not available! \n");
}
Module* new_canal_num_pos(Globals*, ParametresCanal*, int, int) {
    absentChannel(" ica-num-pos  module not available! \n");
}
Module* new_canal_data(Globals*, ParametresCanal*, ParametresAnalyseur*, Module_Canal_Base**, int, int) {
    absentChannel(" icadata  module not available! \n");
}

// file is the label shown to the user and need not match the function name: new_oca_data_complex
// reports "ocanal/outfile/oca-data-cxx not available".
#define TMX_ABSENT_OUTPUT(name, file) \
    Module* name(Globals*, int) {     \
        absentChannel("ocanal/outfile/" file " not available"); \
    }
TMX_ABSENT_OUTPUT(new_ocanal_son, "ocanal-son")
TMX_ABSENT_OUTPUT(new_oca_data_transient, "oca-data-transients")
TMX_ABSENT_OUTPUT(new_oca_data_vuf, "oca-data-vuf")
TMX_ABSENT_OUTPUT(new_oca_data_ampfreq, "oca-data-ampfreq")
TMX_ABSENT_OUTPUT(new_oca_data_ampphase, "oca-data-ampphase")
TMX_ABSENT_OUTPUT(new_oca_data_complex, "oca-data-cxx")
TMX_ABSENT_OUTPUT(new_oca_data_f0, "oca-data-f0")
TMX_ABSENT_OUTPUT(new_oca_data_formant, "oca-data-formant")
TMX_ABSENT_OUTPUT(new_oca_data_lpc, "oca-data-lpc")
TMX_ABSENT_OUTPUT(new_oca_data_mask, "oca-data-mask")
TMX_ABSENT_OUTPUT(new_oca_data_glottis, "oca-data-glottis")
