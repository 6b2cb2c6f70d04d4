// The vector and matrix maths the sprite renderer runs per sprite and per
// frame: a 4 x 4 product, an inverse, 10,000 vectors through one matrix, and
// a push, translate, rotate, pop sequence on the matrix stacks.
//
//   bench_vector_matrix
//
// Each reports the heap allocations per iteration (allocations_per_call):
// none is expected, since the stacks grow only past 30 entries.

#include "imaging/maths/SxMatrixStack.h"
#include "imaging/maths/SxVec3.h"
#include "imaging/maths/SxVec4.h"
#include "bench/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace vectorMatrixBench
{

namespace
{
constexpr int transformedVectors = 10000;

// Combines a move to (120, 80), a turn by angle and a shift of (-16, -16), in that multiplication
// order; another order would turn the sprite about a different point. Both products write to model
// while also reading it as their first operand, so they rely on mat4Multiply accepting that.
SxMat4 spriteModelMatrix(float angle)
{
    SxMat4 model, rotation, pivot;
    mat4Translation(&model, 120.0f, 80.0f, 0.0f);
    mat4Multiply(&model, &model, mat4RotationZ(&rotation, angle));
    return *mat4Multiply(&model, &model, mat4Translation(&pivot, -16.0f, -16.0f, 0.0f));
}

// Meant to be called after the loop, once iterations() holds the final count. A one-off allocation
// shows up as a fraction: 1 over 1,000 iterations reads 0.001.
void reportAllocations(benchmark::State& state, long long allocations)
{
    state.counters["allocations_per_call"] = (double) allocations / (double) state.iterations();
}

void Mat4Multiply(benchmark::State& state)
{
    SxMat4 projection, product;
    mat4OrthographicProjection(&projection, 0, 1500, 0, 1125, -1, 1);
    const SxMat4 model = spriteModelMatrix(0.3f);
    // Read after the inputs are built, so that only what the loop allocates is counted.
    const long long before = allocationsSoFar();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(mat4Multiply(&product, &projection, &model));
        // Makes the writes to product count as observed, so the compiler cannot drop them or carry
        // them over between iterations.
        benchmark::ClobberMemory();
    }
    reportAllocations(state, allocationsSoFar() - before);
}
BENCHMARK(Mat4Multiply);

void Mat4Inverse(benchmark::State& state)
{
    SxMat4 projection, viewProjection, inverse;
    mat4PerspectiveProjection(&projection, 60, 4.0f / 3.0f, 0.5f, 100.0f);
    const SxMat4 model = spriteModelMatrix(0.7f);
    mat4Multiply(&viewProjection, &projection, &model);
    const long long before = allocationsSoFar();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(mat4Inverse(&inverse, &viewProjection));
        benchmark::ClobberMemory();
    }
    reportAllocations(state, allocationsSoFar() - before);
}
BENCHMARK(Mat4Inverse);

void Vec4TransformArray(benchmark::State& state)
{
    std::vector<SxVec4> in((size_t) transformedVectors), out((size_t) transformedVectors);
    // Lays the vectors out on a 100 x 100 grid: index 1234 becomes (34, 12, 0, 1). With w at 1 the
    // matrix's translation takes effect.
    for (int i = 0; i < transformedVectors; ++i)
        in[(size_t) i] = { (float) (i % 100), (float) (i / 100), 0.0f, 1.0f };
    const SxMat4 model = spriteModelMatrix(0.3f);
    const long long before = allocationsSoFar();
    for (auto _ : state)
    {
        vec4TransformArray(out.data(), 1, in.data(), 1, &model, transformedVectors);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    reportAllocations(state, allocationsSoFar() - before);
    // Lets the library report a rate per vector rather than per pass of 10,000.
    state.SetItemsProcessed(state.iterations() * transformedVectors);
}
BENCHMARK(Vec4TransformArray)->Unit(benchmark::kMicrosecond);

void MatrixStackSequence(benchmark::State& state)
{
    freeMatrixStacks();
    setMatrixMode(SxMatrixMode::modelView);
    SxMat4 top;
    const long long before = allocationsSoFar();
    for (auto _ : state)
    {
        // Matched by the pop at the end of the same iteration, so the depth does not grow with the
        // number of iterations.
        pushMatrix();
        translateMatrix(120.0f, 80.0f, 0.0f);
        rotateMatrix(30.0f, 0.0f, 0.0f, 1.0f);
        // Read before the pop, which discards the translated and rotated entry.
        benchmark::DoNotOptimize(getMatrix(SxMatrixMode::modelView, &top));
        popMatrix();
    }
    reportAllocations(state, allocationsSoFar() - before);
    freeMatrixStacks();
}
BENCHMARK(MatrixStackSequence);
}

} // namespace vectorMatrixBench
