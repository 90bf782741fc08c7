// The F0 estimator's stand-alone front end: usage text, command line, spectrum input, result
// lines, and the diagnostic printers and files of the debug and verbose flags. The command line
// and the file helpers end the run by throwing tmx_2_99_122::KernelExit with the exit status as
// code (0 after the usage text, -1 on errors); only the f0 program turns that into an exit.

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "f0/f0_estimator.h"
#include "tmx/exceptions.h"
#include "util/paramfile.h"

namespace ZorvoF0 {

namespace {
// Being noreturn, it lets callers leave out a return or break after it, as the default branches of
// the option parser do. The throw unwinds the stack, so strings are released, but memory from
// calloc must be freed by whoever holds it, as f0_spectrum_loop does.
[[noreturn]] void f0IoExit(int status, const std::string& text) { throw tmx_2_99_122::KernelExit(status, text); }

// Amplitude to decibels: 10 gives 20, 1 gives 0 and 0.1 gives -20. Anything below 1e-20, zero
// included, gives 0 instead of minus infinity, so a silent bin prints the same value as one of
// amplitude 1.
float f0IoDb(float v) { return v < 1e-20f ? 0.0f : 20.0f * std::log10(v); }

// Text to number as atof and atoi read it (what is no number reads 0), kept inside the type's
// range instead of overflowing.
float f0IoReal(const char* s) {
    // The parse is done in double so that the range can be tested before narrowing: converting a
    // double outside float's range is undefined behaviour. Text such as "1e400" comes back from
    // strtod as infinity and ends up as FLT_MAX.
    const double d = std::strtod(s, nullptr);
    // strtod accepts the word "nan". It has to be caught first, since both comparisons below are
    // false for NaN and would let it through.
    if (std::isnan(d)) return 0.0f;
    if (d > FLT_MAX) return FLT_MAX;
    if (d < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(d);
}

// strtol itself saturates at the limits of long, and the two comparisons then bring the value into
// int where long is wider. "3000000000" gives INT_MAX, "12abc" gives 12 and an empty value gives
// 0.
int f0IoInt(const char* s) {
    errno = 0;
    const long v = std::strtol(s, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// A file name into its 512-character field; a longer one is refused.
void f0IoName(char* field, const char* value, const char* option) {
    const std::size_t n = std::strlen(value);
    // The comparison is >= because the terminating zero needs a place too: the longest name
    // accepted has kF0NameSize - 1 characters, the figure the message quotes.
    if (n >= static_cast<std::size_t>(kF0NameSize)) {
        char text[256];
        std::snprintf(text, sizeof text, "erreur: nom de fichier trop long pour %s (%zu caracteres, %d au plus)\n",
                      option, n, kF0NameSize - 1);
        f0IoExit(-1, text);
    }
    // n + 1 bytes take the terminating zero along, so the field is a proper string whatever it
    // held before.
    std::memcpy(field, value, n + 1);
}

// The prefix holds the letters already accepted and the letter is the one refused: prefix "fv"
// with letter 'x' reports "-fvx".
[[noreturn]] void f0IoBadArgument(const char* prefix, char letter) {
    char text[64];
    std::snprintf(text, sizeof text, "erreur: mauvais argument -%s%c\n", prefix, letter);
    f0IoExit(-1, text);
}

// f0usage puts a tab before and a newline after each entry, so a newline inside an entry gives a
// blank line. The array is walked by range, and entries can be added without keeping a count. The
// parser also takes options that have no line of their own here, such as -U, -sh and -sm.
const char* const kF0UsageLines[] = {
    "usage: f0  -[hdvo[io]f[emMd]tiNbes[pnmh]njlFUpPL]\n",
    "-h  affiche ce menu ",
    "-d  debug ",
    "-v  verbose ",
    "\nparam necessaires:\n",
    "-fe frequence d'echantillonnage",
    "-t  nombre de bins utilise pour la fft, doit etre =(taille fft)/2 ou (taille fft/2)+1 ",
    "-i  nombre de points de signal entre 2 fft",
    "-N  nombre de points de la fenetre d'analyse",
    "\nparametres facultatifs:\n",
    "-oi  nom du fichier de FFT; si ce parametre est omis,",
    "    les FFT sont lues sur l'entree standard",
    "-oo  nom du fichier de resultat; si ce parametre est omis,",
    "    les resultats sont ecrits sur la sortie standard",
    "-fm frequence fondamentale minimum detectable (def. 50)",
    "-fvm fichier de frequences fondamentales minimum detectables",
    "-fM frequence fondamentale maximum detectable (def. 200)",
    "-fvM fichier de frequences fondamentales maximum detectables",
    "-F  frequence maximum de prise en compte des pics (def. fe/2)",
    "-fd lorsque le spectre est nul, la valeur (indeterminee)",
    "    de f0 est positionnee a la valeur indiquee par fd (def. 0.",
    "-b  numero de la premiere fft prise en compte (def. 1)",
    "-e  numero de la derniere fft prise en compte (def. derniere)",
    "-sn seuil global (en dB) sur le spectre (def. 50)",
    "-j  subdivision des bandes de l'histogramme (def. 2)",
    "-l  pourcentage de f0 pour la loi de probabilite (delta f0)",
    "    (def. et valeur max. 0.4)",
    "-P  Affiche les temps en commencant comme pour un phase vocoder",
    "-L  Sort les resultats en version longue",
    "-S  SDIF output of long or short f0 results",
    "-H  output whole histogram instead of max value",
};
}  // namespace

// The text starts with a form feed, and the title line is followed by the terminal bell.
void f0usage(FILE* out) {
    std::fprintf(out, "\f%s\n\a", "f0");
    for (const char* line : kF0UsageLines) std::fprintf(out, "\t%s\n", line);
    std::fprintf(out, "\n");
}

void f0usage() { f0usage(stderr); }

namespace {
// Asking for help, giving no arguments and giving an argument without a dash all come here. They
// count as a normal end, with status 0 and an empty message, since the text has already been
// printed.
[[noreturn]] void f0IoUsage(FILE* out) {
    f0usage(out);
    f0IoExit(0, "");
}
}  // namespace

// Values are glued to their letters: "-fe44100" sets the sampling rate, while "-fe 44100" makes
// "44100" an argument of its own, which has no dash and ends in the usage text. Arguments are
// taken from left to right, so a repeated option keeps its last value. Nothing is opened here and
// numbers are stored without a check of their meaning; f0_front_end_check tests the ones that size
// the analysis.
void F0Config::lecture_ligne_commande(int argc, char** argv) {
    if (argc < 2) f0IoUsage(diagnostics);
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // An empty argument is caught here as well, because its first character is the terminating
        // zero. A lone "-" passes and is refused by the default branch below.
        if (a[0] != '-') f0IoUsage(diagnostics);
        const char c = a[1];
        switch (c) {
            case 'h':
                // No break is needed, since f0IoUsage does not return.
                f0IoUsage(diagnostics);
            case 'd':
                flag.debug = 1;
                break;
            case 'v':
                flag.verbose = 1;
                break;
            case 'o':
                // Reading a[2] stays inside the string because a[1] is known to be 'o': at worst
                // a[2] is the terminating zero. The same reasoning covers a[3] once a[2] is 'v'.
                if (a[2] == 'i') {
                    f0IoName(nom_fichier_fft, a + 3, "-oi");
                    // Clearing the flag records that the spectra come from the named file instead
                    // of standard input. sortiestd below does the same for results and is what
                    // ouverture_fichiers_resultats looks at.
                    flag.entreestd = 0;
                } else if (a[2] == 'o') {
                    f0IoName(nom_fichier_resultat, a + 3, "-oo");
                    flag.sortiestd = 0;
                } else {
                    f0IoBadArgument("o", a[2]);
                }
                break;
            case 'f':
                switch (a[2]) {
                    case 'e':
                        param.freq_ech = f0IoReal(a + 3);
                        break;
                    case 'm':
                        param.f0_minimum = f0IoReal(a + 3);
                        break;
                    case 'M':
                        param.f0_maximum = f0IoReal(a + 3);
                        break;
                    case 'd':
                        param.f0_defaut = f0IoReal(a + 3);
                        break;
                    case 'v':
                        if (a[3] == 'm') {
                            f0IoName(nom_fichier_f0min, a + 4, "-fvm");
                            // The limit is only marked as variable here and its file name kept;
                            // the fixed f0_minimum is left as it is.
                            flag.f0_min_variable = 1;
                            std::fprintf(diagnostics, "variable f0 min\n");
                        } else if (a[3] == 'M') {
                            f0IoName(nom_fichier_f0max, a + 4, "-fvM");
                            flag.f0_max_variable = 1;
                            std::fprintf(diagnostics, "variable f0 max\n");
                        } else {
                            f0IoBadArgument("fv", a[3]);
                        }
                        break;
                    default:
                        f0IoBadArgument("f", a[2]);
                }
                break;
            case 't':
                param.nb_pts_fft = f0IoInt(a + 2);
                break;
            case 'i':
                param.intervalle_fft = f0IoInt(a + 2);
                break;
            case 'N':
                param.nb_pts_fenetre = f0IoInt(a + 2);
                break;
            case 'b':
                param.debut = f0IoInt(a + 2);
                break;
            case 'e':
                param.fin = f0IoInt(a + 2);
                break;
            case 's':
                switch (a[2]) {
                    case 'n':
                        // Decibels become an amplitude ratio: 2.302585 is the natural logarithm of
                        // 10, so this is 10^(dB/20). 20 dB gives 10 and 50 dB gives about 316.2.
                        // The field holds the inverse of the threshold, and estimate_f0 divides
                        // amplitudes by it.
                        param.seuil_normalisation_inv =
                            static_cast<float>(std::exp(f0IoReal(a + 3) * 2.302585092994 / 20.0));
                        break;
                    case 'h':
                        param.seuil_harmo = f0IoReal(a + 3);
                        break;
                    case 'm':
                        // The sign is turned round: "-sm30" is stored as -30.
                        param.seuil_moyenne = -f0IoReal(a + 3);
                        break;
                    case 'p':
                        // The option is still accepted, but it only prints this message. Whatever
                        // follows the letter is ignored and parsing goes on.
                        std::fprintf(diagnostics,
                                     "attention parameter -p did never do anything and has been removed to reduce "
                                     "confusion\n");
                        break;
                    default:
                        f0IoBadArgument("s", a[2]);
                }
                break;
            case 'n':
                param.nb_pts_moyenne = f0IoInt(a + 2);
                break;
            case 'j':
                param.subdivision = f0IoReal(a + 2);
                break;
            case 'l':
                param.delta_f0 = f0IoReal(a + 2);
                break;
            case 'F':
                param.freq_maximum = f0IoReal(a + 2);
                break;
            case 'U':
                param.somme_uniforme = 1;
                break;
            case 'p':
                flag.scores_p = 1;
                break;
            case 'P':
                flag.temps_vocodeur = 1;
                break;
            case 'L':
                flag.resultats_longs = 1;
                break;
            case 'S':
                flag.sortie_sdif = 1;
                break;
            case 'H':
                flag.histo_complet = 1;
                break;
            default:
                f0IoBadArgument("", c);
        }
    }
}

// Failure is reported through a null pointer and a message, not by a throw, so the caller must
// test the pointer. On success the caller owns nb_pts_fft zeroed entries and releases them with
// free.
void F0Config::allocation_memoire_fft(struct_fft** spectrum) const {
    *spectrum = nullptr;
    // A negative count cast to size_t would become a huge request, and a zero count may give
    // either null or a pointer to nothing, so both are refused before calloc.
    if (param.nb_pts_fft <= 0) {
        std::fprintf(diagnostics, "\t%s\n", "erreur: allocation memoire pour fft");
        return;
    }
    *spectrum = static_cast<struct_fft*>(std::calloc(static_cast<std::size_t>(param.nb_pts_fft), sizeof(struct_fft)));
    if (!*spectrum) std::fprintf(diagnostics, "\t%s\n", "erreur: allocation memoire pour fft");
}

// It needs the command line to have been read, because the flags and the name decide what is
// opened. Losing the main result file ends the run, whereas losing the second file only prints a
// message: its pointer stays null and ecrire_resultats tests it before each write.
void F0Config::ouverture_fichiers_resultats() {
    if (flag.sortiestd) {
        fichier_resultat = stdout;
    } else {
        fichier_resultat = openOutputFile(nom_fichier_resultat, "w");
        if (!fichier_resultat) {
            std::string text = "erreur d'ouverture du fichier resulti '";
            text += nom_fichier_resultat;
            text += "'\n";
            f0IoExit(-1, text);
        }
    }
    if (flag.scores_p) {
        // The name is fixed and relative, so the file lands in the current directory and replaces
        // one left by an earlier run.
        fichier_resultat_p = std::fopen("RESULTp.g", "w");
        if (!fichier_resultat_p) std::fprintf(diagnostics, "erreur d'ouverture du fichier resultp");
    }
}

// It never returns null: a failed open throws through f0IoExit. The caller owns the file returned.
FILE* F0Config::ouverture_fichier_binaire(const char* name, const char* mode) {
    // Spectra are read through the outside-file gate: a fifo, a device, a folder or a file beyond
    // the limit is refused with the gate's words, before a byte is read (without -oi the spectra
    // come from standard input, which is not opened here).
    std::string refusal;
    FILE* f = nullptr;
    if (mode[0] == 'r') {
        f = openOutsideFile(name, outside::formats::F0Spectra, refusal);
    } else {
        // Other modes get the binary letter appended, "w" becoming "wb", so that no line-end
        // translation touches the floats. This path leaves refusal empty, and its error text stops
        // after the name.
        std::string m = mode;
        m += "b";
        f = std::fopen(name, m.c_str());
    }
    if (!f) {
        std::string text = "erreur d'ouverture du fichier ";
        text += name;
        if (!refusal.empty()) text += ": " + refusal;
        f0IoExit(-1, text);
    }
    return f;
}

// stdout is borrowed and must stay open for the rest of the program. Both pointers are cleared, so
// a second call does nothing, and a result written afterwards goes to stdout.
void F0Config::fermeture_fichiers_resultats() {
    if (fichier_resultat && fichier_resultat != stdout) std::fclose(fichier_resultat);
    fichier_resultat = nullptr;
    if (fichier_resultat_p) std::fclose(fichier_resultat_p);
    fichier_resultat_p = nullptr;
}

// Returns 1 for a complete spectrum and 0 for no file, end of input or a read error, which is what
// stops f0_spectrum_loop. The input is raw floats in the machine's own byte order, nb_pts_fft to a
// spectrum, with no header. Only ampl is filled in; the other fields keep their contents.
int F0Config::lire_un_spectre(struct_fft* spectrum) {
    if (!fichier_fft) return 0;
    for (int k = 0; k < param.nb_pts_fft; ++k) {
        float v;
        if (std::fread(&v, sizeof v, 1, fichier_fft) != 1) {
            // Reaching the end of the input is the normal way to finish and stays silent; only a
            // real read error is reported. If the input ends inside a spectrum, the bins already
            // read have overwritten the previous values, but the 0 returned tells the caller not
            // to use them.
            if (std::ferror(fichier_fft)) std::fprintf(diagnostics, "\t%s\n", "erreur: lecture du fichier fft");
            return 0;
        }
        spectrum[k].ampl = v;
    }
    return 1;
}

// Spectra are skipped by reading them, which also works on a pipe, where seeking does not. With
// 513 bins, skipping 3 spectra consumes 1539 floats. If the input ends first, the next
// lire_un_spectre returns 0. A count of zero or less reads nothing.
void F0Config::sauter_n_spectres(int count) {
    if (!fichier_fft) return;
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < param.nb_pts_fft; ++k) {
            float v;
            if (std::fread(&v, sizeof v, 1, fichier_fft) != 1) return;
        }
}

// Only slot 0 of the row chosen by max_result is written. The return value is what the last
// fprintf gave, so with the second file in use it describes the line written there.
int F0Config::ecrire_resultats(float time, const ResultRow* R, const ResultRow* P) {
    const int r = max_result(R, kF0ScoreRows);
    const int rp = max_result(P, kF0ScoreRows);
    int written = 0;
    FILE* out = fichier_resultat ? fichier_resultat : stdout;
    // The long format takes precedence over the whole-histogram flag. With that flag alone nothing
    // is written here and the function returns 0, since ecrire_histogramme_bis has its own line
    // format for that output.
    if (flag.resultats_longs) {
        written = std::fprintf(out, "%f  %f %f %f %f\n", time, R[r][0].f0, R[r][0].score, R[r][0].ampl_reelle,
                               R[r][0].coeff_bon_pitch);
        if (flag.scores_p && fichier_resultat_p)
            written = std::fprintf(fichier_resultat_p, "%f  %f %f %f %f\n", time, P[rp][0].f0, P[rp][0].score,
                                   P[rp][0].ampl_reelle, P[rp][0].coeff_bon_pitch);
    } else if (!flag.histo_complet) {
        written = std::fprintf(out, "%f  %f\n", time, R[r][0].f0);
        if (flag.scores_p && fichier_resultat_p)
            written = std::fprintf(fichier_resultat_p, "%f  %f\n", time, P[rp][0].f0);
    }
    if (flag.debug) {
        std::fprintf(diagnostics, "----------------------------------\n");
        affiche_resultats(R);
    }
    return written;
}

// An f0 of 0 marks the end of the filled rows and, inside a row, the end of its slots. This relies
// on unused entries being 0; estimate_f0 sets slot 0 to 0 for an estimate it could not find. The
// output goes to stderr whatever diagnostics points to.
void F0Config::affiche_resultats(const ResultRow* R) {
    for (int row = 0; row < kF0ScoreRows && R[row][0].f0 != 0; ++row) {
        std::fprintf(stderr, "\nnum score %d\n\nnum   f0      score       ampl_reelle coeff_bon_pitch\n", row);
        for (int s = 0; s < kF0RowSlots && R[row][s].f0 != 0; ++s)
            std::fprintf(stderr, " %d %f %f %f %f\n", s, R[row][s].f0, R[row][s].score, R[row][s].ampl_reelle,
                         R[row][s].coeff_bon_pitch);
    }
}

// Writes one line: the time, then for each band a pair made of the regressed frequency and the
// band's sum. filtrer_les_harmoniques must run before f0_regression_n, which takes its count and
// the same harmonicTable. That table is a shared member reused for every band.
void F0Config::ecrire_histogramme_bis(float time, const float* sums, int n, const struct_pics* p, int* const* h) {
    FILE* out = fichier_resultat ? fichier_resultat : stdout;
    std::fprintf(out, "%f\t", time);
    const int top = freq_to_k(param.f0_maximum);
    // Two limits apply: nb_max_histo bounds the index into sums, and top, itself included, stops
    // the line at the highest f0 allowed.
    for (int k = 0; k < param.nb_max_histo && k <= top; ++k) {
        const float f = k_to_freq(k);
        const int cnt = filtrer_les_harmoniques(f, n, p, h, harmonicTable);
        std::fprintf(out, " %.2f %.2f", f0_regression_n(f, cnt, harmonicTable, p), sums[k]);
    }
    std::fprintf(out, "\n");
}

// The file is opened with "w", so each call replaces the last histogram and only the latest one
// remains. A failed open costs this output but not the run.
void F0Config::ecrire_histogramme(const float* sums) const {
    FILE* f = std::fopen("HISTO.g", "w");
    if (!f) {
        std::fprintf(diagnostics, "erreur d'ouverture du fichier histogramme");
        return;
    }
    for (int k = 0; k < param.nb_max_histo; ++k) std::fprintf(f, "%d  %f  %f\n", k, k_to_freq(k), sums[k]);
    std::fclose(f);
}

// Writes two curves one after the other: the whole spectrum in decibels, then the peaks as
// vertical spikes on a zero baseline. The peak loops include index n, so p must hold n + 1
// entries.
void F0Config::ecrire_spectre_pics(const struct_fft* s, int n, const struct_pics* p) const {
    FILE* f = std::fopen("FFT.g", "w");
    if (!f) {
        std::fprintf(diagnostics, "erreur d'ouverture du fichier fft");
        return;
    }
    // Adding 0.5 before the cast rounds the bin frequency to the nearest hertz: bin 2 at 21.53 Hz
    // per bin is 43.06 Hz and prints as 43.
    for (int k = 0; k < param.nb_pts_fft; ++k)
        std::fprintf(f, "%d %f\n", static_cast<int>(static_cast<float>(k) * param.pas_freq + 0.5f), f0IoDb(s[k].ampl));
    for (int r = 0; r <= n; ++r) {
        // Each spike is joined to the one before it along the baseline. Entry 0 has no
        // predecessor, so its line starts at the frequency of the last bin, where the spectrum
        // curve ended.
        const float x = r == 0 ? static_cast<float>(param.nb_pts_fft - 1) * param.pas_freq : p[r - 1].freq;
        std::fprintf(f, "%f   %f\n", x, 0.0);
        std::fprintf(f, "%f   %f\n", p[r].freq, 0.0);
        std::fprintf(f, "%f   %f\n", p[r].freq, p[r].ampl_db);
    }
    // Brings the curve down from the last peak; inside the loop that was done by the first point
    // of the next spike.
    std::fprintf(f, "%f   %f\n", p[n].freq, 0.0);
    std::fclose(f);
}

namespace {
// lect selects between two listings: true adds the standard-input flag, false adds fftsize. The
// remaining lines are the same in both.
void f0IoPrintParams(const F0Config& c, FILE* out, bool lect) {
    const F0Params& p = c.param;
    std::fprintf(out, "flag.verbose = %d\n", c.flag.verbose);
    std::fprintf(out, "flag.debug   = %d\n", c.flag.debug);
    if (lect) std::fprintf(out, "flag.entreestd = %d\n", c.flag.entreestd);
    std::fprintf(out, "param.freq_ech = %f\n", p.freq_ech);
    if (!lect) std::fprintf(out, "param.fftsize = %d\n", p.fftsize);
    std::fprintf(out, "param.nb_pts_fft = %d\n", p.nb_pts_fft);
    std::fprintf(out, "param.pas_freq = %f\n", p.pas_freq);
    std::fprintf(out, "param.intervalle_fft = %d\n", p.intervalle_fft);
    std::fprintf(out, "param.nb_max_pics = %d\n", p.nb_max_pics);
    // The stored value is the inverse threshold, so it is turned back before the conversion to
    // decibels: 316.2 gives a ratio of 0.00316 and prints as about -50, the negative of what was
    // typed after -sn.
    const float ratio = 1.0f / p.seuil_normalisation_inv;
    std::fprintf(out, "param.seuil_normalisation = %f\n", ratio < 1e-20f ? 0.0f : 20.0f * std::log10(ratio));
    std::fprintf(out, "param.seuil_normalisation_inv = %f\n", p.seuil_normalisation_inv);
    std::fprintf(out, "param.seuil_moyenne = %f\n", p.seuil_moyenne);
    std::fprintf(out, "param.nb_pts_moyenne = %d\n", p.nb_pts_moyenne);
    std::fprintf(out, "param.freq_maximum = %f\n", p.freq_maximum);
    std::fprintf(out, "param.f0_minimum = %f\n", p.f0_minimum);
    std::fprintf(out, "param.f0_maximum = %f\n", p.f0_maximum);
    std::fprintf(out, "param.subdivision = %f\n", p.subdivision);
    std::fprintf(out, "param.debut = %d\n", p.debut);
    std::fprintf(out, "param.fin = %d\n", p.fin);
}
}  // namespace

void F0Config::test_init_param() const { f0IoPrintParams(*this, diagnostics, false); }

// This listing goes to stdout, which also carries the result lines when no -oo is given.
void F0Config::test_lect_param() const {
    std::printf("nom fichier fft:%s\n", nom_fichier_fft);
    f0IoPrintParams(*this, stdout, true);
    std::printf("nom de fichier FFT: %s\n", nom_fichier_fft);
}

void F0Config::test_taille_int_float() {
    std::printf("longueur d'un unsi_short: %lu\n", 4ul);
    std::printf("longueur d'un unsi_long : %lu\n", 8ul);
    std::printf("longueur d'un int : %lu\n", 4ul);
    std::printf("longueur d'un short : %lu\n", 2ul);
    std::printf("longueur d'un long : %lu\n", 8ul);
    std::printf("longueur d'un float : %lu\n", 4ul);
    std::printf("longueur d'un double : %lu\n", 8ul);
}

// Prints the same lines as the first part of FFT.g, with rounded frequency and decibels, but to
// stdout.
void F0Config::test_lecture_fft(const struct_fft* s) const {
    for (int k = 0; k < param.nb_pts_fft; ++k)
        std::printf("%d %f\n", static_cast<int>(static_cast<float>(k) * param.pas_freq + 0.5f), f0IoDb(s[k].ampl));
}

// Three points for each peak, down, up and down again, make a plotted line draw a vertical spike.
// Index n is included, as in ecrire_spectre_pics.
void F0Config::test_trouver_pics(int n, const struct_pics* p) {
    for (int r = 0; r <= n; ++r) {
        std::printf("%f   %f\n", p[r].freq, 0.0);
        std::printf("%f   %f\n", p[r].freq, p[r].ampl_db);
        std::printf("%f   %f\n", p[r].freq, 0.0);
    }
}

// Only non-zero cells are printed. The peak index is bounded by nb_max_pics as well as by n, so a
// full peak list does not run past that limit.
void F0Config::test_construire_histo(int n, int* const* h) const {
    std::printf("nb_pics = %d,   nb_max_histo = %d\n", n, param.nb_max_histo);
    for (int k = 0; k < param.nb_max_histo; ++k) {
        std::printf("freq(%d) = %f\n", k, k_to_freq(k));
        for (int i = 0; i <= n && i < param.nb_max_pics; ++i)
            if (h[k][i] != 0) std::printf("histo(%d,%d) = %d\n", k, i, h[k][i]);
    }
}

void F0Config::test_sommer_bandes_histo(const float* sums) const {
    for (int k = 0; k < param.nb_max_histo; ++k) std::printf("%d  %f\n", k, sums[k]);
}

// T maps a harmonic number to an index into p, with 0 meaning that no peak was found. Numbering
// starts at 1, so T needs count + 1 entries. The freq/n column gives the f0 each harmonic implies:
// harmonic 3 at 330 Hz prints 110.
void F0Config::print_harmo(const struct_pics* p, int count, const int* T) {
    for (int h = 1; h <= count; ++h)
        if (T[h] != 0)
            std::printf("harmo.  %d    freq   %f     freq/n  %f   ampl %f\n", h, p[T[h]].freq,
                        p[T[h]].freq / static_cast<float>(h), p[T[h]].ampl_db);
}

// Returns null when the parameters can be used, otherwise a string literal that the caller must
// not free. The order matters: the sampling rate, bin count and f0 minimum are checked before they
// serve in the divisions below. Conditions are written as !(good) so that a NaN, for which every
// comparison is false, is refused too.
const char* f0_front_end_check(const F0Config& c) {
    const F0Params& p = c.param;
    if (!(p.freq_ech > 0 && std::isfinite(p.freq_ech))) return "erreur: frequence d'echantillonnage invalide\n";
    // The upper bound of 4194304 bins keeps the doubling below inside int, and the lower bound of
    // 4 keeps the FFT size derived from it above zero.
    if (p.nb_pts_fft < 4 || p.nb_pts_fft > (1 << 22)) return "erreur: nombre de bins invalide\n";
    if (!(p.f0_minimum > 0 && p.f0_maximum > p.f0_minimum && std::isfinite(p.f0_maximum)))
        return "erreur: limites de f0 invalides\n";
    if (!(p.freq_maximum >= 0 && std::isfinite(p.freq_maximum))) return "erreur: frequence maximum invalide\n";
    if (!(p.subdivision > 0 && std::isfinite(p.subdivision))) return "erreur: subdivision invalide\n";
    if (!(p.delta_f0 > 0 && p.delta_f0 < 1)) return "erreur: delta f0 invalide\n";
    // A maximum of 0 stands for half the sampling rate, the default the usage text gives.
    const double fmax = p.freq_maximum == 0 ? 0.5 * p.freq_ech : p.freq_maximum;
    // The bins of the analysed band must be countable.
    const double binWidth = p.freq_ech / static_cast<double>((2 * p.nb_pts_fft) & ~3);
    // Clearing the two low bits makes both ways of giving the bin count agree: 512 and 513 bins
    // both mean an FFT of 1024 points. At 44100 Hz a bin is then about 43.07 Hz wide. The test
    // keeps bin numbers derived from these frequencies below 2^30, well inside int.
    if (!(fmax / binWidth < double(1 << 30) && p.f0_minimum * 0.25 / binWidth < double(1 << 30)))
        return "erreur: bande analysee trop large pour la frequence d'echantillonnage\n";
    // With a band up to 22050 Hz, subdivision 2 and a minimum f0 of 50 Hz this gives 882.5 bands.
    // Times 257 for 513 bins it makes about 227000 cells, far below the limit of 2^26.
    const double bands = fmax * p.subdivision / p.f0_minimum + 0.5;
    if (!(bands < double(1 << 20)) || bands * (p.nb_pts_fft / 2 + 1) > double(1 << 26))
        return "erreur: histogramme trop grand\n";
    return nullptr;
}

// Each spectrum is read, checked, scored and written before the next is read, so one buffer serves
// the whole run. It returns 0 when the input or the requested range ends and -1 when the buffer
// cannot be allocated or a value is not finite. The input must already be open, otherwise the
// first read returns 0 and the loop ends at once.
int f0_spectrum_loop(F0Config& c) {
    struct_fft* spectrum = nullptr;
    c.allocation_memoire_fft(&spectrum);
    if (!spectrum) return -1;
    ResultRow R[kF0ScoreRows], P[kF0ScoreRows];
    // The tables are initialised once, before the loop, and the same two are handed on for every
    // spectrum.
    F0Config::init_resultats(R);
    F0Config::init_resultats(P);
    int status = 0;
    try {
        const F0Params& p = c.param;
        // Spectra are numbered from 1, so a start at 3 skips two.
        if (p.debut > 1) c.sauter_n_spectres(p.debut - 1);
        // The counter is wider than int, so it can step past a last number of INT_MAX without
        // overflow. The range is tested before the read, so no spectrum beyond the last one
        // requested is consumed.
        for (long long i = p.debut; i <= p.fin && c.lire_un_spectre(spectrum); ++i) {
            for (int k = 0; k < p.nb_pts_fft; ++k)
                if (!std::isfinite(spectrum[k].ampl)) {
                    // One infinity or NaN would spread through the sums, so the run stops before
                    // the spectrum is scored. Lines already written for earlier spectra remain.
                    std::fprintf(c.diagnostics, "erreur: valeur non finie dans le spectre %lld\n", i);
                    std::free(spectrum);
                    return -1;
                }
            // The time follows the spectrum's number in the input, not the count of those
            // processed, so skipping spectra does not shift it. Number 3 with a step of 256
            // samples at 44100 Hz lies at 512 / 44100, about 0.0116 s.
            const double time = static_cast<double>(i - 1) * p.intervalle_fft / p.freq_ech;
            c.f0_sur_un_spectre(time, spectrum, R, P);
            c.ecrire_resultats(static_cast<float>(time), R, P);
        }
    } catch (...) {
        // The buffer comes from calloc and has no owner that would free it during unwinding, so it
        // is released here before the exception, which may be a KernelExit, goes on unchanged.
        std::free(spectrum);
        throw;
    }
    std::free(spectrum);
    return status;
}

const char* version_f0io() { return "f0io 2.99.122"; }

}  // namespace ZorvoF0
