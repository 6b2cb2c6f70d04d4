// The effect's look, held by reference images: real renders on the road the
// entry names (SX_EFFECT_REFERENCE_ROADS) compared with PNG files under
// tests/data/effect/ within a perceptual tolerance (ReferenceImage.h).
//
// Preview-size renders run in the normal test run; the full-size (final
// render) references run when SX_REFERENCE_FULL=1, which a ctest entry of
// their own sets. SX_REFERENCE_REGENERATE=1 writes the references instead of
// comparing (scripts/regenerate-effect-references; see tests/README.md).

#include "ReferenceImage.h"
#include "TessarynEffectTestSupport.h"

#include "layers/effect/PresetResourceV2.h"
#include "layers/effect/TessarynProcessingValues.h"

#include "core/SxEmbeddedResources.h"
#include "core/SxPropertySet.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>

namespace
{
    // A photograph shipped by Debian's python3-skimage (scikit-image sample
    // data): "coffee", 600 x 400, CC0 by its photographer, Rachel Michetti.
    const char* const photoPath = "/usr/lib/python3/dist-packages/skimage/data/coffee.png";

    // The scales are those of a document whose preview is 768 pixels wide,
    // with the inputs cut down so that the tests stay fast: below a scale of
    // about 0.3 the start values' strokes are shorter than 4 pixels, too short
    // to have a direction, and the twelve passes would all look alike.
    enum class RenderSize
    {
        preview,    // 300 x 200 at scale 0.75, a preview render
        fullSize,   // 600 x 400 at scale 1.5, a final render
    };

    float scaleOf(RenderSize size)
    {
        return size == RenderSize::preview ? 0.75f : 1.5f;
    }

    bool environmentSet(const char* name)
    {
        const char* value = std::getenv(name);
        return value != nullptr && std::string(value) == "1";
    }

    std::string referenceFolder(RenderSize size)
    {
        return std::string(SX_TEST_DATA_DIR) + "/effect/" + (size == RenderSize::preview ? "preview" : "full");
    }

    std::string failureFolder()
    {
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile("effect-reference-failures");
        folder.createDirectory();
        return folder.getFullPathName().toStdString();
    }

    uint32_t packedArgb(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
    {
        return (uint32_t) a | (uint32_t) r << 8 | (uint32_t) g << 16 | (uint32_t) b << 24;
    }

    // Inputs ------------------------------------------------------------------

    // The shared test scene with a face-sized detail: an oval head with eyes,
    // brows and a mouth, small enough to show how the strokes treat features.
    TestRaster photoLikeScene(int width, int height)
    {
        auto image = makeScene(width, height, 7);
        const float cx = width * 0.27f, cy = height * 0.7f, rx = width * 0.07f, ry = height * 0.14f;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const float u = (x - cx) / rx, v = (y - cy) / ry;
                if (u * u + v * v > 1.0f)
                    continue;
                uint8_t r = 224, g = 178, b = 150;
                const float shade = 1.0f - 0.25f * std::max(0.0f, u);
                const auto eye = [&](float ex) { return (u - ex) * (u - ex) * 9 + (v + 0.25f) * (v + 0.25f) * 36 < 1; };
                if (eye(-0.4f) || eye(0.4f))
                    r = g = b = 40;
                else if (std::abs(v + 0.48f) < 0.04f && std::abs(std::abs(u) - 0.4f) < 0.2f)
                    r = 90, g = 60, b = 45;
                else if (std::abs(v - 0.45f) < 0.05f && std::abs(u) < 0.35f)
                    r = 170, g = 70, b = 70;
                image->setPixel(packedArgb(255, (uint8_t) (r * shade), (uint8_t) (g * shade), (uint8_t) (b * shade)), x, y);
            }
        return image;
    }

    TestRaster flatGrey(int width, int height)
    {
        TestRaster image(new SxImageRgbaBytes(width, height));
        image->fill(packedArgb(255, 128, 128, 128));
        return image;
    }

