// The render road's override values (the environment variable and the
// settings key) and the start-up GL probe's answer (which carries the GL
// renderer string), split at NUL bytes, as the road's choice reads them.
#include "fuzz/FuzzTarget.h"

#include "gpu/SharedContextProbe.h"
#include "layers/effect/TessarynRenderRoad.h"

SX_FUZZ_TARGET(render_road)
{
    SxFuzz::initialiseOnce();
    juce::StringArray parts;
    size_t start = 0;
    for (size_t i = 0; i <= size && parts.size() < 3; ++i)
        if (i == size || data[i] == 0)
        {
            parts.add(juce::String::fromUTF8(reinterpret_cast<const char*>(data + start), (int) (i - start)));
            start = i + 1;
        }
    while (parts.size() < 3)
        parts.add({});
    // An answer that does not parse stands for a bare renderer string.
    SharedContextFacts facts;
    if (parseSharedContextFacts(parts[2], facts))
    {
        SharedContextFacts again;
        if (! parseSharedContextFacts(describeSharedContextFacts(facts), again) || again.renderer != facts.renderer
            || again.maxTextureSize != facts.maxTextureSize || again.contextMade != facts.contextMade)
            __builtin_trap();
    }
    else
        facts.renderer = parts[2];
    const auto choice = chooseTessarynRenderRoad(parts[0], parts[1], [&facts] { return facts.renderer; });
    if (choice.logLines.isEmpty())
        __builtin_trap();
    return 0;
}
