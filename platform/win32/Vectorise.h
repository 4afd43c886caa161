// Hot sample and pixel loops are compiled three times on x86-64 with GCC:
// for the baseline, for AVX2 and for AVX-512 (x86-64-v4: with the byte and
// word instructions, so 16-bit loops are widened too); the loader picks the
// widest the processor runs. Elsewhere the attribute is empty and the
// baseline build is the only one. The libraries holding them are built
// without contraction into fused multiply-adds (tev_vector_loops), so every
// build rounds alike.
#pragma once

#include <cstdint>
#include <cstring>

// A ThreadSanitizer build has the baseline only: the loader runs the clones'
// resolvers before the sanitizer's runtime is set up, and they would crash.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__) && !defined(__SANITIZE_THREAD__)
#define TEV_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
// Hand-written AVX2 and AVX-512 loops may be compiled beside the baseline
// ones and chosen with __builtin_cpu_supports("avx2") / ("avx512f").
#define TEV_AVX2_DISPATCH 1
#else
#define TEV_VECTOR_CLONES
#endif

#if defined(TEV_AVX2_DISPATCH)
// The AVX-512 intrinsics start from self-initialised "undefined" vectors,
// which the compiler's uninitialised-use checks report at every inlining.
// The checks follow the header's first inclusion, so it is this one: a
// source including the intrinsics after it, or a later source of the same
// unity batch, is covered too.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif

// Sixteen bytes, or four 32-bit words, in one vector: the compiler's vector
// extension, whose operators work lane by lane on any processor (a compare
// gives -1 or 0 in each lane).
using VectorBytes16 = uint8_t __attribute__((vector_size(16)));
using VectorWords4 = uint32_t __attribute__((vector_size(16)));

template <class Vector>
Vector LoadVector(const void* from)
{
    Vector v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

template <class Vector>
void StoreVector(void* to, Vector v)
{
    std::memcpy(to, &v, sizeof v);
}
