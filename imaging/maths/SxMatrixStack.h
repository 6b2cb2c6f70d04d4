#pragma once

#include "imaging/maths/SxMat4.h"

#include <cstdint>
#include <memory>

// A growable stack of 4 x 4 matrices. It starts with room for 30 and grows by
// 50 whenever its count reaches its capacity; its last entry cannot be popped.
struct SxMatrixStack
{
    static constexpr int32_t initialCapacity = 30;
    static constexpr int32_t capacityStep = 50;

    // Room for initialCapacity matrices and none held (false, stack
    // released, when memory is refused).
    bool initialise();
    // Copies m on top; false, stack unchanged, when it could not grow.
    bool push(const SxMat4& m);
    // Drops the top; refused (false) when one entry or none is left.
    bool pop() noexcept;
    // Frees the entries: no top, capacity and count 0.
    void release() noexcept;

    int32_t capacity = 0;
    int32_t count = 0;
    SxMat4* top = nullptr;
    std::unique_ptr<SxMat4[]> entries;

private:
    bool grow();
};

// The three process-wide stacks chosen by the OpenGL matrix-mode values, for
// one thread at a time. The stacks hold an identity each from their first
// use until freeMatrixStacks; every call initialises them when needed.
enum class SxMatrixMode
{
    modelView = 0x1700,
    projection = 0x1701,
    texture = 0x1702
};

// Does nothing once initialised; otherwise makes the three stacks with an
// identity each, model-view current.
void initialiseMatrixStacks();
// Releases the three stacks; the next call initialises them again.
void freeMatrixStacks() noexcept;
// Makes the stack of mode current; any other value keeps the current stack.
void setMatrixMode(SxMatrixMode mode);
// Pushes a copy of the current top.
void pushMatrix();
// Pops the current stack; its last entry stays.
void popMatrix();
void loadIdentityMatrix();
void loadMatrix(const SxMat4* m);
// top = top x m.
void multiplyMatrix(const SxMat4* m);
// top = top x mat4Translation, mat4RotationAxisAngle (of degrees) or
// mat4Scaling.
void translateMatrix(float x, float y, float z);
void rotateMatrix(float degrees, float x, float y, float z);
void scaleMatrix(float x, float y, float z);
// Copies the top of the stack of mode into out; any other mode leaves out
// unchanged. Returns out, or null for another mode.
SxMat4* getMatrix(SxMatrixMode mode, SxMat4* out);
