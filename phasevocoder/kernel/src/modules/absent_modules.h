/*
 * Lets code that picks modules by name call these factories like working ones, with the same kind
 * of argument list and a Module* result. Each declaration is [[noreturn]], so the compiler may
 * treat whatever follows a call as unreachable. The class types are only forward declared, which
 * is enough because the signatures use them through pointers and references alone.
 */
#pragma once
// Factories of the module kinds the argument vector can name but this system does not contain.
// Each takes the arguments the network builder passes for its family and ends the run with a
// fixed message: InternalError (code -1) for effects, analyses and filters, MessageDie
// (KernelExit, code -42) for input and output channels. None returns.

#include <vector>

// Incomplete types suffice for these declarations. Even std::vector<APTransfer>& is fine, because
// naming a reference to the vector does not instantiate it.
class Module;
class Module_Canal_Base;
class Globals;
class Parametres;
class ParametresAnalyseur;
class ParametresCanal;
class ParametresFiltre;
class APTransfer;
// An opaque enum declaration: the fixed underlying type int makes the enum complete enough to pass
// by value, and the full definition elsewhere must state the same underlying type or the program
// will not compile.
enum Combine_Mode : int;

// The attribute has to stand on the first declaration of a function. The definitions omit it and
// inherit it from here, so dropping it here would lose it for callers as well.
[[noreturn]] Module* new_envfollow(const char* text, Globals* g, Parametres* p, int n);
[[noreturn]] Module* new_gainfollow(const char* text, Globals* g, Parametres* p, int n);
[[noreturn]] Module* new_iir(const char* text, Globals* g, Parametres* p, int n);
[[noreturn]] Module* new_tremolo(const char* text, Globals* g, Parametres* p, int n);

[[noreturn]] Module* new_reass_fft(ParametresAnalyseur* a, Globals* g, int n, int m);
[[noreturn]] Module* new_freeze(ParametresAnalyseur* a, Globals* g, int n, int m);
[[noreturn]] Module* new_newfreeze(ParametresAnalyseur* a, Globals* g, int n, int m);
[[noreturn]] Module* new_pic(ParametresAnalyseur* a, Globals* g, int n, int m);
[[noreturn]] Module* new_mask(ParametresAnalyseur* a, Globals* g, int n, int m);
[[noreturn]] Module* new_f0p(ParametresAnalyseur* a, Globals* g, int n, int m);
[[noreturn]] Module* new_ced(ParametresAnalyseur* a, Globals* g, int n, int m);
[[noreturn]] Module* new_formant(ParametresAnalyseur* a, Globals* g, int n, int m);
[[noreturn]] Module* new_formant_ced(ParametresAnalyseur* a, Globals* g, int n, int m);
[[noreturn]] Module* new_formant_tenv(ParametresAnalyseur* a, Globals* g, int n, int m);

// Spells out the one signature shared by the filters that take a transfer list. The macro leaves
// out the final semicolon, so each use supplies it. The vector and the flag are non-const
// references, but these factories leave both untouched.
#define TMX_ABSENT_TRANSFER_FILTER(name)                                                                      \
    [[noreturn]] Module* name(ParametresFiltre* f, std::vector<APTransfer>& transfers, bool& flag, bool b, \
                              Combine_Mode mode, bool c, Globals* g, int n, int m)
TMX_ABSENT_TRANSFER_FILTER(new_ar);
TMX_ABSENT_TRANSFER_FILTER(new_bande);
TMX_ABSENT_TRANSFER_FILTER(new_breakpt);
TMX_ABSENT_TRANSFER_FILTER(new_envscal);
TMX_ABSENT_TRANSFER_FILTER(new_harmony);
TMX_ABSENT_TRANSFER_FILTER(new_gabarit);
TMX_ABSENT_TRANSFER_FILTER(new_comgab);
TMX_ABSENT_TRANSFER_FILTER(new_surface);
TMX_ABSENT_TRANSFER_FILTER(new_fifof);
TMX_ABSENT_TRANSFER_FILTER(new_fof);
TMX_ABSENT_TRANSFER_FILTER(new_vconv);

[[noreturn]] Module* new_fshift(ParametresFiltre* f, bool b, Globals* g, int n, int m);
[[noreturn]] Module* new_subtract(ParametresFiltre* f, bool b, Globals* g, int n, int m);
[[noreturn]] Module* new_clipping(ParametresFiltre* f, bool b, Globals* g, int n, int m);
[[noreturn]] Module* new_denoise(ParametresFiltre* f, bool b, Globals* g, int n, int m);

[[noreturn]] Module* new_canal_num_num(Globals* g, ParametresCanal* c, int n, int m);
[[noreturn]] Module* new_canal_num_pos(Globals* g, ParametresCanal* c, int n, int m);
// base is a pointer to a pointer, yet nothing is stored through it, because the call ends before
// any channel exists.
[[noreturn]] Module* new_canal_data(Globals* g, ParametresCanal* c, ParametresAnalyseur* a, Module_Canal_Base** base,
                                    int n, int m);

[[noreturn]] Module* new_ocanal_son(Globals* g, int n);
[[noreturn]] Module* new_oca_data_transient(Globals* g, int n);
[[noreturn]] Module* new_oca_data_vuf(Globals* g, int n);
[[noreturn]] Module* new_oca_data_ampfreq(Globals* g, int n);
[[noreturn]] Module* new_oca_data_ampphase(Globals* g, int n);
[[noreturn]] Module* new_oca_data_complex(Globals* g, int n);
[[noreturn]] Module* new_oca_data_f0(Globals* g, int n);
[[noreturn]] Module* new_oca_data_formant(Globals* g, int n);
[[noreturn]] Module* new_oca_data_lpc(Globals* g, int n);
[[noreturn]] Module* new_oca_data_mask(Globals* g, int n);
[[noreturn]] Module* new_oca_data_glottis(Globals* g, int n);
