// The brush mask generator's stored strokes: the bytes as one stroke block,
// as the text of a stroke key, and as a whole property set in plist XML read
// by the generator; each then refitted and saved again. No GPU work.
#include "fuzz/FuzzTarget.h"

#include "core/SxGeometry.h"
#include "core/SxPropertySet.h"
#include "core/SxUntrustedText.h"
#include "gpu/sprites/BrushMaskGenerator.h"

namespace
{
    void refitAndSave(BrushMaskGenerator& generator)
    {
        generator.fitStrokesToSize(SxPoint(200.0f, 100.0f), SxPoint(100.0f, 100.0f), SxFitMode::fitCentre);
        generator.fitStrokesToSize(SxPoint(50.0f, 80.0f), SxPoint(100.0f, 100.0f), SxFitMode::stretch);
        SxPropertySet saved;
        generator.saveToPropertySet(saved, {});
    }
}

SX_FUZZ_TARGET(mask_strokes)
{
    SxFuzz::initialiseOnce();
    const juce::MemoryBlock block(data, size);
    SxMaskStroke::fromBlock(block).toBlockText();

    const auto text = SxUntrustedText::fromBytes(data, size);
    SxPropertySet keyed;
    keyed.setInt("StrokeCount", 2);
    keyed.setString("Stroke_0", text);
    keyed.setString("Stroke_1", block.toBase64Encoding());
    BrushMaskGenerator fromKeys(nullptr);
    fromKeys.loadFromPropertySet(keyed, {});
    refitAndSave(fromKeys);

    if (auto element = SxPropertySet::parseXmlText(text))
    {
        SxPropertySet set;
        set.fromPlistXml(*element);
        BrushMaskGenerator fromSet(nullptr);
        fromSet.loadFromPropertySet(set, {});
        refitAndSave(fromSet);
    }
    return 0;
}