    // Black and white meeting along a slanted edge, with a white dot in the black.
    TestRaster blackAndWhite(int width, int height)
    {
        TestRaster image(new SxImageRgbaBytes(width, height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const bool dot = std::hypot(x - width * 0.25f, y - height * 0.5f) < height * 0.08f;
                const bool white = x > width * 0.45f + (y - height * 0.5f) * 0.4f || dot;
                const uint8_t v = white ? 255 : 0;
                image->setPixel(packedArgb(255, v, v, v), x, y);
            }
        return image;
    }

    // Opaque orange squares, half-transparent teal squares and a fully
    // transparent band.
    TestRaster checkerWithAlpha(int width, int height)
    {
        TestRaster image(new SxImageRgbaBytes(width, height));
        const int cell = std::max(4, width / 12);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                if (y >= height * 3 / 4 && y < height * 3 / 4 + cell / 2)
                    image->setPixel(packedArgb(0, 0, 0, 0), x, y);
                else if (((x / cell) + (y / cell)) % 2 == 0)
                    image->setPixel(packedArgb(255, 235, 140, 40), x, y);
                else
                    image->setPixel(packedArgb(96, 30, 160, 170), x, y);
            }
        return image;
    }

    // Each 2 x 2 block averaged, rounded.
    TestRaster halved(const SxImageRgbaBytes& source)
    {
        TestRaster image(new SxImageRgbaBytes(source.width / 2, source.height / 2));
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
            {
                uint8_t* out = image->getRow(y) + x * 4;
                for (int c = 0; c < 4; ++c)
                {
                    const int sum = source.getRow(2 * y)[8 * x + c] + source.getRow(2 * y)[8 * x + 4 + c]
                                    + source.getRow(2 * y + 1)[8 * x + c] + source.getRow(2 * y + 1)[8 * x + 4 + c];
                    out[c] = (uint8_t) ((sum + 2) / 4);
                }
            }
        return image;
    }

    TestRaster photograph(RenderSize size, std::string& error)
    {
        auto full = readPng(photoPath, error);
        if (full == nullptr)
        {
            error = "the sample photograph comes with the Debian package python3-skimage (scripts/install-deps): "
                    + error;
            return nullptr;
        }
        TestRaster image(full.release());
        return size == RenderSize::preview ? halved(*image) : std::move(image);
    }

    TestRaster makeInput(const std::string& name, RenderSize size, std::string& error)
    {
        const int width = size == RenderSize::preview ? 300 : 600;
        const int height = size == RenderSize::preview ? 200 : 400;
        if (name == "scene")
            return photoLikeScene(width, height);
        if (name == "grey")
            return flatGrey(width, height);
        if (name == "blackwhite")
            return blackAndWhite(width, height);
        if (name == "checker")
            return checkerWithAlpha(width, height);
        if (name == "photo")
            return photograph(size, error);
        error = "no input named " + name;
        return nullptr;
    }

    // Settings ----------------------------------------------------------------

    void loadBuiltInPreset(TessarynEffect& effect, const char* name)
    {
        const void* data = nullptr;
        int size = 0;
        SxPropertySet set;
        ASSERT_TRUE(getProductResource(juce::String(name) + ".pre", data, size)) << name;
        ASSERT_TRUE(PresetResourceV2::read(data, (size_t) size, set)) << name;
        effect.loadSettings(set, false);
    }

    struct LookSettings
    {
        const char* name;
        std::function<void(TessarynEffect&)> apply;   // on top of the start values
        bool atFullSize;                              // also in the full-size set
    };

