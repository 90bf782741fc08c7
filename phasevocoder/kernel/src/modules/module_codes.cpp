/*
 * Translates between the words of the argument vector, the kernel's integer codes and the texts of
 * printed reports. Module words are matched in stages, with option words such as -noex cut out
 * between the stages, so the order of the comparisons decides which spellings are accepted. The
 * way back from code to word is a separate table and not an exact inverse. The smaller
 * translations each have their own answer for unknown input: a bad-mask code, an "invalid" text or
 * a default with a warning.
 */
#include "modules/module_codes.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "brkpoint/bpf.h"
#include "tmx/messages.h"

// Works in place and returns the same string. The option may stand anywhere, so "gab-noexarit"
// becomes "gabarit". A null or empty option is found at position 0 and erases nothing, so found is
// then true.
std::string& detect_filter_option(std::string& text, const char* option, bool& found) {
    const std::size_t at = text.find(option ? option : "");
    found = at != std::string::npos;
    if (found) text.erase(at, std::strlen(option ? option : ""));
    return text;
}

namespace {
// Takes its own copy, so the caller's word keeps its options. Each listed option is removed at
// most once.
std::string without(std::string w, std::initializer_list<const char*> options) {
    bool found;
    for (const char* o : options) detect_filter_option(w, o, found);
    return w;
}
}  // namespace

ModuleTypesE chainetocode(const std::string& word) {
    std::string w = word;
    static const std::pair<const char*, ModuleTypesE> plain[] = {
        {"num-num", eNUM_NUM}, {"num-mem", eNUM_MEM}, {"num-pos", eNUM_POS}, {"tremolo", eTREMOLO},
        {"gain", eGAIN},       {"envelop", eENVELOP}, {"filter", eFILTER}};
    // Compared before any option is removed, so these words must match exactly: "num-num-noex" is
    // not recognised.
    for (const auto& [name, code] : plain)
        if (w == name) return code;
    // This removal lasts, unlike those inside the comparisons below, which work on copies. One
    // -noex and one -transp go here and another of each at the second removal, so "fft-noex-noex"
    // is still eFFT but a third -noex makes it unknown.
    w = without(w, {"-noex", "-transp"});
    if (w == "gabarit") return eGABARIT;
    if (w == "comgab") return eCOMGAB;
    if (without(w, {"-noex", "-transp"}) == "breakpt") return eBREAKPT;
    if (without(w, {"-noex", "-ml", "-en"}) == "envscal") return eENVSCAL;
    if (w == "surface") return eSURFACE;
    if (w == "harmony") return eHARMONY;
    // Words compared above this point are not tried again: "surface-noex-noex" becomes "surface"
    // only here and ends as unknown.
    w = without(w, {"-noex", "-transp"});
    if (w == "bande") return eBANDE;
    if (w == "ar") return eAR;
    if (without(w, {"-noex"}) == "fifof") return eFIFOF;
    if (without(w, {"-noex"}) == "fof") return eFOF;
    if (without(w, {"-norm"}) == "clip") return eCLIP;
    if (w == "denoise") return eDENOISE;
    if (without(w, {"-noex", "-det"}) == "sub") return eSUB;
    if (without(w, {"-noex"}) == "fshift") return eFSHIFT;
    static const std::pair<const char*, ModuleTypesE> last[] = {
        {"vconv", eVCONV},     {"fft", eFFT},         {"freeze", eFREEZE},
        {"newfreeze", eNEWFREEZE}, {"lpc", eLPC},     {"reasfft", eREASFFT},
        {"ced", eCED},         {"tenv", eTENV},       {"pic", ePIC},
        {"mask", eMASK},       {"f0p", eF0P},         {"f0", eF0},
        {"raw", eRAW},         {"formant_lpc", eFORMANT_LPC}, {"formant_ced", eFORMANT_CED},
        {"formant_tenv", eFORMANT_TENV}, {"lpc_inv", eLPC_INV}, {"ced_inv", eCED_INV},
        {"tenv_inv", eTENV_INV}, {"cross", eCROSS},   {"mul", eMUL},
        {"amul", eAMUL},       {"pmul", ePMUL},       {"add", eADD}};
    for (const auto& [name, code] : last)
        if (w == name) return code;
    return eUNKNOWN_MODULE;
}

