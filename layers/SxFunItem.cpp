/*
 * Keeps a sticker's state and its edit panel in step across copying, loading, saving and showing.
 * Copying an item ends in buildEditPanel, which fills a new panel through the virtual
 * fillEditPanel and then refreshes the controls. Opening the menu wraps that panel in a call-out
 * box, made modal through the registered frame; the box reports back through controlChanged, and
 * deleteCallOutBox takes it down. The box only borrows the panel, so it has to go before the panel
 * is replaced or destroyed. Settings are stored with the working image's size, which lets loading
 * rescale them.
 */
#include "layers/SxFunItem.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"
#include "core/SxUntrustedText.h"
#include "layers/LayerCallback.h"
#include "layers/LayerFrame.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxFrame.h"
#include "ui/kit/SxPanelComponent.h"
#include "ui/kit/SxToolCanvas.h"

#include <cfloat>
#include <cmath>

namespace sxFunItemDetail
{
    // With left 10 and top 30 in a 320 by 320 panel, the four values come to 10, 30, 310 and 306.
    const juce::String framedContentBounds = "10, 30, left + parent.width - 20, top + parent.height - top - 14";
    const juce::String plainContentBounds = "0, 0, left + parent.width, top + parent.height";
    constexpr float defaultStickerHeight = 150.0f;
    constexpr int editMenuFrameMargin = 150;

    // Null when the frame, its callback or the image is missing; loading then skips rescaling and
    // saving writes a size of 0 by 0.
    SxImageRgbaBytes* workingImage()
    {
        auto* frame = getRegisteredLayerFrame();
        auto* callback = frame != nullptr ? frame->getFrameLayerCallback() : nullptr;
        return callback != nullptr ? callback->getWorkingImage() : nullptr;
    }

    // Looks at characters only, not at their order. Words such as "nan" and "inf" are turned away,
    // and "12.5" fails as an integer instead of being cut to 12.
    bool isPlainNumber(const juce::String& text, bool integer)
    {
        const auto trimmed = text.trim();
        return trimmed.isNotEmpty() && trimmed.containsAnyOf("0123456789")
               && trimmed.containsOnly(integer ? "0123456789+-" : "0123456789+-.eE");
    }

    // Within the float range and finite, or the fallback.
    float toFiniteFloat(double value, float fallback)
    {
        // The range is tested before the cast, because converting a double beyond the float range
        // is undefined.
        return std::isfinite(value) && std::abs(value) <= (double) FLT_MAX ? (float) value : fallback;
    }
}

using namespace sxFunItemDetail;

SxFunItem::SxFunItem()
{
    updateCorners();
}

SxFunItem::~SxFunItem()
{
    // A box still showing reports to this item: it leaves the modal state and
    // goes before the panel it shows.
    deleteCallOutBox();
    // Subclass members are already destroyed here, so nothing deleted with the panel may call back
    // into a subclass.
    editPanel.reset();
    if (flags.ownsImage && image != nullptr)
        image->release();
}

void SxFunItem::copyFrom(const SxFunItem& other)
{
    // Copying onto itself would release the image below and then clone the released one.
    if (&other == this)
        return;

    deleteCallOutBox();
    static_cast<SxPlacement&>(*this) = static_cast<const SxPlacement&>(other);
    document = other.document;
    imageFileName = other.imageFileName;

    // Must run before the flags are overwritten: the old ownsImage decides whether the old image
    // is this item's to release.
    if (flags.ownsImage && image != nullptr)
        image->release();
    flags = other.flags;
    // The copied flag speaks of the other item's panel; buildEditPanel sets it again once this
    // item has its own.
    flags.hasEditPanel = false;
    image = other.flags.ownsImage && other.image != nullptr ? other.image->clone() : other.image;

    // These pointers are not owned and refer to widgets of the old panel, so they go before the
    // rebuild deletes it.
    controls.clear();
    editPanelContent = nullptr;
    // An override that calls this base method first gets its panel filled while its own fields
    // still hold their old values, and has to update the widgets after copying them.
    buildEditPanel();
}

