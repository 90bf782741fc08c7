// f0: the F0 estimator as a command. Reads magnitude spectra (nb_pts_fft 32-bit floats each, in
// the machine's byte order) from a file or standard input and writes one f0 line per spectrum.
// The f0-limit files (-fvm, -fvM), "-P" and SDIF output (-S) are stored only: no f0-limit file is
// read and no SDIF is written. Exit status 0, or -1 on errors (as the estimator reports them).

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "f0/f0_estimator.h"
#include "tmx/exceptions.h"

int main(int argc, char** argv) {
    ZorvoF0::F0Config c;
    int status = 0;
    try {
        c.lecture_ligne_commande(argc, argv);
        if (const char* problem = ZorvoF0::f0_front_end_check(c)) {
            std::fputs(problem, stderr);
            return -1;
        }
        c.complete_initialisations();
        c.f0_alloc();
        if (c.flag.debug) c.test_init_param();
        c.fichier_fft = c.flag.entreestd ? stdin : ZorvoF0::F0Config::ouverture_fichier_binaire(c.nom_fichier_fft, "r");
        c.ouverture_fichiers_resultats();
        status = ZorvoF0::f0_spectrum_loop(c);
    } catch (const tmx_2_99_122::KernelExit& e) {
        std::fputs(e.what(), stderr);
        status = e.getCode();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = -1;
    }
    std::fflush(stdout);
    c.fermeture_fichiers_resultats();
    if (c.fichier_fft && c.fichier_fft != stdin) std::fclose(c.fichier_fft);
    return status;
}
