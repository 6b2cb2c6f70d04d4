/*
 * Draws strokes onto an image on the GPU by smoothing it along an orientation field,
 * motion-blurring the result at one or more angles, sharpening it and keeping the lighten merge of
 * all angles. Both public functions go through runStrokePasses, which checks the arguments, plans
 * the tiles, builds a StrokeChain and hands it with a StrokeTiles to the tiled runner. For each
 * tile StrokeTiles widens the read rectangle, gives the smoothing node the matching part of the
 * field, runs the chain once per angle and pastes the merged pixels. The smoothing node's
 * guideImage is a borrowed pointer shared by the two classes, so it has to be set before a tile is
 * drawn and cleared before its image goes.
 */
#include "gpu/ops/StrokePassOps.h"

#include "core/SxImageRgbaBytes.h"
#include "gpu/GLErrorCheck.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageRawDataInput.h"
#include "gpu/filters/GPUImageAnisotropicSmooth.h"
#include "gpu/filters/GPUImageColorConversion.h"
#include "gpu/filters/GPUImageLightenMerge.h"
#include "gpu/filters/GPUImageMotionBlur.h"
#include "gpu/filters/GPUImageUnsharpMaskChannelFilter.h"
#include "gpu/filters/GPUImageUnsharpMaskFilter.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/ops/TileRunner.h"
#include "gpu/ops/TiledFilterChain.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
    // The end (first or one past the last pixel) within the allowance from
    // `at`, towards `direction`, that falls closest to a whole field pixel.
    int alignedEnd(int at, int direction, int length, double ratio)
    {
        // With ratio 0.25 and at = 1001 going down, 1001 maps to 250.25 (error 0.25) and 1000 to
        // 250 (error 0), so 1000 wins if the allowance reaches it. Step 0 has an error of at most
        // 0.5 and so beats the starting 1.0, which means an end inside the image has a valid
        // result even with no better candidate.
        int best = at;
        double bestError = 1.0;
        for (int step = 0; step <= strokeFieldAlignmentAllowance; ++step)
        {
            const int candidate = at + direction * step;
            // The end may equal length, because it can be one past the last pixel.
            if (candidate < 0 || candidate > length)
                break;
            const double field = candidate * ratio;
            const double error = std::fabs(field - std::round(field));
            // An image border ends the search at once, even if an earlier candidate had a smaller
            // error, since nothing beyond it can be read and alignAxis maps it exactly to the
            // field's border.
            if (candidate == 0 || candidate == length)
                return candidate;
            // The small tolerance keeps rounding noise from moving the end further out: of equally
            // good candidates the nearest to the start stays.
            if (error < bestError - 1.0e-9)
            {
                best = candidate;
                bestError = error;
            }
        }
        return best;
    }

    // One axis: grows [first, last] to aligned ends and gives the field range.
    void alignAxis(float& first, float& last, int length, int fieldLength, float& fieldFirst, float& fieldLast)
    {
        // Field pixels per image pixel on this axis; the two axes may have different ratios.
        const double ratio = (double) fieldLength / (double) length;
        const int begin = alignedEnd((int) first, -1, length, ratio);
        // The rectangle's last pixel is inclusive, while the search works on half-open ends, hence
        // the + 1 here and the - 1 when it is stored back. With length 4000, field 1000 and pixels
        // 1001 to 1998, the ends become 1000 and 2000, so the image range is 1000 to 1999 and the
        // field range 250 to 499.
        const int end = alignedEnd((int) last + 1, 1, length, ratio);
        first = (float) begin;
        last = (float) (end - 1);

        // Borders are taken as they are instead of through the ratio, so the outer tiles reach the
        // field's first and last pixel whatever the rounding gives.
        int fieldBegin = begin == 0 ? 0 : (int) std::round(begin * ratio);
        int fieldEnd = end == length ? fieldLength : (int) std::round(end * ratio);
        // Keeps at least one field pixel when the field is much coarser than the image: with ratio
        // 0.0025, ends 100 and 110 both round to 0, and the end is raised to 1.
        fieldBegin = std::min(std::max(fieldBegin, 0), fieldLength - 1);
        fieldEnd = std::min(std::max(fieldEnd, fieldBegin + 1), fieldLength);
        fieldFirst = (float) fieldBegin;
        fieldLast = (float) (fieldEnd - 1);
    }

    // Two texture framebuffers of one tile's size: the merged passes so far
    // and the next merge. Deleted with the tile.
    class MergeTargets
    {
    public:
        // Zero means not created, so this also cleans up after a create that stopped halfway. The
        // GL context has to be current here.
        ~MergeTargets()
        {
            for (int i = 0; i < 2; ++i)
            {
                if (framebuffers[i] != 0)
                    glDeleteFramebuffers(1, &framebuffers[i]);
                if (textures[i] != 0)
                    glDeleteTextures(1, &textures[i]);
            }
        }

        bool create(int width, int height)
        {
            // The second pair is not attempted when the first fails; whatever exists by then is
            // left to the destructor.
            return createTextureFramebuffer(width, height, framebuffers[0], textures[0])
                   && createTextureFramebuffer(width, height, framebuffers[1], textures[1]);
        }

        // Entry i of both arrays belongs together: drawing into framebuffers[i] fills textures[i].
        GLuint framebuffers[2] = { 0, 0 };
        GLuint textures[2] = { 0, 0 };
    };

    // Hands the smoothing filter the part of the field under each tile, and
    // draws every pass of a tile from one upload and one smoothing: each
    // pass's chain output is merged on the GPU into the passes before it, and
    // only the merge is read back.
    class StrokeTiles : public SxTileInputs
    {
    public:
        // Keeps references and the bare angle pointer without copying, so the field, the chain's
        // nodes and the angle array must outlive this object. Of the image only the size is kept.
        StrokeTiles(const SxImageRgbaBytes& f, const SxImageRgbaBytes& image, GPUImageAnisotropicSmooth& s,
                    GPUImageMotionBlur& m, GPUImageFilter& chainEnd, GPUImageLightenMerge& l, const float* a, int count)
            : field(f), imageWidth(image.width), imageHeight(image.height), smooth(s), motion(m), lastFilter(chainEnd),
              lighten(l), angles(a), angleCount(count)
        {
        }

        // The field is stretched over the whole image in one tile; each tile
        // gets the part of the field that maps onto its read rectangle.
        void adjustReadRect(SxTileStep& step) override
        {
            if (! step.severalTiles)
                return;
            // Widens the read rectangle in place and leaves the matching field range in fieldRect
            // for prepareTile, so this has to run before prepareTile for the same tile. Each side
            // grows by no more than strokeFieldAlignmentAllowance pixels.
            alignAxis(step.readRect.left, step.readRect.right, imageWidth, field.width, fieldRect.left, fieldRect.right);
            alignAxis(step.readRect.top, step.readRect.bottom, imageHeight, field.height, fieldRect.top,
                      fieldRect.bottom);
        }

        bool prepareTile(const SxTileStep& step) override
        {
            if (! step.severalTiles)
            {
                // A single tile uses the caller's field directly, which saves a copy; fieldRect is
                // not set in this case.
                smooth.guideImage = const_cast<SxImageRgbaBytes*>(&field);
                return true;
            }
            const SxRect rect = fieldRect;
            // Both corners of fieldRect are inclusive: 250 to 499 is 250 pixels.
            const int w = (int) rect.right - (int) rect.left + 1, h = (int) rect.bottom - (int) rect.top + 1;
            tile.reset(new SxImageRgbaBytes(w, h));
            if (! tile->isValid())
            {
                logGpuFailure("stroke pass: no memory for a field tile of " + juce::String(w) + " x " + juce::String(h));
                return false;
            }
            // The cut-out starts at the tile image's origin, so its corners line up with those of
            // the widened read rectangle.
            tile->blitRect(field, rect, SxPoint(0.0f, 0.0f));
            smooth.guideImage = tile.get();
            return true;
        }

        void finishTile() override
        {
            // The pointer is cleared before the image it may point to is freed, so the filter is
            // not left with a dangling guide.
            smooth.guideImage = nullptr;
            tile.reset();
        }

        bool drawTile(const SxPackedTile& packed, GPUImageInput* first, GPUImageOutput* /*last*/,
                      SxImageRgbaBytes& target, const SxTileStep& step) override
        {
            // Draws, merges and pastes one tile. Any failing step turns ok false, which skips the
            // remaining GPU work and the paste but still reaches the clean-up at the end.
            const SxPoint size((float) packed.width, (float) packed.height);
            GPUImageRawDataInput input;
            bool ok = input.replaceData(packed.bytes, size);
            if (ok)
                input.addTarget(first);

            MergeTargets merged;
            ok = ok && merged.create(packed.width, packed.height);

            // The smoothing is the same for every angle: it is drawn (and
            // its field part uploaded) once per tile, and every later pass
            // starts again from its output.
            int current = 0;
            // The two targets swap roles because GL leaves sampling a texture while drawing into
            // it undefined; current is the one holding the merge so far. With three angles, pass 0
            // is copied into 0, pass 1 merges 0 into 1, pass 2 merges 1 into 0, and target 0 is
            // read back.
            for (int pass = 0; ok && pass < angleCount; ++pass)
            {
                // The angle must be set before the frame is sent, as the motion blur draws during
                // that call. Pass 0 pushes the upload through the smoothing; later passes only
                // have the smoothing notify its targets, so drawing resumes at the motion blur.
                ok = motion.setAngle(angles[pass]) && (pass == 0 ? input.pushFrame() : smooth.notifyTargetsOfFrame());
                if (ok && pass == 0)
                    ok = copyChainOutput(merged.textures[0], packed.width, packed.height);
                else if (ok)
                {
                    ok = lighten.mergeInto(merged.framebuffers[1 - current], size, merged.textures[current],
                                           lastFilter.outputTexture);
                    current = 1 - current;
                }
            }

            // With a single angle no merge takes place and this reads the plain copy of the
            // chain's output.
            ok = ok && readBack(merged.framebuffers[current], packed.width, packed.height);
            // Only the part inside the insets reaches the target; the margin around it was read
            // for the filters' sake. The row stride is exactly width x 4 bytes.
            if (ok)
                pasteTileInnerPart(target, readBuffer.get(), packed.width * 4, step.readRect, step.insets);
            readBuffer.free();
            input.cleanup();
            return ok;
        }

    private:
        // The first pass is the start of the merge.
        bool copyChainOutput(GLuint texture, int width, int height)
        {
            // Errors left by earlier calls are dropped first, so that the check below reports on
            // this copy alone.
            clearGLErrors();
            if (! lastFilter.bindOutputFramebuffer())
                return false;
            // The copy reads from the framebuffer bound just above and writes to the texture bound
            // on the active unit, so both bindings must be in place before it.
            glActiveTexture(GL_TEXTURE4);
            glBindTexture(GL_TEXTURE_2D, texture);
            glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
            glBindTexture(GL_TEXTURE_2D, 0);
            return checkGLErrors("copy of a stroke pass");
        }

        bool readBack(GLuint framebuffer, int width, int height)
        {
            // Widened before multiplying so that a large tile cannot overflow int; 2000 x 2000
            // pixels need 16,000,000 bytes.
            const size_t byteCount = (size_t) width * (size_t) height * 4;
            readBuffer.allocate(byteCount, false);
            if (readBuffer == nullptr)
            {
                logGpuFailure("stroke pass: no memory for a read-back of " + juce::String((juce::int64) byteCount)
                              + " bytes");
                return false;
            }
            clearGLErrors();
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            // RGBA rows are multiples of 4 bytes, so this alignment adds no padding and the rows
            // stay packed as the paste expects. It is set explicitly because it is global GL
            // state.
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, readBuffer.get());
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return checkGLErrors("read-back of the merged stroke passes");
        }

        const SxImageRgbaBytes& field;
        const int imageWidth;
        const int imageHeight;
        GPUImageAnisotropicSmooth& smooth;
        GPUImageMotionBlur& motion;
        GPUImageFilter& lastFilter;
        GPUImageLightenMerge& lighten;
        const float* const angles;
        const int angleCount;
        // Field range of the current tile, inclusive and in whole field pixels; handed from
        // adjustReadRect to prepareTile.
        SxRect fieldRect;
        // The cut-out of the field for the current tile, empty when the whole field is used; the
        // smoothing node only borrows it.
        SxOwned<SxImageRgbaBytes> tile;
        juce::HeapBlock<uint8_t> readBuffer;
    };
}

