/*
 * Checks how a category button builds its picture from a resource archive, and that the list's
 * base classes delete their children. The frame's product name decides which archive file is used;
 * writeArchive fills it and reloads the index, and setItem then looks up the group's first image
 * and stacks the inner button, shadow and border. An archive must therefore be written before an
 * item is set. The index and the image cache outlive a single test, so image names differ from
 * test to test and TearDown removes the file and reloads the index.
 */
#include "app/GenericAppComponent.h"
#include "core/DeferredCall.h"
#include "core/SxKeyImageCache.h"
#include "core/SxResourceArchive.h"
#include "resources/archive/SxArchiveWriter.h"
#include "ui/kit/CategoryImageList.h"
#include "ui/kit/SxImageButton.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// A frame under a product name of the test's own, so that the archive it
// reads ("<name>.bin" beside the test program) is one the test writes.
class CategoryArchiveFrame : public GenericAppComponent
{
public:
    // The process id keeps test programs running side by side from writing the same file. The name
    // is set in the constructor because SetUp already asks for the archive's path.
    CategoryArchiveFrame() { profile.productName = "SxCategoryListTest-" + juce::String((int) getpid()); }
};

std::vector<uint8_t> pngOf(juce::Colour colour, int width, int height)
{
    juce::Image image(juce::Image::ARGB, width, height, false);
    image.clear(image.getBounds(), colour);
    juce::MemoryOutputStream output;
    juce::PNGImageFormat().writeImageToStream(image, output);
    auto* data = static_cast<const uint8_t*>(output.getData());
    // The bytes are copied into the vector, as the stream's buffer dies when the function returns.
    return { data, data + output.getDataSize() };
}

class CategoryImageListButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        archiveFile = getResourceArchiveFile();
        ASSERT_NE(archiveFile, juce::File());
        // Image cache keys are process-wide: every test gets names of its own.
        static int run = 0;
        // The id and the counter give names such as categoryFirst1234_1 and then
        // categoryFirst1234_2, so an image cached by one test is not found by the next.
        firstName = "categoryFirst" + juce::String((int) getpid()) + "_" + juce::String(++run);
    }

    void TearDown() override
    {
        // The file goes before the index is reloaded; the other way round, the index would take
        // the group in again.
        archiveFile.deleteFile();
        loadResourceArchiveIndex();
    }

    // The group "testCategory": a red first image kept in a folder, then a
    // blue one. With garbage set, the first item's bytes decode to nothing.
    void writeArchive(bool garbage = false)
    {
        SxArchiveGroupSource group;
        group.name = "testCategory";
        // The item is stored with folder and extension but looked up by its bare name. The 64
        // equal bytes lack the PNG signature, so they decode to no image.
        group.items.push_back({ "pictures\\" + firstName.toStdString() + ".png",
                                garbage ? std::vector<uint8_t>(64, 7) : pngOf(juce::Colours::red, 8, 6) });
        group.items.push_back({ "second.png", pngOf(juce::Colours::blue, 5, 5) });
        ASSERT_TRUE(SxArchiveWriter::writeFile(archiveFile.getFullPathName().toStdString(),
                                               SxArchiveWriter::build({ group })));
        loadResourceArchiveIndex();
    }

    CategoryArchiveFrame frame;
    juce::File archiveFile;
    juce::String firstName;
};

// The image starts out transparent, so the alpha read from it comes from the component's own
// painting.
juce::Image paintInto(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g(image);
    component.paintEntireComponent(g, true);
    return image;
}
} // namespace

TEST_F(CategoryImageListButtonTest, ItemsOfFewerThanTwoStringsBuildNothing)
{
    writeArchive();
    CategoryImageListButton button;
    button.setSize(60, 50);
    // The number of strings decides: a lone string does nothing even when it names a group that
    // exists. The three entry points are called one by one, as each must refuse by itself.
    for (const auto& item : { juce::StringArray(), juce::StringArray("testCategory") })
    {
        button.setItem(item);
        button.buildItem(item);
        button.loadItemImage(item);
        EXPECT_EQ(button.getNumChildComponents(), 0);
        EXPECT_EQ(button.getInnerButton(), nullptr);
    }
}