    const std::vector<LookSettings>& lookSettings()
    {
        static const std::vector<LookSettings> all = {
            { "start", [](TessarynEffect&) {}, true },
            { "long-lines", [](TessarynEffect& e) { loadBuiltInPreset(e, "13 Long Lines"); }, true },    // length 1
            { "sharp-detail", [](TessarynEffect& e) { loadBuiltInPreset(e, "26 Sharp Detail"); }, false }, // 0.07
            { "dark-lines", [](TessarynEffect& e) { loadBuiltInPreset(e, "18 Dark Lines"); }, true },
            { "smoothing-0", [](TessarynEffect& e) { e.smoothing = 0.0f; }, false },
            { "smoothing-1", [](TessarynEffect& e) { e.smoothing = 1.0f; }, false },
            { "length-0", [](TessarynEffect& e) { e.strokeLength = 0.0f; }, false },
            { "length-1", [](TessarynEffect& e) { e.strokeLength = 1.0f; }, false },
        };
        return all;
    }

    // Runs the five GPU steps unchanged except that one stroke pass (from 1)
    // is left out: neither drawn nor merged.
    class PassSkippingOperations : public TessarynForwardingOperations
    {
    public:
        explicit PassSkippingOperations(int passToSkip) : skipped(passToSkip) {}

        bool renderStrokePass(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                              const SxImageRgbaBytes& orientationField, float angle,
                              const SxStrokePassSettings& settings) override
        {
            skipNextMerge = ++pass == skipped;
            if (skipNextMerge)
                return true;
            return TessarynForwardingOperations::renderStrokePass(destination, source, orientationField, angle,
                                                                  settings);
        }

        bool blendLighten(SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength) override
        {
            if (skipNextMerge)
            {
                skipNextMerge = false;
                return true;
            }
            return TessarynForwardingOperations::blendLighten(base, top, strength);
        }

    private:
        const int skipped;
        int pass = 0;
        bool skipNextMerge = false;
    };

    class TessarynReferenceTest : public TessarynRenderFixture
    {
    protected:
        // The effect's output for the input, with the start values changed by the settings.
        TestRaster render(const SxImageRgbaBytes& input, RenderSize size,
                          const std::function<void(TessarynEffect&)>& apply)
        {
            effect.setStartValues();
            apply(effect);
            effect.markDirty();

            LayerRenderContext context;
            context.imageBelow = const_cast<SxImageRgbaBytes*>(&input);
            context.scale = scaleOf(size);
            context.finalRender = size == RenderSize::fullSize;
            auto* out = effect.renderIfNeeded(context);
            if (out == nullptr)
                return nullptr;
            return copyOf(*out);
        }

        // Every settings case on one input, each compared with (or, when
        // regenerating, written as) its reference.
        void checkInput(const std::string& inputName, RenderSize size)
        {
            std::string error;
            const auto input = makeInput(inputName, size, error);
            ASSERT_NE(input, nullptr) << error;

            const bool regenerate = environmentSet("SX_REFERENCE_REGENERATE");
            const auto folder = referenceFolder(size);
            for (const auto& settings : lookSettings())
            {
                if (size == RenderSize::fullSize && ! settings.atFullSize)
                    continue;
                const auto name = inputName + "-" + settings.name;
                const auto output = render(*input, size, settings.apply);
                ASSERT_NE(output, nullptr) << name << ": the render failed";
                const auto referencePath = folder + "/" + name + ".png";

                if (regenerate)
                {
                    juce::File(folder).createDirectory();
                    ASSERT_TRUE(writePng(*output, referencePath, error)) << error;
                    std::cout << "wrote " << referencePath << "\n";
                    continue;
                }

                const auto result = compareWithReference(*output, referencePath, failureFolder() + "/" + name);
                EXPECT_TRUE(result.passed) << name << ": " << result.message;
                std::cout << name << ": " << result.message.substr(0, result.message.find('\n')) << "\n";
            }
        }
    };

    class TessarynReferenceFullSize : public TessarynReferenceTest
    {
    protected:
        void SetUp() override
        {
            if (! environmentSet("SX_REFERENCE_FULL"))
                GTEST_SKIP() << "full-size references run in their own ctest entry (SX_REFERENCE_FULL=1)";
            TessarynReferenceTest::SetUp();
        }
    };
}

// Preview size ----------------------------------------------------------------

