#include "math/ZspScopedNoDenormals.h"

#include <ipp.h>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace zsp
{

namespace
{
constexpr unsigned int kFlushToZero = 0x8000;
constexpr unsigned int kDenormalsAreZero = 0x0040;
} // namespace

ScopedNoDenormals::ScopedNoDenormals()
{
#if defined(__SSE__) || defined(__x86_64__)
    unsigned int const csr = _mm_getcsr();
    savedControlWord = csr;
    _mm_setcsr(csr | kFlushToZero | kDenormalsAreZero);
#else
    (void)kFlushToZero;
    (void)kDenormalsAreZero;
#endif
    ippSetDenormAreZeros(1);
}

} // namespace zsp
