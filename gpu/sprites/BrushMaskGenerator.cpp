/*
 * Turns brush dabs into recorded points and into alpha drawn on the GPU, then copies that alpha
 * into the caller's mask. A live dab goes from addDab through makeDabSprite to stampDab, while
 * renderMask sends the recorded strokes through the same makeDabSprite. The working image and the
 * framebuffer begun from it carry the picture from one dab to the next. The random sequence is
 * shared state too: a rebuild repeats frames and sizes because it reseeds and replays the points
 * in recorded order.
 */
#include "gpu/sprites/BrushMaskGenerator.h"

#include "core/SxGeometry.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/sprites/Sprite.h"
#include "gpu/sprites/SpriteRenderer.h"
#include "gpu/sprites/SpriteSheet.h"
#include "gpu/sprites/SpriteSheetList.h"
#include "imaging/raster/FloatPlane.h"

#include <algorithm>
#include <cmath>

namespace sxSpriteRendererParts
{
    // The bounds a renderer draw reports for sprites (SpriteRenderer.cpp).
    SxRect spriteBounds(const SpritePointers& sprites, int width, int height);
}

namespace
{
    const juce::String brushMaskStrokeCountKey { "StrokeCount" };
    const juce::String brushMaskStrokeKeyPrefix { "Stroke_" };

    // Of the size given to addDab, the part a point records.
    constexpr float brushMaskStoredSizeShare = 0.75f;
    // Dabs at or below this opacity are neither recorded nor drawn.
    constexpr float brushMaskFaintestOpacity = 0.01f;
    // A dab is up to this much larger than its fitted frame.
    constexpr float brushMaskSizeSpread = 0.2f;
    constexpr uint32_t brushMaskOpaqueWhite = 0xffffffffu;

    bool brushMaskSizeIsUsable(const SxPoint& size) noexcept
    {
        return std::isfinite(size.x) && std::isfinite(size.y) && size.x > 0.0f && size.y > 0.0f;
    }

    // The rectangle's edges are inclusive, so they are held to the last column and row that both
    // images have: 10 to 500 on images 200 wide copies columns 10 to 199.
    void brushMaskCopyAlpha(const SxImageRgbaBytes& from, SxImageAlphaByte& to, const SxRect& rect)
    {
        const int right = std::min((int) rect.right, std::min(from.width, to.width) - 1);
        const int bottom = std::min((int) rect.bottom, std::min(from.height, to.height) - 1);
        for (int y = std::max(0, (int) rect.top); y <= bottom; ++y)
        {
            const uint8_t* source = from.getPixels() + (size_t) y * (size_t) from.width * 4;
            uint8_t* row = to.getRowPointer(y);
            for (int x = std::max(0, (int) rect.left); x <= right; ++x)
                row[x] = source[(size_t) x * 4];
        }
    }
}

BrushMaskGenerator::BrushMaskGenerator(const FloatPlane* field) : angleField(field)
{
    random.setSeed(0);
}

BrushMaskGenerator::~BrushMaskGenerator()
{
    // Members are destroyed in reverse order of declaration, which would delete brushSheet before
    // the renderer built on it, so the renderer is reset here first.
    renderer.reset();
    if (workImage != nullptr)
        workImage->release();
}

void BrushMaskGenerator::setBrushSheet(SpriteSheet* sheet)
{
    renderer.reset();
    brushSheet.reset(sheet);
    framebufferBegun = false;
    if (sheet == nullptr)
        return;
    SpriteSheetList list;
    list.addSheet(sheet);
    renderer = std::make_unique<SpriteRenderer>(list);
}

void BrushMaskGenerator::clearStrokes()
{
    strokes.clear();
}

void BrushMaskGenerator::endStroke()
{
    // The stroke is copied even without points. Its erase flag stays in currentStroke until the
    // next recorded dab sets it.
    strokes.push_back(currentStroke);
    currentStroke.points.clear();
}

void BrushMaskGenerator::fitStrokesToSize(const SxPoint& newSize, const SxPoint& oldSize, SxFitMode fitMode)
{
    if (!brushMaskSizeIsUsable(newSize) || !brushMaskSizeIsUsable(oldSize))
        return;

    const float rx = newSize.x / oldSize.x;
    const float ry = newSize.y / oldSize.y;
    float sizeFactor = 1.0f;
    // A dab has one size, so two axis ratios become one factor. From 100 x 100 to 200 x 50 the
    // ratios are 2 and 0.5: stretch and fill double the dab size, fit and fitCentre halve it.
    switch (fitMode)
    {
        case SxFitMode::stretch:
        case SxFitMode::fill: sizeFactor = std::max(rx, ry); break;
        case SxFitMode::fit:
        case SxFitMode::fitCentre: sizeFactor = std::min(rx, ry); break;
        default: return;
    }

    for (auto& stroke : strokes)
        for (auto& point : stroke.points)
        {
            SxPoint p(point.x, point.y);
            mapPointBetweenSizes(p, newSize, oldSize, fitMode);
            point.x = p.x;
            point.y = p.y;
            point.size *= sizeFactor;
        }
}