TEST_F(CategoryImageListButtonTest, ShowsTheGroupsFirstImageUnderTheShadowAndTheBorder)
{
    writeArchive();
    CategoryImageListButton button;
    // The size is set before the item, because the parts are laid out from it: 60 x 50 with a
    // margin of 2 leaves 56 x 46.
    button.setSize(60, 50);
    button.setItem({ "Category", "testCategory" });

    // The child order is the drawing order, so the inner button lies at the back and the border on
    // top.
    ASSERT_EQ(button.getNumChildComponents(), 3);
    auto* inner = dynamic_cast<SxImageButton*>(button.getChildComponent(0));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner, button.getInnerButton());
    EXPECT_EQ(inner->getName(), "ImageButtonClosed");
    EXPECT_EQ(inner->getBounds(), juce::Rectangle<int>(2, 2, 56, 46));

    // The red first image, not the blue second one, stretched over the whole
    // inner button at 0.9 opacity.
    const auto shown = inner->getNormalImage();
    ASSERT_TRUE(shown.isValid());
    EXPECT_EQ(shown.getBounds(), juce::Rectangle<int>(0, 0, 8, 6));
    EXPECT_EQ(inner->getDownImage(), shown);
    const auto painted = paintInto(*inner);
    // The two outer points are the first and last pixels of the 56 x 46 button. They would be
    // empty if the 8 x 6 image were drawn at its own size. An opacity of 0.9 gives an alpha of
    // about 0.9 * 255 = 229.5.
    for (auto point : { juce::Point<int>(0, 0), juce::Point<int>(28, 23), juce::Point<int>(55, 45) })
    {
        const auto pixel = painted.getPixelAt(point.x, point.y);
        EXPECT_NEAR(pixel.getAlpha(), 230, 2) << point.toString();
        EXPECT_GT(pixel.getRed(), 200) << point.toString();
        EXPECT_EQ(pixel.getBlue(), 0) << point.toString();
    }

    auto* shadow = dynamic_cast<juce::ImageComponent*>(button.getChildComponent(1));
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->getName(), "");
    EXPECT_EQ(shadow->getBounds(), juce::Rectangle<int>(2, 2, 56, 46));
    EXPECT_EQ(shadow->getImage().getBounds(), juce::Rectangle<int>(0, 0, 110, 110));
    EXPECT_EQ(shadow->getImagePlacement(), juce::RectanglePlacement(juce::RectanglePlacement::stretchToFit));

    auto* border = dynamic_cast<juce::ImageComponent*>(button.getChildComponent(2));
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->getName(), "TempImageComp");
    EXPECT_EQ(border->getBounds(), button.getLocalBounds());
    EXPECT_EQ(border->getImage().getBounds(), juce::Rectangle<int>(0, 0, 108, 108));

    // Both flags start as true, so reading false proves that the overlay set them.
    bool innerClicks = true, childClicks = true;
    for (auto* overlay : { shadow, border })
    {
        overlay->getInterceptsMouseClicks(innerClicks, childClicks);
        EXPECT_FALSE(innerClicks);
        EXPECT_FALSE(childClicks);
    }
    // The overlays let a click through to the inner button.
    button.setVisible(true);
    // The point 30, 25 lies under both overlays. A button that is not visible would find no
    // component at all.
    EXPECT_EQ(button.getComponentAt(30, 25), inner);
}

TEST_F(CategoryImageListButtonTest, ASecondButtonForTheSameGroupDecodesNothingMore)
{
    writeArchive();
    CategoryImageListButton first;
    first.setSize(60, 50);
    first.setItem({ "Category", "testCategory" });
    const auto firstImage = first.getInnerButton()->getNormalImage();
    ASSERT_TRUE(firstImage.isValid());
    const int cachedEntries = SxKeyImageCache::getInstance().getNumEntries();

    // Same names, but the first item no longer decodes: an image on the
    // second button can only have come from the cache.
    writeArchive(true);
    ASSERT_FALSE(loadResourceArchiveImage("testCategory", firstName).isValid());

    CategoryImageListButton second;
    // A different size shows that the cached image does not depend on how large the button is.
    second.setSize(40, 40);
    second.setItem({ "Category", "testCategory" });
    // Images compare equal only when they share the same pixel data, so a second decoding of the
    // same picture would fail here.
    EXPECT_EQ(second.getInnerButton()->getNormalImage(), firstImage);
    EXPECT_EQ(SxKeyImageCache::getInstance().getNumEntries(), cachedEntries);
}

TEST_F(CategoryImageListButtonTest, ARebuiltItemReplacesItsPartsAndAMissingGroupLeavesTheButtonBlank)
{
    writeArchive();
    CategoryImageListButton button;
    button.setSize(60, 50);
    button.setItem({ "Category", "testCategory" });
    juce::Component::SafePointer<juce::Component> oldInner(button.getInnerButton());

    button.setItem({ "Category", "noSuchGroup" });
    EXPECT_EQ(oldInner, nullptr);
    // A missing group still gives all three parts, only without a picture. Three children and not
    // six also show that the old overlays went with the old inner button.
    ASSERT_EQ(button.getNumChildComponents(), 3);
    ASSERT_NE(button.getInnerButton(), nullptr);
    EXPECT_EQ(button.getChildComponent(0), button.getInnerButton());
    EXPECT_TRUE(button.getInnerButton()->getNormalImage().isNull());
    EXPECT_EQ(button.getChildComponent(2)->getName(), "TempImageComp");
}

namespace
{
// The least subclass the abstract bases allow: all four handlers supplied,
// and deferred work of its own.
template <typename Base>
class PlainCategoryComponent : public Base
{
public:
    void buttonClicked(juce::Button*) override {}
    void changeListenerCallback(juce::ChangeBroadcaster*) override {}
    void handleAsyncUpdate() override {}
    bool keyPressed(const juce::KeyPress&, juce::Component*) override { return false; }

    // As a member of the derived class it is destroyed before the base's destructor runs, so the
    // call cannot fire while the children are being deleted.
    DeferredCall pendingWork { [] {} };
};

template <typename Base>
void expectChildrenGoWithTheComponent()
{
    auto* list = new PlainCategoryComponent<Base>();
    // The list owns both children once they are added; the SafePointers only watch them. One is
    // visible and one hidden, as deletion must not depend on being shown.
    juce::Component::SafePointer<juce::Component> first(new juce::Component("first"));
    juce::Component::SafePointer<juce::Component> hidden(new juce::Component("hidden"));
    list->addAndMakeVisible(first.getComponent());
    list->addChildComponent(hidden.getComponent());
    // A deferred call and an async update are both outstanding at the delete, so the component has
    // to go cleanly with work still waiting.
    list->pendingWork.start(5);
    list->triggerAsyncUpdate();
    delete list;
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(hidden, nullptr);
}
} // namespace

TEST(CategoryImageListBasesTest, ChildrenAreDeletedWithTheListAndTheSlidePanel)
{
    expectChildrenGoWithTheComponent<CategoryImageList>();
    expectChildrenGoWithTheComponent<CategoryImageListSlideComponent>();
}