// Gives the word for reports. eENVELOP and eFILTER yield "envlop" and "iir", which chainetocode
// does not accept, and codes without a case, such as eFREEZE or eRAW, yield "BADTYPE".
const char* codetochaine(ModuleTypesE code) {
    switch (code) {
    case eNUM_NUM: return "num-num";
    case eNUM_POS: return "num-pos";
    case eNUM_MEM: return "num-mem";
    case eFFT: return "fft";
    case eCED: return "ced";
    case eF0: return "f0";
    case eFORMANT_CED: return "formant_ced";
    case eLPC: return "lpc";
    case eFORMANT_LPC: return "formant_lpc";
    case eMASK: return "mask";
    case ePIC: return "pic";
    case eREASFFT: return "reasfft";
    case eTENV: return "tenv";
    case eFORMANT_TENV: return "formant_tenv";
    case eCED_INV: return "ced_inv";
    case eF0P: return "f0p";
    case eLPC_INV: return "lpc_inv";
    case eTENV_INV: return "tenv_inv";
    case eBANDE: return "bande";
    case eGABARIT: return "gabarit";
    case eHARMONY: return "harmony";
    case eBREAKPT: return "breakpt";
    case eAR: return "ar";
    case eSURFACE: return "surface";
    case eFIFOF: return "fifof";
    case eFOF: return "fof";
    case eCLIP: return "clip";
    case eFSHIFT: return "fshift";
    case eSUB: return "sub";
    case eENVSCAL: return "envscal";
    case eVCONV: return "vconv";
    case eCROSS: return "cross";
    case eADD: return "add";
    case eMUL: return "mul";
    case eAMUL: return "amul";
    case ePMUL: return "pmul";
    case eENVELOP: return "envlop";
    case eGAIN: return "gain";
    case eFILTER: return "iir";
    case eTREMOLO: return "tremolo";
    default: return "BADTYPE";
    }
}

int chartomask(const char* word) {
    if (!word) return eMaskBad;
    if (std::strcmp(word, "amp") == 0) return eMaskAmp;
    if (std::strcmp(word, "freq") == 0) return eMaskFreq;
    if (std::strcmp(word, "weight") == 0) return eMaskWeight;
    // eMaskAll is 6, the frequency and weight bits (2 + 4) without the amplitude bit.
    if (std::strcmp(word, "all") == 0) return eMaskAll;
    return eMaskBad;
}

const char* masktochar(AnaMaskE mask) {
    switch (static_cast<int>(mask)) {
    case 1: return "amp";
    case 2: return "freq";
    case 4: return "weight";
    // Reached by every combination of bits, by 0 and also by eMaskBad, so this text does not prove
    // that the mask was valid.
    default: return "all";
    }
}

const char* GABenum_to_string(GabaritModeE mode) {
    static const char* const names[8] = {"8-bit log-amp", "Amplitude only",  "Phase only", "amp+phase",
                                         "freq+amp",      "real/imag", "Amplitude only (replace)", "full frame"};
    // The cast turns a negative mode into a large number, so one comparison guards both ends of
    // the table.
    if (static_cast<unsigned>(mode) < 8) return names[mode];
    return LookupMessage("util:invalid");
}

const char* FFTencoding_to_string(int encoding) {
    // Keeps bits 8 to 12 and compares them as a whole: 0x10100 reduces to 0x100 and is complex,
    // while 0x300 has two encoding bits set and is invalid.
    switch (encoding & 0x1F00) {
    case 0x100: return LookupMessage("util:enc_complex");
    case 0x200: return LookupMessage("util:enc_ampphas");
    case 0x400: return LookupMessage("util:enc_ampfreq");
    case 0x800: return LookupMessage("util:enc_ampfreps");
    default: return LookupMessage("util:invalid");
    }
}

int ampliChaineToType(const char* word) {
    static const char* const names[4] = {"sinus", "carre", "scie", "triangle"};
    // The position in the table is the returned type. A null or unknown word falls through to the
    // warning and type 0, the same value as "sinus".
    for (int i = 0; i < 4; ++i)
        if (word && std::strcmp(word, names[i]) == 0) return i;
    ComplexWarning("\n*** WARNING: %s\n", LookupMessage("ampli:badtremtype"));
    return 0;
}

void Print_Transposition_Params(TranspositionModeE mode, BreakPointDesc* desc) {
    const char* modeKey = mode == eTransResampling  ? "analyse-fft:resampling"
                          : mode == eTransSpectral ? "analyse-fft:spectraldomain"
                                                   : "analyse-fft:automatic";
    ComplexParamMess(LookupMessage("analyse-fft:transpmode"), LookupMessage(modeKey));
    struct Row {
        BPTypeE type;
        const char* one;
        const char* two;
    } rows[] = {{BP_TRANSPOSITION, "resampler:changepitch", "resampler:changepitch2"},
                {BP_TRANSPOSITION_NC, "resampler:changepitchnc", "resampler:changepitch2nc"}};
    for (const Row& r : rows) {
        const double a = desc->readBPminval(r.type);
        const double b = desc->readBPmaxval(r.type);
        // Equal limits print as one value. NaN never equals itself, so a NaN transposition takes
        // the range form and prints both limits.
        if (a == b)
            ComplexParamMess(LookupMessage(r.one), a);
        else
            ComplexParamMess(LookupMessage(r.two), a, b);
    }
}
