/*
 * Turns a tmx command line into a running network: options are parsed and checked, a chain of
 * modules is built for each output channel, the chains are divided into parts for threads, and the
 * parts run. TMXmain drives this, and buildChannel pushes modules in the order the signal meets
 * them, from input to output. The shared state is the Globals instance, whose patches list owns
 * the finished chains while currentPatch owns the one under construction. Trouble at any stage
 * travels as an exception to the handler in TMXmain, which stops started threads before it
 * releases anything. An instance that TMXmain hands back to its caller is ended with
 * shutdownInstance.
 */
#include "tmx/tmxmain.h"

#include <pthread.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "analyser/raw_fft.h"
#include "globals/globals.h"
#include "leccmd/checkpar.h"
#include "leccmd/leccmd.h"
#include "modules/absent_modules.h"
#include "modules/canal.h"
#include "modules/canal_data.h"
#include "modules/later_modules.h"
#include "modules/mixer.h"
#include "modules/module_codes.h"
#include "modules/ocanal_data.h"
#include "modules/ocanal_mem.h"
#include "modules/patch.h"
#include "modules/show_version.h"
#include "modules/thread_connect.h"
#include "tmx/callbacks.h"
#include "tmx/exceptions.h"
#include "tmx/fpmode.h"
#include "tmx/messages.h"
#include "util/paramfile.h"

namespace tmx_internal {

// The entries are set to null but stay in the list, so a second call finds nothing left to delete.
void cleanup_patches(Globals* g) {
    for (Module_Patch*& p : g->patches) {
        delete p;
        p = nullptr;
    }
    // Non-null here means that buildChannel threw between making a chain and storing it in
    // patches.
    delete g->currentPatch;
    g->currentPatch = nullptr;
}

const char* version_tmx() {
    return "$Id: tmxmain.cpp 1.0 2026/12/17 zorvo $";
}

}  // namespace tmx_internal

