// The phase vocoder's FFT library: real and complex FFTs of any size n >= 2 and the DCT of
// power-of-two sizes, in single and double precision.
//
// Layouts and scaling:
//   - real FFT: n real values <-> n packed values: X[0], X[n/2], then Re X[k], Im X[k] for
//     k = 1 .. n/2-1 (odd n: X[0], Im X[m], Re X[k], Im X[k] for k < m, Re X[m], m = (n-1)/2);
//   - complex FFT: n complex values as 2n interleaved reals;
//   - forward (dir 1) unnormalised with e^(-2πi·jk/n); inverse (dir -1) with e^(+2πi·jk/n) and
//     1/n, so that inverse after forward returns the input;
//   - DCT: forward X[k] = Σ x[j]·cos(π·k·(j+½)/n); inverse its exact inverse.
// The signal side (time, x) and the transform side (freq, X) may be one array; with two arrays
// the one read is left unchanged.
//
// Results: 1 on success, 0 on failure (direction other than ±1, a size below 2, a size with more
// than 13 factors, a DCT size that is not a power of two, a size missing from a plan list,
// memory exhaustion). A failed call writes nothing to its arrays. Nothing is printed.
//
// Plans: a null handle uses the process-wide shared plans (any thread; two short lock sections
// per call; the first call of a size prepares its plan, so prepare sizes before audio runs). A
// plan list (lf_create_fft_list, lf_extend_fft_list_*) holds the sizes prepared in advance and
// takes no lock; a single-plan cache (lf_create_cache) pins the last plan it used and takes no
// lock while the size stays the same. A list or a cache belongs to one thread at a time.
#pragma once

#include <complex>

// A plan list or a single-plan cache, told apart by its first byte.
struct fft_list_s
{
    bool is_list;
};

namespace libfft
{

int realfft(float* time, float* freq, int n, int dir, fft_list_s* list = nullptr);
int realfft(double* time, double* freq, int n, int dir, fft_list_s* list = nullptr);
int complexfft(float* time, float* freq, int n, int dir, fft_list_s* list = nullptr);
int complexfft(double* time, double* freq, int n, int dir, fft_list_s* list = nullptr);
int complexfft(std::complex<float>* time, std::complex<float>* freq, int n, int dir,
               fft_list_s* list = nullptr);
int complexfft(std::complex<double>* time, std::complex<double>* freq, int n, int dir,
               fft_list_s* list = nullptr);
int realdct(float* x, float* X, int n, int dir, fft_list_s* list = nullptr);
int realdct(double* x, double* X, int n, int dir, fft_list_s* list = nullptr);

// A block of `bytes` bytes from the heap, 16-byte aligned; null for a negative count.
void* malloc_aligned(int bytes);
void free_aligned(void* p);

// One release pass over the shared DCT and platform-FFT plans: unused plans are destroyed,
// plans in use are marked and destroyed by a later pass. Mixed-radix plans are kept.
void freemem();

} // namespace libfft

extern "C" {

int lf_realfft_f(float* time, float* freq, int n, int dir);
int lf_realfft_d(double* time, double* freq, int n, int dir);
int lf_complexfft_f(float* time, float* freq, int n, int dir);
int lf_complexfft_d(double* time, double* freq, int n, int dir);
int lf_realdct_f(float* x, float* X, int n, int dir);
int lf_realdct_d(double* x, double* X, int n, int dir);
void* lf_malloc_aligned(int bytes);
void lf_free_aligned(void* p);
void lf_freemem();

// A plan list prepared for the float sizes 2, 4, … up to maxFloatSize and the double sizes up to
// maxDoubleSize (FFT and DCT plans). Null when memory runs out.
fft_list_s* lf_create_fft_list(int maxFloatSize, int maxDoubleSize);
// Adds the plans of size n (n > 0) of one precision to a plan list unless present; nothing for
// a null handle, a cache or n <= 0.
void lf_extend_fft_list_f(fft_list_s* list, int n);
void lf_extend_fft_list_d(fft_list_s* list, int n);
// Frees a plan list (with its plans) or a cache (releasing its plan); null is accepted.
void lf_free_fft_list(fft_list_s* h);
fft_list_s* lf_create_cache();
// Releases a cache's pinned plan; nothing for a null handle or a plan list.
void lf_clear_cache(fft_list_s* h);
void lf_free_cache(fft_list_s* h);

} // extern "C"