TEST_F(TessarynReferenceTest, PhotoLikeScene) { checkInput("scene", RenderSize::preview); }
TEST_F(TessarynReferenceTest, FlatGrey) { checkInput("grey", RenderSize::preview); }
TEST_F(TessarynReferenceTest, BlackAndWhite) { checkInput("blackwhite", RenderSize::preview); }
TEST_F(TessarynReferenceTest, CheckerboardWithAlpha) { checkInput("checker", RenderSize::preview); }
TEST_F(TessarynReferenceTest, Photograph) { checkInput("photo", RenderSize::preview); }

// Full size (final render) ------------------------------------------------------

TEST_F(TessarynReferenceFullSize, PhotoLikeScene) { checkInput("scene", RenderSize::fullSize); }
TEST_F(TessarynReferenceFullSize, FlatGrey) { checkInput("grey", RenderSize::fullSize); }
TEST_F(TessarynReferenceFullSize, BlackAndWhite) { checkInput("blackwhite", RenderSize::fullSize); }
TEST_F(TessarynReferenceFullSize, CheckerboardWithAlpha) { checkInput("checker", RenderSize::fullSize); }
TEST_F(TessarynReferenceFullSize, Photograph) { checkInput("photo", RenderSize::fullSize); }

// The tolerance against small changes of look ------------------------------------

// Each change is small on purpose and must fail on both the scene and the
// photograph, with the render and the difference image written.
TEST_F(TessarynReferenceTest, SmallDeliberateChangesOfLookFail)
{
    if (environmentSet("SX_REFERENCE_REGENERATE"))
        GTEST_SKIP() << "regenerating";

    struct Change
    {
        const char* name;
        std::function<void(TessarynEffect&)> apply;
        int passToSkip;   // 0: none
    };
    const Change changes[] = {
        { "length-plus-2-percent", [](TessarynEffect& e) { e.strokeLength *= 1.02f; }, 0 },
        { "length-minus-2-percent", [](TessarynEffect& e) { e.strokeLength *= 0.98f; }, 0 },
        { "one-pass-skipped", [](TessarynEffect&) {}, 6 },
    };

    const auto folder = juce::File::createTempFile("effect-reference-changes");
    ASSERT_TRUE(folder.createDirectory());
    for (const char* inputName : { "scene", "photo" })
    {
        std::string error;
        const auto input = makeInput(inputName, RenderSize::preview, error);
        ASSERT_NE(input, nullptr) << error;
        const auto referencePath = referenceFolder(RenderSize::preview) + "/" + inputName + "-start.png";

        for (const auto& change : changes)
        {
            PassSkippingOperations skipping(change.passToSkip);
            effect.renderOperations = &skipping;
            const auto output = render(*input, RenderSize::preview, change.apply);
            effect.renderOperations = &TessarynRenderOperations::real();
            ASSERT_NE(output, nullptr);

            const auto stem = folder.getChildFile(juce::String(inputName) + "-" + change.name).getFullPathName();
            const auto result = compareWithReference(*output, referencePath, stem.toStdString());
            std::cout << inputName << " " << change.name << ": " << result.message.substr(0, result.message.find('\n'))
                      << "\n";
            EXPECT_FALSE(result.passed) << inputName << " " << change.name << " went unnoticed: " << result.message;
            EXPECT_TRUE(juce::File(result.renderPath).existsAsFile()) << result.renderPath;
            EXPECT_TRUE(juce::File(result.differencePath).existsAsFile()) << result.differencePath;
        }
    }
    folder.deleteRecursively();
}