namespace tmx_2_99_122 {
namespace {

// Being noreturn, it may stand as the last statement of a function that must return a value, as in
// soundInput.
[[noreturn]] void paramError(const char* where, const std::string& text) {
    throw ParameterError(where, text, -1);
}

bool quiet() {
    return tmx_internal::l_quiet.load() != 0;
}

// The key is looked up in the message catalogue, so LoadMessages has to come first. Nothing
// happens in quiet mode or without a callback.
void progress(Globals* g, const char* key) {
    if (!quiet() && gTMXCallbacks.setprogressstring) gTMXCallbacks.setprogressstring(g, LookupMessage(key));
}

// Counts the meta options after the first word; helps counts the "-h" words among them.
int countMetaOptions(int argc, const char* const* argv, int& helps) {
    // TMXmain compares the result with argc - 1 to learn whether the command line holds nothing
    // but meta options. For "tmx -v -mt 4" the count is 3: one for "-v" and two for "-mt" with its
    // number.
    int meta = 0;
    helps = 0;
    for (int i = 1; i < argc; ++i) {
        const char* w = argv[i];
        // Only the first two characters are compared, so "-hp" and "-hAhtml" count as help words
        // too.
        if (std::strncmp(w, "-h", 2) == 0) {
            ++meta;
            ++helps;
        } else if (std::strncmp(w, "-xp_pipe", 8) == 0 || std::strcmp(w, "-nmt") == 0 || std::strcmp(w, "-v") == 0 ||
                   std::strcmp(w, "-vv") == 0) {
            ++meta;
        } else if (std::strcmp(w, "-mt") == 0) {
            ++meta;
            // The number after "-mt" counts as a word of its own. The test of its first character
            // keeps an empty word out, which the digit test alone would accept because both
            // lengths are 0. The loop still visits the number, but it matches no option there and
            // is not counted twice.
            if (i + 1 < argc && argv[i + 1][0] && std::strspn(argv[i + 1], "0123456789") == std::strlen(argv[i + 1]))
                ++meta;
        }
    }
    return meta;
}

// A word with a space is put in quotes, so the argument of -Af0 in the words tmx, -Af0, fm 5000
// shows as "fm 5000" and stays recognisable as one word. A space follows the last word as well.
std::string commandLineOf(int argc, const char* const* argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (std::strchr(argv[i], ' '))
            line += std::string("\"") + argv[i] + "\"";
        else
            line += argv[i];
        line += ' ';
    }
    return line;
}

// Finds the input module at the front of a chain. A null patch, an empty one and a first module of
// another type all end in the same InternalError, so the result is never null and callers may use
// it unchecked.
Module_Canal_Base* headInput(Module_Patch* p, const char* where, const char* what) {
    Module* head = p && p->count > 0 ? p->modules.front().get() : nullptr;
    auto* canal = head ? static_cast<Module_Canal_Base*>(head->matchesType(Module_Canal_Base::mCanalBaseID)) : nullptr;
    if (!canal) {
        std::string text;
        CreateMessageString(text, LookupMessage("general:dynamiccast"), "TMXmain", what);
        throw InternalError(where, text, -1);
    }
    return canal;
}

// A num-mem input is the one kind that returns a module from here. Control coming back from either
// of the other two factories would run on to the bad-type error, as an unknown kind does. The
// track number selects which input the message speaks of.
Module* soundInput(Globals* g, ParametresCanal* c, int channel, int track) {
    if (c->kind == "num-mem") return new_canal_num_mem(g, c, channel, track);
    if (c->kind == "num-num") new_canal_num_num(g, c, channel, track);
    if (c->kind == "num-pos") new_canal_num_pos(g, c, channel, track);
    paramError("TMXmain::", LookupMessage(track == 0 ? "tmx:badchantype1" : "tmx:badchantype2"));
}

// A name listed here passes the check in buildFilters, so a new kind also needs its factory call
// there; otherwise the filter would be left out without a message.
bool isFilterKind(const std::string& name) {
    static const char* const kinds[] = {"clip", "denoise", "sub", "fshift", "bande", "gabarit", "harmony", "breakpt",
                                        "ar", "surface", "fifof", "fof", "comgab", "envscal", "vconv"};
    for (const char* k : kinds)
        if (name == k) return true;
    return false;
}

// Every filter kind is absent here: validates the list, then the first filter's factory ends the
// start-up with its own error.
void buildFilters(Globals* g, std::vector<ParametresFiltre>& filters, bool backwards, int channel, int track) {
    // The whole list is checked before any factory is called, so a wrong name in second place is
    // reported even when the first filter's factory would throw.
    for (ParametresFiltre& f : filters)
        if (!isFilterKind(f.typeText)) paramError("TMXmain::", LookupMessage(track == 0 ? "tmx:badfiltertype1" : "tmx:badfiltertype2"));
    // These three kinds are tried over the whole list before the others: for "bande" followed by
    // "clip", new_clipping is called first.
    for (ParametresFiltre& f : filters) {
        const std::string& k = f.typeText;
        if (k == "clip") new_clipping(&f, backwards, g, channel, track);
        if (k == "denoise") new_denoise(&f, backwards, g, channel, track);
        if (k == "sub") new_subtract(&f, backwards, g, channel, track);
    }
    // The factories never touch the transfer list.
    alignas(std::vector<int>) unsigned char storage[sizeof(std::vector<int>)] = {};
    auto& transfers = *reinterpret_cast<std::vector<APTransfer>*>(storage);
    bool flag = false;
    for (ParametresFiltre& f : filters) {
        const std::string& k = f.typeText;
        auto call = [&](Module* (*factory)(ParametresFiltre*, std::vector<APTransfer>&, bool&, bool, Combine_Mode, bool,
                                          Globals*, int, int)) {
            factory(&f, transfers, flag, false, Combine_Mode(0), backwards, g, channel, track);
        };
        if (k == "bande") call(new_bande);
        if (k == "gabarit") call(new_gabarit);
        if (k == "harmony") call(new_harmony);
        if (k == "breakpt") call(new_breakpt);
        if (k == "ar") call(new_ar);
        if (k == "surface") call(new_surface);
        if (k == "fifof") call(new_fifof);
        if (k == "fof") call(new_fof);
        if (k == "comgab") call(new_comgab);
        if (k == "envscal") call(new_envscal);
        if (k == "vconv") call(new_vconv);
        if (k == "fshift") new_fshift(&f, backwards, g, channel, track);
    }
}

// No junctions between memory input and memory output. The memory output is known from the
// output name: its module, which sets memoryOutput, is made only at the end of channel 0's chain.
bool junctionsAllowed(const Globals* g) {
    const bool memoryOut = g->memoryOutput || (g->params.outputName && std::strcmp(g->params.outputName, "-") == 0);
    return !(g->memoryInput[0] || g->memoryInput[1]) || !memoryOut;
}

// A junction is a ThreadConnect module in the chain. releaseInstance looks for such modules at the
// start of the parts' ranges when it has to stop a network.
void pushJunction(Globals* g, Module_Patch* p, int channel) {
    push_module(p, new_threadconnector(g, channel, 0));
}

// Names the analyses that read the spectrum made by a raw FFT, which buildChannel must then push
// ahead of them. "lpc", "formant_lpc" and "raw" are not in the list; they get a raw FFT only if
// preFftRequest asks for one.
bool needsRawFft(const std::string& method) {
    static const char* const methods[] = {"fft",  "ced",     "f0",   "formant_ced", "freeze",       "mask",     "newfreeze",
                                          "pic",  "reasfft", "tenv", "formant_tenv", "ced_inv", "f0p", "tenv_inv"};
    for (const char* m : methods)
        if (method == m) return true;
    return false;
}

// Accepts the output format if it is in the list, then replaces it with the method's own. For
// "ced" a format of 0 becomes 1, while 3 is refused. Since this runs again for every channel that
// is analysed, the list must also contain the value of after: channel 1 finds the format that
// channel 0 left behind.
void checkFormat(Globals* g, const std::string& method, std::initializer_list<int> allowed, int after) {
    bool ok = false;
    for (int a : allowed) ok = ok || g->outputFormat == a;
    if (!ok) {
        std::string text;
        CreateMessageString(text, "inconsistent output format selected for -A%s, check your -O flags", method.c_str());
        throw ParameterError("TMXMain::", text, -1);
    }
    g->outputFormat = after;
}

// The analysis method of track 1 as the network is built: an analysis asked for with "-A" alone
// (no type, as the transposition vector without envelope writes it) is the plain STFT analysis,
// the same network as "-Afft" with no envelope argument.
const std::string& analysis1Method(const Globals* g) {
    static const std::string plainFft = "fft";
    return g->analysis1.method.empty() ? plainFft : g->analysis1.method;
}

// Analysis of track 1; returns whether an F0 analysis was made.
bool buildAnalysis(Globals* g, Module_Patch* p, int channel) {
    ParametresAnalyseur& a = g->analysis1;
    const std::string& m = analysis1Method(g);
    auto push = [&](Module* mod) { push_module(p, mod); };
    if (m == "fft") {
        push(new_fft(g, &a, channel, 0));
        // Unlike the methods that go through checkFormat, the plain FFT keeps a format chosen
        // earlier and only fills in 1 where none was set.
        if (g->outputFormat == 0) g->outputFormat = 1;
    } else if (m == "ced" || m == "ced_inv") {
        checkFormat(g, m, {0, 1}, 1);
        push(new_ced(&a, g, channel, 0));
    } else if (m == "lpc" || m == "lpc_inv") {
        checkFormat(g, m, {0, 1}, 1);
        push(new_lpc(g, &a, channel, 0));
    } else if (m == "tenv" || m == "tenv_inv") {
        checkFormat(g, m, {0, 1}, 1);
        push(new_tenv(g, &a, channel, 0));
    } else if (m == "freeze" || m == "newfreeze" || m == "reasfft") {
        checkFormat(g, m, {0, 1}, 1);
        if (m == "freeze") push(new_freeze(&a, g, channel, 0));
        if (m == "newfreeze") push(new_newfreeze(&a, g, channel, 0));
        push(new_reass_fft(&a, g, channel, 0));
    } else if (m == "f0" || m == "f0p") {
        checkFormat(g, m, {0, 5}, 5);
        push(m == "f0" ? new_f0(g, &a, channel, 0) : new_f0p(&a, g, channel, 0));
        // Output format 5 depends on this result: buildChannel refuses to write F0 data from a
        // chain without an F0 analysis.
        return true;
    } else if (m == "formant_ced" || m == "formant_lpc" || m == "formant_tenv") {
        checkFormat(g, m, {0, 6}, 6);
        if (m == "formant_ced") push(new_formant_ced(&a, g, channel, 0));
        if (m == "formant_lpc") push(new_formant(&a, g, channel, 0));
        push(new_formant_tenv(&a, g, channel, 0));
    } else if (m == "mask") {
        checkFormat(g, m, {0, 4}, 4);
        push(new_mask(&a, g, channel, 0));
    } else if (m == "pic") {
        checkFormat(g, m, {0, 3}, 3);
        push(new_pic(&a, g, channel, 0));
    } else if (m != "raw") {
        paramError("TMXmain::", LookupMessage("tmx:badanaltype1"));
    }
    return false;
}

// Builds the chain of the second input: source, raw FFT where needed, analysis, filters. The
// caller becomes the owner of the returned patch.
Module_Patch* buildSecondTrack(Globals* g, int channel) {
    Module* input = g->secondInputIsData ? new_canal_data(g, &g->canal2, &g->analysis2, nullptr, channel, 1)
                                         : soundInput(g, &g->canal2, channel, 1);
    // Holds the patch until release() at the end, so an exception from a later factory or check
    // frees it.
    std::unique_ptr<Module_Patch> s(new_patch(input));
    Module_Canal_Base* canal = headInput(s.get(), "TMXmain::sPatch", "Canal scan ");
    ParametresAnalyseur& a = g->analysis2;
    const std::string& m = a.method;
    static const char* const rawMethods[] = {"fft", "ced", "freeze", "mask", "newfreeze", "pic", "tenv", "ced_inv", "tenv_inv"};
    // A raw FFT is needed either because a request bit is set for track 1 or because the analysis
    // method works from one.
    bool raw = g->preFftRequest[1] != 0;
    for (const char* r : rawMethods) raw = raw || m == r;
    if (raw) push_module(s.get(), new_raw_fft(g, channel, 1, false));
    if (m == "fft")
        push_module(s.get(), new_fft(g, &a, channel, 1));
    else if (m == "ced" || m == "ced_inv")
        new_ced(&a, g, channel, 1);
    else if (m == "lpc" || m == "lpc_inv")
        push_module(s.get(), new_lpc(g, &a, channel, 1));
    else if (m == "freeze")
        new_freeze(&a, g, channel, 1);
    else if (m == "mask")
        new_mask(&a, g, channel, 1);
    else if (m == "newfreeze")
        new_newfreeze(&a, g, channel, 1);
    else if (m == "pic")
        new_pic(&a, g, channel, 1);
    else if (m == "tenv" || m == "tenv_inv")
        push_module(s.get(), new_tenv(g, &a, channel, 1));
    else
        paramError("TMXmain::", LookupMessage("tmx:badanaltype2"));
    (void)canal;
    // Both tracks end in one mixer, so they have to agree in sample rate and, below, in FFT size.
    if (g->canal1.sampleRate != g->canal2.sampleRate) {
        std::string text;
        CreateMessageString(text, LookupMessage("tmx:srate_different"), g->canal1.sampleRate, g->canal2.sampleRate);
        throw ParameterError("tmx::\n", text, -1);
    }
    if (g->analysis1.fftSize != g->analysis2.fftSize) {
        std::string text;
        CreateMessageString(text, LookupMessage("leccmd:nchannels_different"), g->analysis1.fftSize, g->analysis2.fftSize);
        throw ParameterError("tmx::\n", text, -1);
    }
    buildFilters(g, g->filters2, !canal->is_forward(), channel, 1);
    return s.release();
}

// Builds the chain of one channel and appends it to g->patches. The second track lives in the
// caller because one such track can serve several channels; second and secondReused carry it from
// call to call.
void buildChannel(Globals* g, int channel, std::unique_ptr<Module_Patch>& second, bool& secondReused) {
    ParametresCanal& c1 = g->canal1;
    Module* input = nullptr;
    // With a data input the raw FFT and the analysis are skipped, while filters, mixing, synthesis
    // and output still apply.
    const bool dataInput = g->inputIsData && !g->dataInputOff;
    if (dataInput) {
        if (g->inputDataKind == 3)
            input = new_canal_analysisdata(g, channel, 0, &c1);
        else if (c1.name && std::strcmp(c1.name, "-") == 0)
            input = new_canal_data_mem(g, &c1, &g->analysis1, channel, 0);
        else
            new_canal_data(g, &c1, &g->analysis1, nullptr, channel, 0);
    } else if (g->inputDataKind == 1 || g->inputDataKind == 2) {
        input = new_canal_specdata(g, channel, 0, &c1);
    } else {
        input = soundInput(g, &c1, channel, 0);
    }
    // Stored in g at once, before headInput can throw, so that cleanup_patches finds the
    // unfinished chain.
    g->currentPatch = new_patch(input);
    Module_Patch* p = g->currentPatch;
    Module_Canal_Base* canal = headInput(p, "TMXmain::", "Canal can");
    const bool backwards = !canal->is_forward();
    if (c1.name) c1.nameText = c1.name;
    // A carried channel goes from its input to the output stage without any processing. With
    // keepOthers set and processedChannel 1, channels 0 and 2 are carried.
    const bool carried = c1.keepOthers && channel != c1.processedChannel;
    const int T = g->params.threadLimit;
    // Counts the pieces the chain is cut into so far. A junction adds one, and the tests against
    // the thread limit keep junctions from outnumbering the threads there are to serve them.
    int partCount = 1;
    bool f0Made = false;

    if (!dataInput && !carried) {
        const bool raw = g->preFftRequest[0] != 0 || (g->analysis1.requested && needsRawFft(analysis1Method(g)));
        if (raw && g->inputDataKind != 1) {
            push_module(p, new_raw_fft(g, channel, 0, g->inputDataKind == 2));
            // Leaves a thread for the junction ahead of the synthesis or the resampler. With
            // synthesis on and a limit of 2, this test fails (2 > 2) and the cut falls before the
            // synthesis instead, where 2 > 1 holds. With a limit of 3 both places can get a
            // junction.
            const int e = g->synthesisOn || g->resampleOn ? 2 : 1;
            const bool skip = g->synthesisOn && g->params.shape == 0 && !g->negativeVuf && g->analysis1.vuRemix.empty();
            if (!skip && T > e && junctionsAllowed(g)) {
                pushJunction(g, p, channel);
                partCount = 2;
            }
        }
        if (g->analysis1.requested) f0Made = buildAnalysis(g, p, channel);
    }
    if (!carried) {
        if (!g->filters1.empty() || g->secondInputOn) {
            // Filters and mixing get a junction only while threads are plentiful. With partCount
            // at 2, a limit of 5 is enough (5 - 2 > 2) and 4 is not; with a resampler it takes 6.
            if ((g->resampleOn ? T - partCount > 3 : T - partCount > 2) && junctionsAllowed(g)) {
                pushJunction(g, p, channel);
                ++partCount;
            }
            buildFilters(g, g->filters1, backwards, channel, 0);
        }
        if (g->secondInputOn) {
            // Built for the first channel that needs it, and again whenever the previous channel
            // gave its track up below.
            if (!second) {
                second.reset(buildSecondTrack(g, channel));
                secondReused = false;
            }
            Module* mixer = nullptr;
            // Bits 4 to 7 take no part in the choice: 0x310 selects the same mixer as 0x300.
            switch (g->params.mixerKind & ~0xF0) {
            case 0x300: mixer = new_cross(g, g->params.crossArg, &g->params, channel); break;
            case 0x301: mixer = new_spadd(g, g->params.addArg, &g->params, channel); break;
            case 0x302: mixer = new_spmul(g, nullptr, &g->params, channel); break;
            default: paramError("TMXmain::", LookupMessage("tmx:badmixertype"));
            }
            add_patch(mixer, second.get(), p, secondReused);
            // Decides whether the next channel gets a second track of its own. With two channels
            // in the second input and three to build, channel 0 drops its track (2 > 1), channel 1
            // keeps its own (2 > 2 fails), and channel 2 mixes with that same track, which
            // add_patch is told through secondReused.
            if (g->canal2.channelCount > channel + 1 && !g->canal2.oneChannel) {
                second.reset();
            } else {
                secondReused = true;
            }
        }
        if (g->synthesisOn) {
            if (T > partCount && junctionsAllowed(g)) {
                pushJunction(g, p, channel);
                ++partCount;
            }
            push_module(p, new_synthetiseur(g, channel));
        }
        if (g->ampModOn) {
            const std::string name = g->params.ampModName ? g->params.ampModName : "";
            if (name == "envelop") new_envfollow(g->params.ampModArg, g, &g->params, channel);
            if (name == "gain") new_gainfollow(g->params.ampModArg, g, &g->params, channel);
            if (name == "filter") new_iir(g->params.ampModArg, g, &g->params, channel);
            if (name == "tremolo") new_tremolo(g->params.ampModArg, g, &g->params, channel);
            paramError("TMXmain::", LookupMessage("tmx:badamptype"));
        }
        if (g->resampleOn) {
            // Without synthesis the resampler stays in the same piece as the modules before it,
            // whatever the thread limit.
            if (g->synthesisOn && T > partCount && junctionsAllowed(g)) {
                pushJunction(g, p, channel);
                ++partCount;
            }
            push_module(p, new_resampler(g, channel));
        }
    }

    const bool memoryName = g->params.outputName && std::strcmp(g->params.outputName, "-") == 0;
    // Analysis results or data input without synthesis lead to a data output; anything else ends
    // in a sound output. The choice applies to carried channels too.
    if (!g->synthesisOn && (g->analysis1.requested || g->inputIsData)) {
        g->dataOutput = true;
        if (memoryName) {
            push_module(p, new_ocanal_data_mem(g, channel));
        } else {
            g->outSound.outputName = g->params.outputName;
            switch (g->outputFormat) {
            case 1: new_oca_data_complex(g, channel);
            case 2: new_oca_data_ampphase(g, channel);
            case 3: new_oca_data_ampfreq(g, channel);
            case 4: new_oca_data_mask(g, channel);
            case 5:
                // f0Made is set by buildAnalysis alone, so a chain fed from a data input is
                // refused here as well.
                if (!f0Made) paramError("TMXmain::", LookupMessage("tmx:f0mismatch"));
                new_oca_data_f0(g, channel);
            case 6: new_oca_data_formant(g, channel);
            case 7: new_oca_data_transient(g, channel);
            case 8: new_oca_data_vuf(g, channel);
            case 10: new_oca_data_glottis(g, channel);
            default: break;
            }
        }
    } else {
        if (g->dataFromSoundRequested) paramError("TMXmain::", LookupMessage("tmx:datafromsoundrequested"));
        if (memoryName) {
            g->outSound.outputName = g->params.outputName;
            g->outSound.channelSetting = g->outSoundDefaults.channelSetting;
            // Memory output gets 4-byte samples with packing 0 unless the user gave a format. The
            // fields are set before the module is made from them.
            if (!g->outSound.formatGiven) {
                g->outSound.sampleSize = 4;
                g->outSound.samplePacking = 0;
            }
            push_module(p, new_ocanal_mem(g, channel));
        } else {
            g->outSound = g->outSoundDefaults;
            new_ocanal_son(g, channel);
        }
    }
    if (g->verbose) print_patch(p);
    // The list takes the chain over before currentPatch lets go of it. If push_back throws, the
    // chain still has an owner, and once both lines have run it has just one, so cleanup_patches
    // does not delete it twice.
    g->patches.push_back(p);
    g->currentPatch = nullptr;
}

// Starts at part 1, because part 0 runs on the thread that called TMXmain.
void startThreads(Globals* g) {
    for (std::size_t k = 1; k < g->parts.size(); ++k) {
        if (pthread_create(&g->parts[k].threadHandle, nullptr, run_part_patch_v2, &g->parts[k]) != 0) {
            // After a failed pthread_create the handle's content is undefined. releaseInstance
            // compares it with an empty handle to decide whether there is a thread to join.
            g->parts[k].threadHandle = pthread_t{};
            throw InternalError("<<TMXmain::>>\n", LookupMessage("tmx:threadcreationfailed"), -1);
        }
    }
}

// After a failed start-up: every started part stops and is joined before the instance goes.
void releaseInstance(Globals* g) {
    // The flag is raised before the junctions are released, so that a part which comes back from
    // waiting already finds the stop request.
    g->stopRequest.store(true);
    for (std::size_t k = 1; k < g->parts.size(); ++k) {
        ThreadConnect* j = nullptr;
        for (std::size_t c = 0; c < g->parts[k].rangeBegin.size(); ++c) {
            auto pos = g->parts[k].rangeBegin[c];
            // An empty range has no first module, and its begin must not be dereferenced.
            if (pos == g->parts[k].rangeEnd[c]) continue;
            j = static_cast<ThreadConnect*>((*pos)->matchesType(ThreadConnect::mThreadConnectID));
            if (j) j->stopBlocking(true);
        }
    }
    // Each part joins the one behind it when it ends, so joining part 1 joins them all.
    if (g->parts.size() > 1 && g->parts[1].threadHandle != pthread_t{}) {
        pthread_join(g->parts[1].threadHandle, nullptr);
        g->parts[1].threadHandle = pthread_t{};
    }
    // Modules may go only after the join, since a running part still works on them.
    tmx_internal::cleanup_patches(g);
    delete g;
}

// Ends an autonomous run: messages, release, the exit callback.
Globals* finishRun(Globals* g, double start, int code) {
    // Only a successful run frees its patches here; for another code the caller must have called
    // cleanup_patches already. The progress text comes before the release and the total time after
    // it, so the time shown includes the release. The null result lets TMXmain return it directly
    // as "no instance left".
    if (code == 0) {
        if (g->outSound.normalize)
            progress(g, "tmx:normalizing");
        else if (g->outSound.inplace)
            progress(g, "tmx:updatingoutput");
        tmx_internal::cleanup_patches(g);
        if (!quiet()) ComplexMessage(LookupMessage("tmx:totaltime"), static_cast<double>(static_cast<float>(dtime() - start)));
        // A progress clock leaves its line open.
        if (!quiet() && (g->canal1.clockValue != 0 || g->outSound.clockValue != 0)) ComplexMessage("\n\n");
    }
    progress(g, "tmx:terminate");
    delete g;
    // Messages return to standard error before the exit callback, which comes last and receives
    // just the code because the instance is gone by then.
    set_errorfile("stderr");
    if (gTMXCallbacks.exittmx) gTMXCallbacks.exittmx(code);
    return nullptr;
}

}  // namespace