void BrushMaskGenerator::saveToPropertySet(SxPropertySet& set, const juce::String&) const
{
    // currentStroke is not stored, so endStroke has to come first. Saving fewer strokes than the
    // set held leaves the higher keys in place, and the smaller count hides them from loading.
    set.setInt(brushMaskStrokeCountKey, (int) strokes.size());
    for (size_t i = 0; i < strokes.size(); ++i)
        set.setString(brushMaskStrokeKeyPrefix + juce::String((int) i), strokes[i].toBlockText());
}

void BrushMaskGenerator::loadFromPropertySet(const SxPropertySet& set, const juce::String&)
{
    strokes.clear();

    // A stored count is held to the stroke keys the set has: absent keys
    // below it still read as strokes without points.
    int keysPresent = 0;
    // The framework hands its pairs out only through a non-const accessor.
    for (const auto& key : const_cast<SxPropertySet&>(set).getAllProperties().getAllKeys())
        if (key.startsWith(brushMaskStrokeKeyPrefix))
            ++keysPresent;
    // A stored count of 5 with three stroke keys gives 3; a negative or absent count gives 0.
    const int count = std::clamp(set.readInt(brushMaskStrokeCountKey, 0), 0, keysPresent);

    strokes.reserve((size_t) count);
    for (int i = 0; i < count; ++i)
        strokes.push_back(SxMaskStroke::fromBlockText(set.getValue(brushMaskStrokeKeyPrefix + juce::String(i))));
}

bool BrushMaskGenerator::hasDrawableSheet() const noexcept
{
    return renderer != nullptr && brushSheet != nullptr && brushSheet->getNumFrames() > 0;
}

float BrushMaskGenerator::angleAt(int x, int y, int maskWidth, int maskHeight) const noexcept
{
    if (angleField == nullptr || !angleField->isValid())
        return 0.0f;
    // Takes one field sample without blending. With a field 50 wide and a mask 200 wide the scale
    // is 0.25, so x = 199 gives 49.75 and column 49, and x = 250 is first clamped to 199. The
    // std::min keeps float rounding inside the field.
    const float sx = (float) angleField->width / (float) maskWidth;
    const float sy = (float) angleField->height / (float) maskHeight;
    const int px = std::clamp(x, 0, maskWidth - 1);
    const int py = std::clamp(y, 0, maskHeight - 1);
    const int fx = std::min((int) ((float) px * sx), angleField->width - 1);
    const int fy = std::min((int) ((float) py * sy), angleField->height - 1);
    return angleField->data[(size_t) fy * (size_t) angleField->width + (size_t) fx];
}

std::unique_ptr<Sprite> BrushMaskGenerator::makeDabSprite(float x, float y, float storedSize, float angle,
                                                           float opacity)
{
    // The negated comparison refuses a NaN opacity as well. Refusal comes before random is
    // touched, so such a dab does not shift the sequence.
    if (!(opacity > brushMaskFaintestOpacity) || !std::isfinite(x) || !std::isfinite(y)
        || !std::isfinite(storedSize) || !std::isfinite(angle) || !std::isfinite(opacity))
        return nullptr;

    // nextFloat stays below 1, so the last frame is the highest index. Drawing the size before the
    // frame would change how recorded strokes rebuild.
    const int frame = (int) (random.nextFloat() * (float) brushSheet->getNumFrames());
    // The share applies to the stored size: 100 given to addDab is stored as 75, the box is 56.25,
    // and the spread enlarges the fitted frame up to 1.2 times.
    const float box = brushMaskStoredSizeShare * storedSize;
    const auto fitted = brushSheet->fitFrameSize(frame, box, box);
    const float k = 1.0f + brushMaskSizeSpread * random.nextFloat();

    auto sprite = std::make_unique<Sprite>();
    sprite->setCanvasStrength(0.0f);
    sprite->setFrame(*brushSheet, frame);
    sprite->setSize(fitted.x * k, fitted.y * k);
    // Half the final size is taken off to centre the dab, so setSize has to come first: x = 50
    // with a width of 20 starts at 40.
    sprite->setPosition(x - sprite->size.x / 2.0f, y - sprite->size.y / 2.0f);
    sprite->colour1 = brushMaskOpaqueWhite;
    sprite->setOpacity(opacity);
    sprite->setRotation((float) ((double) angle + juce::MathConstants<double>::halfPi));

    // A dab under a pixel has already used its two random values. Its point was recorded all the
    // same, so a rebuild uses them too and later dabs stay in step.
    if (!(sprite->size.x >= 1.0f && sprite->size.y >= 1.0f))
        return nullptr;
    return sprite;
}

bool BrushMaskGenerator::fitsOneDraw(int width, int height) const
{
    const int limit = SpriteRenderer::tileLimit();
    return width <= limit && height <= limit;
}

