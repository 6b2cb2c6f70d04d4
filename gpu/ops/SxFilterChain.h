#pragma once

class GPUImageInput;
class GPUImageOutput;

// What a tiled run draws per tile: filters linked first..last (one filter:
// both the same), and how far one output pixel reads its input through
// them, which is how far the tiles overlap. The chain declares its reach;
// the tile runner reads it.
class SxFilterChain
{
public:
    virtual ~SxFilterChain() = default;

    virtual GPUImageInput* firstNode() const noexcept = 0;
    virtual GPUImageOutput* lastNode() const noexcept = 0;
    virtual float pixelReach() const = 0;
};

// Filters the caller made, initialised and linked; the reach is what each
// node declares (GPUImageInput::pixelReach), added up along the targets from
// first to last (the farthest where the chain branches).
class SxLinkedFilters : public SxFilterChain
{
public:
    SxLinkedFilters(GPUImageInput* first, GPUImageOutput* last) noexcept : first(first), last(last) {}

    GPUImageInput* firstNode() const noexcept override { return first; }
    GPUImageOutput* lastNode() const noexcept override { return last; }
    float pixelReach() const override;

private:
    GPUImageInput* const first;
    GPUImageOutput* const last;
};