// Ends an instance that TMXmain returned to its caller; g is invalid afterwards. A null pointer is
// accepted. A TMXError during the teardown is dropped so that the patches and the instance are
// still released.
void shutdownInstance(Globals* g) {
    if (!g) return;
    // Both marks are set before run(0), which acts on the stop request it finds.
    g->stopRequest.store(true);
    g->inputEnded = true;
    if (!g->parts.empty()) {
        try {
            g->parts[0].run(0);  // a head part with a stop request tears down and joins the rest
        } catch (const TMXError&) {
        }
    }
    tmx_internal::cleanup_patches(g);
    delete g;
}

// Returns an instance the caller owns if input or output goes through memory or if autonomousMode
// is false. Otherwise it runs the network to its end and returns null. Errors follow the same
// division: an autonomous run prints them and passes their code to the exit callback, any other
// call gets a TMXError thrown.
Globals* TMXmain(int argc, const char* const* argv, bool autonomousMode, void*, int n, const char* text) {
    initLibrary(autonomousMode);
    tmx_internal::TMXFloatingPointMode fpGuard("TMXmain(int argc, const char* const* argv,bool autonomousMode)");
    std::string exeDir;
    tmx_internal::getExePath(argc > 0 ? argv[0] : nullptr, exeDir);
    int helps = 0;
    const int meta = countMetaOptions(argc, argv, helps);
    const double start = dtime();
    Globals* g = new Globals(n, text);
    // Tells the handler below whether threads may exist. Until it is set, freeing the patches and
    // the instance is enough.
    bool started = false;
    try {
        // Also true when no word follows the program name, as 0 equals argc - 1 then. The pre-scan
        // is left out in that case.
        const bool onlyMeta = meta == argc - 1;
        // The catalogue comes before the pre-scan: a "-logfile" that cannot be opened is reported
        // with the catalogue's text, not with its key.
        LoadMessages(exeDir, "english");
        if (!onlyMeta) {
            leccmd_initverb(argc, argv);
            if (helps == 0 && !quiet() && gTMXCallbacks.setprogressstring)
                gTMXCallbacks.setprogressstring(g, "Initializing...");
        }
        g->commandLine = commandLineOf(argc, argv);
        // A true result means that nothing remains to be run, and the program ends with code 0.
        if (leccmd(argc, argv, g, onlyMeta)) {
            progress(g, "tmx:terminate");
            set_errorfile("stderr");
            delete g;
            // Cleared before the callback, so that an exception thrown from there does not make
            // the handler delete the instance again.
            g = nullptr;
            if (gTMXCallbacks.exittmx) gTMXCallbacks.exittmx(0);
            return nullptr;
        }
        if (g->verbose) {
            ComplexMessage("%s\n", g->commandLine.c_str());
            show_version();
            ComplexParamMess("executable dir : %s ", exeDir.c_str());
            ComplexParamMess("sse support  : %d simple %d", g->sseSupport, g->sseSimple);
            ComplexParamMess("sse2 support : %d simple %d", g->sse2Support, g->sse2Simple);
            ComplexParamMess("num thread limit  : %d ", g->params.threadLimit);
        }
        checkpar(g);
        // A count of 0 after the checks means one channel.
        if (g->channelCount == 0) g->channelCount = 1;
        // A negative count would build no chain while the parts still need one.
        if (g->channelCount < 0) paramError("TMXmain::", LookupMessage("tmx:badchannelcount"));
        // "-Araw <mask>": a network that only frames its input puts into its FFT frames what the
        // mask asks for (the raw FFT's request bits), so that it needs a raw FFT.
        if (g->analysis1.requested && g->analysis1.method == "raw" && g->rawSpectrumMode > 0)
            g->preFftRequest[0] |= static_cast<std::uint32_t>(g->rawSpectrumMode) & kPreFftAllBits;
        std::unique_ptr<Module_Patch> second;
        bool secondReused = false;
        for (int c = 0; c < g->channelCount; ++c) buildChannel(g, c, second, secondReused);
        // A track that was still held for further channels is given up once the last chain is
        // built.
        second.reset();
        g->ffts1.resize(static_cast<std::size_t>(g->channelCount), nullptr);
        if (g->secondInputOn) g->ffts2.resize(static_cast<std::size_t>(g->channelCount), nullptr);
        progress(g, "tmx:processing");
        if (!g->prepareThreads(g)) throw InternalError("<<TMXmain::>>\n", "Thread creation failed\n", -1);
        // Set before startThreads, which can throw when some threads are already running; the
        // handler must then join them.
        started = true;
        startThreads(g);
        g->parts[0].threadHandle = pthread_self();
        // With memory input or output the caller drives the network, so the instance goes back to
        // it even in autonomous mode.
        if (g->memoryInput[0] || g->memoryInput[1] || g->memoryOutput || !autonomousMode) return g;
        g->parts[0].threadHandle = pthread_t{};
        g->parts[0].run(-1);
        return finishRun(g, start, 0);
    } catch (...) {
        // The exception is thrown again inside the handler to sort it by type. Whatever it was, a
        // TMXError is held here afterwards, so the code below deals with one type.
        std::unique_ptr<TMXError> error;
        bool printed = false;
        try {
            throw;
        } catch (const TMXError& e) {
            // clone() makes a copy that outlives this inner handler, and its text and code serve
            // the steps below.
            error.reset(e.clone());
        } catch (const zorevi::error& e) {
            // A foreign exception has its own text printed at once, because the TMXError that
            // replaces it carries only a general one. The printed flag then keeps that general
            // text from following it.
            if (autonomousMode && !quiet()) tmx_internal::writeErrfileF(true, "zorevi::error <%s> \n", e.what());
            error = std::make_unique<TMXError>("Tramel::zorevi::error caught \n", eTMXError, -1);
            printed = true;
        } catch (const std::exception& e) {
            if (autonomousMode && !quiet()) tmx_internal::writeErrfileF(true, "std::exception caught <%s> \n", e.what());
            error = std::make_unique<TMXError>("Tramel::Unknown std::exception caught  \n", eTMXError, -1);
            printed = true;
        } catch (...) {
            if (autonomousMode && !quiet()) tmx_internal::writeErrfileF(true, "unknown exception caught <...> \n");
            error = std::make_unique<TMXError>("Tramel::Unknown Internal Error  \n", eTMXError, -1);
            printed = true;
        }
        // Parts already started stop and are joined before anything is released.
        if (g && started) {
            g->stopRequest.store(true);
            if (!g->parts.empty()) g->parts[0].threadHandle = pthread_t{};
            releaseInstance(g);
            g = nullptr;
        }
        if (!autonomousMode) {
            if (g) {
                tmx_internal::cleanup_patches(g);
                delete g;
            }
            // Thrown by value as a plain TMXError, so a caller should catch that type and not a
            // derived one such as ParameterError.
            throw TMXError(*error);
        }
        if (!printed && !quiet()) tmx_internal::writeErrfileF(true, "%s\n", error->what());
        // With the instance already released, finishRun cannot be used, since it reads and deletes
        // g. Its last steps are done here instead.
        if (!g) {
            set_errorfile("stderr");
            if (gTMXCallbacks.exittmx) gTMXCallbacks.exittmx(error->getCode());
            return nullptr;
        }
        // finishRun frees patches only for code 0, so they are freed here first.
        tmx_internal::cleanup_patches(g);
        return finishRun(g, start, error->getCode());
    }
}

}  // namespace tmx_2_99_122