void BrushMaskGenerator::prepareWorkImage(int width, int height)
{
    if (workImage != nullptr && workImage->width == width && workImage->height == height)
        return;

    // The framebuffer kept for the old size is given up by the next begin.
    framebufferBegun = false;
    if (workImage != nullptr)
        workImage->release();
    workImage = new SxImageRgbaBytes(width, height);
}

bool BrushMaskGenerator::beginFramebuffer()
{
    if (!fitsOneDraw(workImage->width, workImage->height))
    {
        // True with framebufferBegun false means that nothing had to be begun, not that a
        // framebuffer exists; stampDab therefore tests the size first.
        framebufferBegun = false;
        return true;
    }
    SxRect ignored;
    framebufferBegun = renderer->renderSprites(workImage, {}, 1, workImage, ignored, true, false, false, SxPoint());
    return framebufferBegun;
}

void BrushMaskGenerator::addDab(const SxPoint& point, float, SxImageAlphaByte& mask, float size, float opacity,
                                bool erase, SxRect& dirtyRectOut)
{
    dirtyRectOut = SxRect::emptyStart;
    if (!hasDrawableSheet() || !mask.isValid() || !point.isFinite() || !std::isfinite(size) || size < 0.0f
        || !std::isfinite(opacity) || opacity < 0.0f)
        return;

    const GpuRenderScope scope;
    if (!scope.isActive())
        return;

    prepareWorkImage(mask.width, mask.height);
    // A faint dab is neither recorded nor drawn: the mask stays as it is.
    if (opacity > brushMaskFaintestOpacity)
    {
        // The cast cuts towards zero, 10.9 to 10. Record and stamp share the whole values, so a
        // rebuild places the dab alike.
        const int xi = (int) point.x;
        const int yi = (int) point.y;
        const float storedSize = brushMaskStoredSizeShare * size;
        const float angle = angleAt(xi, yi, mask.width, mask.height);
        // Recorded before drawing, so a dab whose draw fails can still appear at the next
        // renderMask. The erase flag belongs to the stroke: the last recorded dab decides it for
        // all the points.
        currentStroke.points.push_back({ (float) xi, (float) yi, storedSize, angle, opacity });
        currentStroke.erase = erase;

        if (auto sprite = makeDabSprite((float) xi, (float) yi, storedSize, angle, opacity))
            stampDab(*sprite, mask, erase, dirtyRectOut);
    }
}

void BrushMaskGenerator::stampDab(Sprite& sprite, SxImageAlphaByte& mask, bool erase, SxRect& dirtyRectOut)
{
    const SpritePointers sprites { &sprite };
    SxRect drawn = SxRect::emptyStart;
    bool drew = false;
    if (fitsOneDraw(workImage->width, workImage->height))
    {
        // Only a framebuffer begun for this working image takes the dab.
        if (framebufferBegun || beginFramebuffer())
            drew = renderer->renderSprites(workImage, sprites, 1, nullptr, drawn, false, false, erase, SxPoint());
    }
    else
    {
        // Above the limit no framebuffer is kept: the dab is drawn in one
        // complete tiled draw of the working image.
        drew = renderer->render(workImage, sprites, 1, nullptr, true, true, erase);
        drawn = sxSpriteRendererParts::spriteBounds(sprites, workImage->width, workImage->height);
    }
    if (!drew)
        return;

    drawn.intersect(SxRect::forImage(mask.width, mask.height));
    dirtyRectOut = drawn;
    brushMaskCopyAlpha(*workImage, mask, drawn);
}

void BrushMaskGenerator::renderMask(SxImageAlphaByte& mask, bool startOpaque)
{
    if (!hasDrawableSheet() || !mask.isValid())
        return;

    const GpuRenderScope scope;
    if (!scope.isActive())
        return;

    prepareWorkImage(mask.width, mask.height);
    // The fill must precede beginFramebuffer, which starts from these pixels. If beginning fails,
    // the caller's mask is left untouched.
    workImage->fill(startOpaque ? brushMaskOpaqueWhite : 0u);
    // Beginning again gives the previous framebuffer up.
    if (!beginFramebuffer())
        return;

    // After the loop the sequence stands where the last stroke left it, so new dabs continue it
    // and a later rebuild can repeat them.
    random.setSeed(0);
    for (const auto& stroke : strokes)
    {
        // dabs owns the sprites and the pointer list only refers to them, so both must live until
        // render returns. Strokes are drawn separately because erase applies to a whole draw.
        std::vector<std::unique_ptr<Sprite>> dabs;
        SpritePointers sprites;
        for (const auto& p : stroke.points)
            if (auto sprite = makeDabSprite(p.x, (float) (int) p.y, p.size, p.angle, p.opacity))
            {
                sprites.push_back(sprite.get());
                dabs.push_back(std::move(sprite));
            }
        if (!sprites.empty())
            renderer->render(workImage, sprites, 1, nullptr, false, false, stroke.erase);
    }

    brushMaskCopyAlpha(*workImage, mask, SxRect::forImage(mask.width, mask.height));
}
