#pragma once

// The vector instruction sets the library's hot rows are compiled for, one
// choice for every family. A family's rows are compiled once a target
// (<Table>Baseline.cpp, <Table>Avx2.cpp and <Table>Avx512.cpp, set up by
// sx_simd_target_sources in cmake/SxModules.cmake; the wider two start with
// SxSimdAvx2Switches.h or SxSimdAvx512Switches.h) into one table each, and
// sxSimdChoice picks the active target's. Every target gives the same
// bytes; the widest the processor runs is chosen once per process, unless
// TESSARYN_SIMD (baseline, avx2 or avx512) asks for a narrower one, or a
// test forces one.
enum class SxSimdTarget
{
    baseline, // x86-64's own 128-bit lanes
    avx2,     // 256-bit lanes
    avx512    // 512-bit lanes (AVX-512 F, BW, VL, DQ and CD)
};

// Whether this processor runs the target's instructions.
bool sxSimdTargetSupported(SxSimdTarget target);

// The widest target this processor runs.
SxSimdTarget sxWidestSupportedSimdTarget();

// The target named baseline, avx2 or avx512 (as TESSARYN_SIMD names them);
// false for any other name.
bool sxSimdTargetNamed(const char* name, SxSimdTarget& target);

// The target the rows run on: the widest supported, or the one
// TESSARYN_SIMD names when this processor runs it, read on first use.
SxSimdTarget sxActiveSimdTarget();

// Test hook: the rows run on target (one this processor supports) from now
// on. Answers the target that was active.
SxSimdTarget sxForceSimdTarget(SxSimdTarget target);

// The one of a family's three tables that target runs.
template <typename Table>
const Table& sxSimdChoice(SxSimdTarget target, const Table& baseline, const Table& avx2, const Table& avx512)
{
    switch (target)
    {
        case SxSimdTarget::avx512:
            return avx512;
        case SxSimdTarget::avx2:
            return avx2;
        case SxSimdTarget::baseline:
            break;
    }
    return baseline;
}