SxFunItem* SxFunItem::createInstance() const
{
    return new SxFunItem();
}

void SxFunItem::loadItem(const SxPropertySet& set)
{
    loadItemSettings(set, SxFunItemLoadOptions {});
}

void SxFunItem::buildEditPanel()
{
    updateCorners();
    deleteCallOutBox();

    // The old panel goes only once the new one is filled, so that widgets the
    // item keeps across panels have moved over by then.
    auto oldPanel = std::move(editPanel);
    const auto panelSize = getEditPanelSize();
    editPanel = std::make_unique<SxPanelComponent>(false, false);
    editPanel->setSize((int) panelSize.x, (int) panelSize.y);
    if (flags.framedEditPanel)
    {
        editPanel->setTitle({});
        editPanel->buildPanel();
    }

    auto* content = new SxComponent(juce::String());
    editPanelContent = content;
    editPanel->addAndMakeVisible(content);
    // The expression refers to the parent's size, so the content joins the panel first.
    setBoundsFromExpression(content, flags.framedEditPanel ? framedContentBounds : plainContentBounds);

    fillEditPanel(content);
    flags.hasEditPanel = true;
    editPanelContent = nullptr;
    oldPanel.reset();
    // Runs last so that controls registered while filling show the item's current values.
    refreshControls();
}

SxPoint SxFunItem::getEditPanelSize() const
{
    return { 320.0f, 320.0f, 1.0f };
}

void SxFunItem::fillEditPanel(juce::Component* content)
{
    juce::ignoreUnused(content);
}

// Keeps the image's proportions. On a canvas image of 2048 by 1024 the scale is 2 and the height
// 300, so a 200 by 100 sticker becomes 600 by 300; without a usable image the result is a 300 by
// 300 square.
SxPoint SxFunItem::getDefaultSize() const
{
    const float height = defaultStickerHeight * getDocumentImageScale();
    if (image == nullptr || image->height <= 0)
        return { height, height };
    return { height * (float) image->width / (float) image->height, height };
}

void SxFunItem::editorButtonClicked(juce::Button* button)
{
    juce::ignoreUnused(button);
}

void SxFunItem::openEditor() {}

void SxFunItem::firstSpareHook() {}

// The message queue holds a reference to the posted message and frees it after delivery, so
// nothing here deletes it.
void SxFunItem::postOpenEditMenu()
{
    (new OpenEditMenuMessage(this))->post();
}

void SxFunItem::openEditMenu()
{
    if (! flags.hasEditPanel || editPanel == nullptr)
        return;

    // Besides updating the widgets, this looks up a missing document, which the call-out needs for
    // its target area.
    refreshControls();
    showEditPanelInCallOut();
}

bool SxFunItem::toggleLock()
{
    flags.isCurrentlyLocked = ! flags.isCurrentlyLocked;
    return flags.isCurrentlyLocked;
}

// The default panel of 320 needs a popup parent at least 470 high.
bool SxFunItem::canShowEditMenu() const
{
    auto* frame = getRegisteredFrame();
    return frame != nullptr && (float) frame->getPopupParent().getHeight() >= getEditPanelSize().y + editMenuFrameMargin;
}

void SxFunItem::editMenuClosed() {}

void SxFunItem::refreshControls()
{
    for (auto* control : controls)
        if (control != nullptr)
            control->updateComponent();

    // The safe pointer turns null when its canvas is deleted, so a later refresh looks up the
    // current one.
    if (document == nullptr)
        if (auto* frame = getRegisteredFrame())
            document = dynamic_cast<SxToolCanvas*>(frame->getCanvasComponent());
}

void SxFunItem::secondSpareHook() {}

