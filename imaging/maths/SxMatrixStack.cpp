/*
 * Keeps growable stacks of matrices and, on top of them, three shared stacks driven by
 * OpenGL-style calls. Those calls reach a stack through a lookup that first initialises the set,
 * then read or change its top entry in place. The top is a raw pointer into the owned array, so
 * whatever replaces or frees that array must also reset the pointer. When memory is refused the
 * shared stacks stay empty and the calls do nothing.
 */
#include "imaging/maths/SxMatrixStack.h"

#include "imaging/maths/SxScalarMath.h"
#include "imaging/maths/SxVec3.h"

#include <algorithm>
#include <new>

// Leaves the stack without a top; the first push supplies it.
bool SxMatrixStack::initialise()
{
    release();
    entries.reset(new (std::nothrow) SxMat4[initialCapacity]);
    if (entries == nullptr)
        return false;
    capacity = initialCapacity;
    return true;
}

// m is read after a possible grow, which frees the old array, so it must not refer to an entry of
// this stack. A push onto a released stack also works, growing its capacity from 0 to 50.
bool SxMatrixStack::push(const SxMat4& m)
{
    // Full here only if nothing was allocated yet or the early grow of a previous push failed.
    if (count >= capacity && ! grow())
        return false;
    entries[count] = m;
    top = &entries[count];
    ++count;
    // Growing as soon as the stack is full keeps the capacities at 30, 80,
    // 130 ...; should it fail, the next push tries again.
    if (count == capacity)
        grow();
    return true;
}

// Only the count and the top move: the array keeps its size, and the next push overwrites the
// dropped entry.
bool SxMatrixStack::pop() noexcept
{
    if (count <= 1)
        return false;
    --count;
    top = &entries[count - 1];
    return true;
}

void SxMatrixStack::release() noexcept
{
    entries.reset();
    top = nullptr;
    capacity = 0;
    count = 0;
}

// Allocates before it touches anything, so a refusal leaves the old entries, capacity and top
// valid.
bool SxMatrixStack::grow()
{
    const int32_t grownCapacity = capacity + capacityStep;
    std::unique_ptr<SxMat4[]> grown(new (std::nothrow) SxMat4[grownCapacity]);
    if (grown == nullptr)
        return false;
    std::copy(entries.get(), entries.get() + count, grown.get());
    entries = std::move(grown);
    capacity = grownCapacity;
    // The assignment above freed the array that top pointed into, so top is aimed at the same
    // entry in the new one.
    top = count > 0 ? &entries[count - 1] : nullptr;
    return true;
}

namespace
{
struct MatrixStackState
{
    SxMatrixStack modelView;
    SxMatrixStack projection;
    SxMatrixStack texture;
    SxMatrixStack* current = nullptr;
    bool initialised = false;
};

MatrixStackState matrixStackState;

SxMatrixStack* matrixStackOfMode(SxMatrixMode mode) noexcept
{
    switch (mode)
    {
        case SxMatrixMode::modelView: return &matrixStackState.modelView;
        case SxMatrixMode::projection: return &matrixStackState.projection;
        case SxMatrixMode::texture: return &matrixStackState.texture;
        // Reached when an integer outside the three modes was cast to the enum.
        default: return nullptr;
    }
}

// The current stack with its top, initialising the stacks first when needed;
// null only when memory for them was refused.
SxMatrixStack* currentMatrixStack()
{
    initialiseMatrixStacks();
    SxMatrixStack* stack = matrixStackState.current;
    return stack != nullptr && stack->top != nullptr ? stack : nullptr;
}

// Puts m on the right, so the transform added last acts on a point first: translate by 5 in x,
// then scale by 2, and x = 1 goes to 2 and then to 7.
void multiplyCurrentTop(const SxMat4& m)
{
    if (SxMatrixStack* stack = currentMatrixStack())
        mat4Multiply(stack->top, stack->top, &m);
}
}

void initialiseMatrixStacks()
{
    if (matrixStackState.initialised)
        return;
    SxMat4 identity;
    mat4Identity(&identity);
    for (SxMatrixStack* stack : { &matrixStackState.modelView, &matrixStackState.projection, &matrixStackState.texture })
        if (! stack->initialise() || ! stack->push(identity))
        {
            // One refusal releases all three, so no partly built set remains. The flag stays false
            // and the next call tries again.
            freeMatrixStacks();
            return;
        }
    matrixStackState.current = &matrixStackState.modelView;
    matrixStackState.initialised = true;
}

void freeMatrixStacks() noexcept
{
    matrixStackState.modelView.release();
    matrixStackState.projection.release();
    matrixStackState.texture.release();
    matrixStackState.current = nullptr;
    matrixStackState.initialised = false;
}

void setMatrixMode(SxMatrixMode mode)
{
    initialiseMatrixStacks();
    // The flag is tested as well because after a refused allocation the stacks are empty, and
    // current must then stay null.
    if (SxMatrixStack* stack = matrixStackOfMode(mode); stack != nullptr && matrixStackState.initialised)
        matrixStackState.current = stack;
}

void pushMatrix()
{
    if (SxMatrixStack* stack = currentMatrixStack())
    {
        const SxMat4 top = *stack->top;   // the push may move the entries
        stack->push(top);
    }
}

void popMatrix()
{
    if (SxMatrixStack* stack = currentMatrixStack())
        stack->pop();
}

void loadIdentityMatrix()
{
    if (SxMatrixStack* stack = currentMatrixStack())
        mat4Identity(stack->top);
}

void loadMatrix(const SxMat4* m)
{
    if (SxMatrixStack* stack = currentMatrixStack())
        mat4Assign(stack->top, m);
}

void multiplyMatrix(const SxMat4* m)
{
    multiplyCurrentTop(*m);
}

void translateMatrix(float x, float y, float z)
{
    SxMat4 translation;
    multiplyCurrentTop(*mat4Translation(&translation, x, y, z));
}

void rotateMatrix(float degrees, float x, float y, float z)
{
    const SxVec3 axis { x, y, z };
    SxMat4 rotation;
    // The builder normalises the axis, so x, y and z need only give a direction. It returns its
    // output, which is why the call can be dereferenced in place.
    multiplyCurrentTop(*mat4RotationAxisAngle(&rotation, &axis, degreesToRadians(degrees)));
}

void scaleMatrix(float x, float y, float z)
{
    SxMat4 scaling;
    multiplyCurrentTop(*mat4Scaling(&scaling, x, y, z));
}

// Reads the stack of mode without making it current. The result is a copy, so it outlives later
// pops and freeMatrixStacks. Null also comes back when memory for the stacks was refused.
SxMat4* getMatrix(SxMatrixMode mode, SxMat4* out)
{
    initialiseMatrixStacks();
    const SxMatrixStack* stack = matrixStackOfMode(mode);
    if (stack == nullptr || stack->top == nullptr)
        return nullptr;
    return mat4Assign(out, stack->top);
}
