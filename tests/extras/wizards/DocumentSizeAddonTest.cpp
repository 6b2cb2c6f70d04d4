#include "extras/wizards/DocumentSizeAddon.h"
#include "tests/extras/wizards/TipWizardTestSupport.h"
#include "tests/support/SharedKeyboardFocusLock.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxLabel.h"

namespace
{
// The owner of the indicator: answers whether it may be edited and notes
// the sizes chosen.
struct SizeOwner : DocumentSizeAddonCallback
{
    void documentSizeChosen(DocumentSizeAddon*, SxPoint size) override { chosen.push_back(size); }
    bool canEditDocumentSize(DocumentSizeAddon*) override { return editable; }

    bool editable = true;
    std::vector<SxPoint> chosen;
};

class DocumentSizeAddonTest : public FramedWizardTest
{
protected:
    void SetUp() override
    {
        FramedWizardTest::SetUp();
        for (auto* host : { &titleBar, &otherBar })
            frame.addAndMakeVisible(host);
        titleBar.setBounds(100, 40, 900, 30);
        otherBar.setBounds(100, 600, 700, 30);
    }

    void TearDown() override
    {
        addon.reset();
        frame.removeChildComponent(&titleBar);
        frame.removeChildComponent(&otherBar);
        FramedWizardTest::TearDown();
    }

    juce::String shownText() const
    {
        return addon->getSizeLabel() != nullptr ? addon->getSizeLabel()->getText() : juce::String();
    }

    // Opens the call-out with a release on the text, as the user does.
    void releaseOnText() { clickCentre(*addon->getSizeLabel()); }

    void openCallOut(SxPoint size)
    {
        addon->attach(&titleBar);
        addon->setDocumentSize(size);
        releaseOnText();
        ASSERT_TRUE(addon->isCallOutOpen());
    }

    static void type(juce::TextEditor& field, const juce::String& text)
    {
        field.setText({}, false);
        field.insertTextAtCaret(text);
    }

    SharedKeyboardFocusLock focusLock;
    juce::Component titleBar { "titleBar" }, otherBar { "otherBar" };
    SizeOwner owner;
    std::unique_ptr<DocumentSizeAddon> addon = std::make_unique<DocumentSizeAddon>(&owner);
};

TEST_F(DocumentSizeAddonTest, ShowsTheSizeSetAfterOrBeforeAttach)
{
    addon->setDocumentSize({ 640.0f, 480.0f });
    EXPECT_EQ(addon->getContainer(), nullptr);
    EXPECT_EQ(addon->getDocumentSize().x, 640.0f);

    addon->attach(&titleBar);
    ASSERT_NE(addon->getContainer(), nullptr);
    EXPECT_EQ(addon->getContainer()->getName(), "DocumentSizeAddonContainer");
    EXPECT_EQ(addon->getContainer()->getParentComponent(), &titleBar);
    EXPECT_EQ(shownText(), "Doc Size: 640 x 480");

    addon->setDocumentSize({ 1024.0f, 768.0f });
    EXPECT_EQ(shownText(), "Doc Size: 1024 x 768");
}

TEST_F(DocumentSizeAddonTest, LongerTextWidensTheContainerAgainstTheRightEdge)
{
    addon->attach(&titleBar);
    addon->setDocumentSize({ 10.0f, 10.0f });
    const int shortWidth = addon->getContainer()->getWidth();
    addon->setDocumentSize({ 10000.0f, 10000.0f });
    auto* container = addon->getContainer();
    EXPECT_GT(container->getWidth(), shortWidth);
    EXPECT_EQ(container->getRight(), titleBar.getWidth() - DocumentSizeAddon::rightMargin);
    EXPECT_EQ(container->getHeight(), titleBar.getHeight());
    // The label, and a divider at either end.
    EXPECT_EQ(container->getNumChildComponents(), 3);
}

TEST_F(DocumentSizeAddonTest, SecondHostTakesTheIndicatorOver)
{
    addon->attach(&titleBar);
    addon->setDocumentSize({ 300.0f, 200.0f });
    juce::Component::SafePointer<juce::Component> container(addon->getContainer());
    addon->attach(&otherBar);
    ASSERT_EQ(addon->getContainer(), container.getComponent());
    EXPECT_EQ(container->getParentComponent(), &otherBar);
    EXPECT_EQ(titleBar.getNumChildComponents(), 0);
    EXPECT_EQ(container->getRight(), otherBar.getWidth() - DocumentSizeAddon::rightMargin);
    EXPECT_EQ(shownText(), "Doc Size: 300 x 200");
}

TEST_F(DocumentSizeAddonTest, ReleaseOpensTheCallOutOnlyWhenTheOwnerAllows)
{
    addon->attach(&titleBar);
    addon->setDocumentSize({ 1024.0f, 768.0f });
    owner.editable = false;
    releaseOnText();
    EXPECT_EQ(addon->getCallOut(), nullptr);
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);