namespace
{
    // The nodes of one stroke pass, linked smoothing, motion blur, colour
    // unsharp mask, Lab, lightness unsharp mask, RGB, and the lighten merge
    // of the passes. A lightness amount of 0 changes nothing, so that mask is
    // left out and Lab feeds RGB directly (the same bytes).
    class StrokeChain
    {
    public:
        bool build(const SxImageRgbaBytes& orientationField, float firstAngle, const SxStrokePassSettings& settings)
        {
            // Cache flags and names are set before the nodes are initialised, as the programs are
            // fetched or built then.
            smooth->useProgramCache = true;
            smooth->checkCachedSource = true;
            motion->useProgramCache = true;
            motion->checkCachedSource = true;
            lighten->useProgramCache = true;
            // Named groups keep their generated blur programs in the cache by name.
            sharpen->name = "unSharpMaskFilter1";
            if (settings.lightnessAmount != 0.0f)
            {
                lightness.reset(new GPUImageUnsharpMaskChannelFilter());
                lightness->name = "unSharpMaskFilter2";
            }

            // Every node is initialised before any is linked. A false return may leave the chain
            // half set up, and the caller then discards it without drawing.
            auto* field = const_cast<SxImageRgbaBytes*>(&orientationField);
            if (! smooth->initWithOrientation(field, settings.smoothLength, settings.docScale)
                || ! motion->initWithLength(settings.motionLength, GpuMotionBlurWeights::even) || ! motion->setAngle(firstAngle)
                || ! sharpen->setParameters(settings.sharpenRadius, settings.sharpenAmount)
                || ! toLab->initialize() || ! toRgb->initialize() || ! lighten->initialize())
                return false;
            if (lightness != nullptr
                && ! lightness->setParameters(settings.lightnessRadius, settings.lightnessAmount, 0.0f, 0.0f))
                return false;

            motion->setIterations(1);
            smooth->addTarget(motion.get());
            motion->addTarget(sharpen.get());
            sharpen->addTarget(toLab.get());
            if (lightness != nullptr)
            {
                toLab->addTarget(lightness.get());
                lightness->addTarget(toRgb.get());
            }
            else
                toLab->addTarget(toRgb.get());
            // The merge node is not linked as a target: StrokeTiles calls it directly between
            // passes, outside the chain's frame flow.
            lighten->setStrength(1.0f);
            return true;
        }