void SxFunItem::loadItemSettings(const SxPropertySet& set, const SxFunItemLoadOptions& options)
{
    juce::ignoreUnused(options);

    imageFileName = set.getValue("placementImageFileName", {});

    const double storedWidth = readStoredNumber(set, "imageSize.x", 0.0);
    const double storedHeight = readStoredNumber(set, "imageSize.y", 0.0);
    const auto* working = workingImage();
    const double workingWidth = working != nullptr ? working->width : 0.0;
    const double workingHeight = working != nullptr ? working->height : 0.0;

    // Without both sizes the stored values are taken as they are.
    const bool canMap = storedWidth > 0.0 && storedHeight > 0.0 && workingWidth > 0.0 && workingHeight > 0.0;
    // The smaller ratio fits the stored image inside the working one. From 1000 by 500 to 2000 by
    // 2000 the ratios are 2 and 4, so k is 2.
    double k = canMap ? juce::jmin(workingWidth / storedWidth, workingHeight / storedHeight) : 1.0;
    // A tiny stored size can make the division overflow to infinity.
    if (! std::isfinite(k) || k <= 0.0)
        k = 1.0;

    size.x = toFiniteFloat(readStoredNumber(set, "scaleX", 0.0) * k, 0.0f);
    size.y = toFiniteFloat(readStoredNumber(set, "scaleY", 0.0) * k, 0.0f);

    const double storedX = readStoredNumber(set, "centerX", 0.0);
    const double storedY = readStoredNumber(set, "centerY", 0.0);
    if (canMap)
    {
        // Adds half of the space left over, centring the scaled image. In the example above a
        // stored y of 100 becomes 200 + 500 = 700, while x gets no offset.
        centre.x = toFiniteFloat(storedX * k + (workingWidth - storedWidth * k) / 2.0, 0.0f);
        centre.y = toFiniteFloat(storedY * k + (workingHeight - storedHeight * k) / 2.0, 0.0f);
    }
    else
    {
        // A plain cast is enough, since readStoredNumber has already held the value to the float
        // range.
        centre.x = (float) storedX;
        centre.y = (float) storedY;
    }

    orientation = readStoredNumber(set, "orientation", 0.0);
    flags.isCurrentlyLocked = readStoredInt(set, "isCurrentlyLocked", 0) != 0;
    // A missing key means free-form here, although a newly created item starts with the switch
    // off.
    flags.isFreeFormAspect = readStoredInt(set, "isFreeFormAspect", 1) != 0;
}

void SxFunItem::saveItemSettings(SxPropertySet& set) const
{
    if (imageFileName.isNotEmpty())
        set.setString("placementImageFileName", imageFileName);

    const auto* working = workingImage();
    // The size that placement values are relative to; loadItemSettings divides by it, and takes a
    // 0 to mean that no mapping is possible.
    set.setFloat("imageSize.x", working != nullptr ? (float) working->width : 0.0f);
    set.setFloat("imageSize.y", working != nullptr ? (float) working->height : 0.0f);
    set.setFloat("scaleX", size.x);
    set.setFloat("scaleY", size.y);
    set.setFloat("centerX", centre.x);
    set.setFloat("centerY", centre.y);
    set.setFloat("orientation", (float) orientation);
    set.setBool("isCurrentlyLocked", flags.isCurrentlyLocked);
    set.setInt("isFreeFormAspect", flags.isFreeFormAspect ? 1 : 0);
}

juce::String SxFunItem::getTypeName() const
{
    return "FunItem";
}

SxImageRgbaBytes* SxFunItem::getDisplayImage() const
{
    return image;
}

void SxFunItem::controlChanged(juce::Component* control)
{
    // Only the box now showing counts; an older one's report is stale.
    if (control == nullptr || control != callOutBox.get())
        return;

    // The box tells of its dismissal from inside its own handlers (a
    // visibility change among them), which go on touching it afterwards: it
    // is deleted once they have returned.
    deleteCallOutBox(DeleteBox::onALaterTurn);
    // callOutBox is already null when this hook runs.
    editMenuClosed();
}

