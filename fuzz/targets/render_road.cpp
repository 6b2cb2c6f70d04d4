// The render road's override values (the environment variable and the
// settings key, any bytes, read as the program reads them) and the start-up GL
// probe's answer (which carries the GL renderer string, read as the bytes
// the child wrote), split at NUL bytes, as the road's choice reads them.
#include "fuzz/FuzzTarget.h"

#include "core/SxUntrustedText.h"
#include "gpu/SharedContextProbe.h"
#include "layers/effect/TessarynRenderRoad.h"

#include <string>
#include <vector>

SX_FUZZ_TARGET(render_road)
{
    SxFuzz::initialiseOnce();
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= size && parts.size() < 3; ++i)
        if (i == size || data[i] == 0)
        {
            parts.emplace_back(reinterpret_cast<const char*>(data + start), i - start);
            start = i + 1;
        }
    parts.resize(3);
    // An answer that does not parse stands for a bare renderer string.
    SharedContextFacts facts;
    if (parseSharedContextFacts(parts[2].data(), parts[2].size(), facts))
    {
        SharedContextFacts again;
        if (! parseSharedContextFacts(describeSharedContextFacts(facts), again) || again.renderer != facts.renderer
            || again.maxTextureSize != facts.maxTextureSize || again.contextMade != facts.contextMade)
            __builtin_trap();
    }
    else
        facts.renderer = SxUntrustedText::fromBytes(parts[2].data(), parts[2].size());
    const auto choice = chooseTessarynRenderRoad(SxUntrustedText::fromBytes(parts[0].data(), parts[0].size()),
                                                 SxUntrustedText::fromBytes(parts[1].data(), parts[1].size()),
                                                 [&facts] { return facts.renderer; });
    if (choice.logLines.isEmpty())
        __builtin_trap();
    return 0;
}