        // Runs before the nodes are destroyed, so the smoothing node goes without a pointer to a
        // field image it does not own.
        ~StrokeChain() { smooth->guideImage = nullptr; }

        OwnedGpuNode<GPUImageAnisotropicSmooth> smooth { new GPUImageAnisotropicSmooth() };
        OwnedGpuNode<GPUImageMotionBlur> motion { new GPUImageMotionBlur() };
        OwnedGpuNode<GPUImageUnsharpMaskFilter> sharpen { new GPUImageUnsharpMaskFilter() };
        OwnedGpuNode<GPUImageRGBToLabColorConversion> toLab { new GPUImageRGBToLabColorConversion() };
        // Stays null when the lightness amount is 0; build tests this pointer to choose the links.
        OwnedGpuNode<GPUImageUnsharpMaskChannelFilter> lightness;
        OwnedGpuNode<GPUImageLabToRGBColorConversion> toRgb { new GPUImageLabToRGBColorConversion() };
        OwnedGpuNode<GPUImageLightenMerge> lighten { new GPUImageLightenMerge() };
    };

    // renderStrokePassesGpu with the tiled runner's rule for a failed run.
    bool runStrokePasses(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                         const SxImageRgbaBytes& orientationField, const float* motionAngles, int angleCount,
                         const SxStrokePassSettings& settings, SxTiledDestination writeRule)
    {
        // The refusal text is worked out as an argument, before the operation starts; the lambda
        // holds all the work that needs the GPU.
        return runGpuImageOperation(
            source, strokePassesRefusal(destination, source, orientationField, motionAngles, angleCount, settings),
            [&]
            {
                SxStrokePassPlan plan;
                if (! planStrokePass(source.width, orientationField.width, queryMaxTextureSize(), settings, plan))
                {
                    logGpuFailure("stroke pass: no tile fits the GL texture limit");
                    return false;
                }
                // Adjusts the plan that already fits the texture limit, so it must come after
                // planning and before plan.side is used.
                limitStrokeTilesForMemory(source.width, source.height, plan);

                StrokeChain chain;
                if (! chain.build(orientationField, motionAngles[0], settings))
                    return false;
                // Declared after the chain because it refers to its nodes; it is therefore
                // destroyed first.
                StrokeTiles tiles(orientationField, source, *chain.smooth, *chain.motion, *chain.toRgb, *chain.lighten,
                                  motionAngles, angleCount);
                // The runner gets the chain's two ends, smoothing and RGB; drawTile feeds the
                // first and reads the last.
                return runTiledChain(destination, source, chain.smooth.get(), chain.toRgb.get(), plan.side,
                                     plan.imageMargin, &tiles, writeRule);
            });
    }
}

bool renderStrokePassGpu(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                         const SxImageRgbaBytes& orientationField, float motionAngle,
                         const SxStrokePassSettings& settings)
{
    // The by-value angle serves as an array of one and lives until the call returns.
    return runStrokePasses(destination, source, orientationField, &motionAngle, 1, settings,
                           SxTiledDestination::keptOnFailure);
}

bool renderStrokePassesGpu(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                           const SxImageRgbaBytes& orientationField, const float* motionAngles, int angleCount,
                           const SxStrokePassSettings& settings)
{
    // The write rule differs from the single-pass form's, so exchanging the two functions also
    // changes how the destination is treated when a run fails.
    return runStrokePasses(destination, source, orientationField, motionAngles, angleCount, settings,
                           SxTiledDestination::droppedOnFailure);
}