// The box is upright even for a rotated item. The added 1 counts the last pixel: edges at 10 and
// 50 give a width of 41.
juce::Rectangle<int> SxFunItem::getCanvasTargetArea() const
{
    if (document == nullptr)
        return {};

    const auto box = getBoundingRect();
    const auto topLeft = document->imageToViewPoint({ box.left, box.top });
    const auto bottomRight = document->imageToViewPoint({ box.right, box.bottom });
    return { (int) topLeft.x, (int) topLeft.y, (int) (bottomRight.x - topLeft.x + 1.0f),
             (int) (bottomRight.y - topLeft.y + 1.0f) };
}

void SxFunItem::showEditPanelInCallOut()
{
    // The panel can sit in only one box, so an earlier one lets go of it first.
    deleteCallOutBox();
    const auto area = getCanvasTargetArea();
    callOutBox = std::make_unique<SxCallOutBox>(editPanel.get(), area, document.getComponent(), false);
    callOutBox->dismissListener = this;
    if (auto* frame = getRegisteredFrame())
        frame->enterPanelModalState(callOutBox.get(), false);
}

void SxFunItem::deleteCallOutBox(DeleteBox when)
{
    if (callOutBox == nullptr)
        return;

    // Cleared first, so that ending the modal state or hiding the box does not come back through
    // controlChanged. A box the item takes down itself therefore does not trigger editMenuClosed.
    callOutBox->dismissListener = nullptr;
    // Passing false also finds a box that is modal beneath another modal component.
    if (callOutBox->isCurrentlyModal(false))
    {
        if (auto* frame = getRegisteredFrame())
            frame->exitPanelModalState(callOutBox.get());
        else
            callOutBox->exitModalState(0);
    }
    // The panel stays the item's: the box lets go of it before it goes.
    if (editPanel != nullptr && editPanel->getParentComponent() == callOutBox.get())
        callOutBox->removeChildComponent(editPanel.get());
    if (when == DeleteBox::now)
    {
        callOutBox.reset();
        return;
    }
    // The box lives on until the callback, so it is hidden at once.
    callOutBox->setVisible(false);
    // The callback captures the box alone, not the item, which may be gone by then. If the box is
    // deleted earlier, the pointer is null and the delete does nothing.
    juce::Component::SafePointer<juce::Component> doomed(callOutBox.release());
    juce::MessageManager::callAsync([doomed] { delete doomed.getComponent(); });
}

// Being const, this uses the frame's canvas without storing it in document. An image of 4096 by
// 2048 gives 4.
float SxFunItem::getDocumentImageScale() const
{
    SxToolCanvas* canvas = document.getComponent();
    if (canvas == nullptr)
        if (auto* frame = getRegisteredFrame())
            canvas = dynamic_cast<SxToolCanvas*>(frame->getCanvasComponent());

    const auto* shown = canvas != nullptr ? canvas->getShownImage() : nullptr;
    if (shown == nullptr || juce::jmax(shown->width, shown->height) <= 0)
        return 1.0f;
    return (float) juce::jmax(shown->width, shown->height) / 1024.0f;
}

double SxFunItem::readStoredNumber(const SxPropertySet& set, const juce::String& key, double fallback)
{
    if (! set.containsKey(key) || ! isPlainNumber(set.getValue(key), false))
        return fallback;
    const double value = set.readNumber(key, fallback);
    // Still needed after the character check: "1e999" passes that but lies far beyond the float
    // range.
    return std::isfinite(value) && std::abs(value) <= (double) FLT_MAX ? value : fallback;
}

int SxFunItem::readStoredInt(const SxPropertySet& set, const juce::String& key, int fallback)
{
    if (! set.containsKey(key) || ! isPlainNumber(set.getValue(key), true))
        return fallback;
    return set.readInt(key, fallback);
}

OpenEditMenuMessage::OpenEditMenuMessage(SxFunItem* itemToOpen) : item(itemToOpen) {}

void OpenEditMenuMessage::messageCallback()
{
    if (auto* target = item.get())
        target->openEditMenu();
}
