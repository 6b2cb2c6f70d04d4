#include "gpu/ops/SxFilterChain.h"

#include "gpu/GPUImageFilterGroup.h"
#include "gpu/GPUImageOutput.h"

#include <algorithm>

namespace
{
    // Longer than any chain an operation links; it ends a walk round a loop.
    constexpr int longestChain = 64;

    // Where the node's output goes: a group hands it on from its last member.
    const GPUImageOutput* handingOn(const GPUImageInput* node)
    {
        if (const auto* group = dynamic_cast<const GPUImageFilterGroup*>(node))
            return group->exitFilter;
        return dynamic_cast<const GPUImageOutput*>(node);
    }

    float reachFrom(const GPUImageInput* node, const GPUImageOutput* last, int depth)
    {
        const float own = node->pixelReach();
        const GPUImageOutput* output = handingOn(node);
        if (node == last || output == nullptr || depth >= longestChain)
            return own;
        float farthest = 0.0f;
        for (const GPUImageInput* target : output->targets)
            if (target != nullptr)
                farthest = std::max(farthest, reachFrom(target, last, depth + 1));
        return own + farthest;
    }
}

float SxLinkedFilters::pixelReach() const
{
    return first != nullptr ? reachFrom(first, last, 0) : 0.0f;
}