// A reference that is missing or is not a PNG fails and says so.
TEST(TessarynReferenceFiles, AMissingOrUnreadableReferenceFails)
{
    const auto folder = juce::File::createTempFile("effect-reference-files");
    ASSERT_TRUE(folder.createDirectory());
    TestRaster render(new SxImageRgbaBytes(8, 8));
    render->fill(packedArgb(255, 10, 20, 30));

    const auto missing = folder.getChildFile("missing.png").getFullPathName().toStdString();
    const auto stem = folder.getChildFile("out").getFullPathName().toStdString();
    const auto whenMissing = compareWithReference(*render, missing, stem);
    EXPECT_FALSE(whenMissing.passed);
    EXPECT_NE(whenMissing.message.find("missing"), std::string::npos) << whenMissing.message;
    EXPECT_NE(whenMissing.message.find(missing), std::string::npos) << whenMissing.message;
    EXPECT_TRUE(juce::File(whenMissing.renderPath).existsAsFile());

    const auto garbage = folder.getChildFile("garbage.png");
    ASSERT_TRUE(garbage.replaceWithText("not a png"));
    const auto whenUnreadable = compareWithReference(*render, garbage.getFullPathName().toStdString(), stem);
    EXPECT_FALSE(whenUnreadable.passed);
    EXPECT_NE(whenUnreadable.message.find("cannot be read"), std::string::npos) << whenUnreadable.message;

    // A truncated PNG is unreadable too.
    const auto good = folder.getChildFile("good.png").getFullPathName().toStdString();
    std::string error;
    ASSERT_TRUE(writePng(*render, good, error)) << error;
    juce::MemoryBlock bytes;
    ASSERT_TRUE(juce::File(good).loadFileAsData(bytes));
    const auto truncated = folder.getChildFile("truncated.png");
    ASSERT_TRUE(truncated.replaceWithData(bytes.getData(), bytes.getSize() / 2));
    EXPECT_FALSE(compareWithReference(*render, truncated.getFullPathName().toStdString(), stem).passed);

    // The written file reads back byte for byte and passes.
    const auto same = compareWithReference(*render, good, stem);
    EXPECT_TRUE(same.passed) << same.message;
    EXPECT_EQ(same.meanDeltaE, 0.0);
    folder.deleteRecursively();
}

// The measure itself: Delta E of known colours, alpha exact, the percentile.
TEST(TessarynReferenceFiles, TheMeasureCountsColourAndAlphaAsStated)
{
    const uint8_t black[4] = { 255, 0, 0, 0 }, white[4] = { 255, 255, 255, 255 };
    EXPECT_NEAR(deltaE76(black, white), 100.0, 1e-3);
    const uint8_t red[4] = { 255, 255, 0, 0 };
    EXPECT_NEAR(deltaE76(black, red), std::sqrt(53.2408 * 53.2408 + 80.0925 * 80.0925 + 67.2032 * 67.2032), 0.01);

    TestRaster a(new SxImageRgbaBytes(100, 10)), b(new SxImageRgbaBytes(100, 10));
    a->fill(packedArgb(255, 100, 100, 100));
    b->fill(packedArgb(255, 100, 100, 100));
    // Four pixels of 1000 differ strongly: below the 99.5th percentile.
    for (int x = 0; x < 4; ++x)
        b->setPixel(packedArgb(255, 130, 130, 130), x, 0);
    auto result = measureAgainst(*a, *b, {});
    EXPECT_TRUE(result.passed) << result.message;
    EXPECT_EQ(result.percentileDeltaE, 0.0);
    EXPECT_GT(result.maximumDeltaE, 10.0);

    // Six are above it.
    for (int x = 0; x < 6; ++x)
        b->setPixel(packedArgb(255, 130, 130, 130), x, 0);
    result = measureAgainst(*a, *b, {});
    EXPECT_FALSE(result.passed);

    // One pixel of another alpha fails alone.
    b->fill(packedArgb(255, 100, 100, 100));
    b->setPixel(packedArgb(254, 100, 100, 100), 50, 5);
    result = measureAgainst(*a, *b, {});
    EXPECT_FALSE(result.passed);
    EXPECT_EQ(result.alphaMismatches, 1);

    TestRaster smaller(new SxImageRgbaBytes(99, 10));
    EXPECT_FALSE(measureAgainst(*a, *smaller, {}).passed);
}