    owner.editable = true;
    releaseOnText();
    ASSERT_TRUE(addon->isCallOutOpen());
    EXPECT_EQ(addon->getCallOut()->getParentComponent(), &frame);
    EXPECT_TRUE(addon->getCallOut()->isCurrentlyModal(false));
    EXPECT_EQ(addon->getPopOver()->getName(), "DocumentSizeAddonPopOverComp");
    EXPECT_EQ(addon->getWidthField()->getText(), "1024");
    EXPECT_EQ(addon->getHeightField()->getText(), "768");
    EXPECT_TRUE(addon->getWidthField()->hasKeyboardFocus(false));
    EXPECT_EQ(addon->getCallOut()->getTargetArea(),
              frame.getLocalArea(addon->getContainer(), addon->getContainer()->getLocalBounds()));
}

TEST_F(DocumentSizeAddonTest, FieldsTakeFourDigitsEachWithAFilterOfTheirOwn)
{
    openCallOut({ 1024.0f, 768.0f });
    struct Typing
    {
        const char* typed;
        const char* kept;
    };
    const Typing typings[] = { { "12345", "1234" }, { "12a4", "124" }, { "-500", "-500" }, { "+7", "+7" } };
    for (auto* field : { addon->getWidthField(), addon->getHeightField() })
        for (const auto& typing : typings)
        {
            type(*field, typing.typed);
            EXPECT_EQ(field->getText(), typing.kept) << field->getName() << " " << typing.typed;
        }
    EXPECT_NE(addon->getWidthField()->getInputFilter(), addon->getHeightField()->getInputFilter());

    // The height field keeps filtering once the width field is gone.
    auto* width = addon->getWidthField();
    addon->getPopOver()->removeChildComponent(width);
    delete width;
    type(*addon->getHeightField(), "98765");
    EXPECT_EQ(addon->getHeightField()->getText(), "9876");
}

TEST_F(DocumentSizeAddonTest, ApplyReportsTheSizeOnceAndCloses)
{
    openCallOut({ 1024.0f, 768.0f });
    type(*addon->getWidthField(), "800");
    type(*addon->getHeightField(), "600");
    clickCentre(*addon->getApplyButton());

    ASSERT_EQ(owner.chosen.size(), 1u);
    const auto& size = owner.chosen.front();
    EXPECT_EQ(std::vector<float>({ size.x, size.y, size.weight, size.extra1, size.extra2, size.extra3 }),
              std::vector<float>({ 800.0f, 600.0f, 1.0f, 0.0f, 0.0f, 0.0f }));
    EXPECT_FALSE(addon->isCallOutOpen());
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ(shownText(), "Doc Size: 1024 x 768");
    addon->setDocumentSize(size);
    EXPECT_EQ(shownText(), "Doc Size: 800 x 600");
}

TEST_F(DocumentSizeAddonTest, SizeBelowOneReportsNothingAndSelectsTheField)
{
    struct Entry
    {
        const char* width;
        const char* height;
        bool widthAtFault;
    };
    const Entry entries[] = { { "", "600", true }, { "0", "600", true }, { "-500", "600", true },
                              { "800", "", false }, { "800", "-1", false }, { "+", "600", true } };
    for (const auto& entry : entries)
    {
        openCallOut({ 1024.0f, 768.0f });
        type(*addon->getWidthField(), entry.width);
        type(*addon->getHeightField(), entry.height);
        clickCentre(*addon->getApplyButton());

        SCOPED_TRACE(juce::String(entry.width) + " x " + entry.height);
        EXPECT_TRUE(owner.chosen.empty());
        EXPECT_TRUE(addon->isCallOutOpen());
        auto* faulty = entry.widthAtFault ? addon->getWidthField() : addon->getHeightField();
        // Another test process's window may have taken the X focus meanwhile:
        // the field is the one focused once this window has it back.
        EXPECT_TRUE(testloop::runUntil([&] {
            if (! window->getPeer()->isFocused())
                window->toFront(true);
            return faulty->hasKeyboardFocus(false);
        }));
        EXPECT_EQ(faulty->getHighlightedText(), faulty->getText());
    }
}
} // namespace
