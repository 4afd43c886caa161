// Hot mix loops are compiled twice on x86-64 with GCC: for the baseline and
// for AVX2; the loader picks the one the processor runs. Elsewhere the
// attribute is empty and the baseline build is the only one.
#pragma once

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__)
#define TEV_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
// Hand-written AVX2 loops may be compiled beside the baseline ones and
// chosen with __builtin_cpu_supports("avx2").
#define TEV_AVX2_DISPATCH 1
#else
#define TEV_VECTOR_CLONES
#endif
