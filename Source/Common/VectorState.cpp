/*
 * Issues vzeroupper only when the running processor reports AVX; on other architectures the call
 * does nothing.
 */
#include "Common/VectorState.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace {

__attribute__((target("avx"))) void ZeroUpperHalves()
{
    _mm256_zeroupper();
}

} // namespace

void ClearUpperVectorState()
{
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        ZeroUpperHalves();
}

#else

void ClearUpperVectorState() {}

#endif
