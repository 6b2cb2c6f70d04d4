#pragma once

#include "core/DeferredCall.h"
#include "extras/wizards/GenericImageListCallback.h"
#include "extras/wizards/RegisteredWizardFrame.h"
#include "extras/wizards/SxNewProjectWizardCallback.h"
#include "ui/kit/EaseComponentAnimator.h"
#include "ui/kit/SxComponent.h"
#include "ui/kit/SxCustomImageComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class GenericImageList;
class SxColorPickerStandAlone;
class SxImageButton;
class SxLabelSegmentController;
class SxNewProjectImageSizeButton;
class SxNewProjectTextBoxItem;
class SxPaintComponent;
class SxRoundedComponent;
class SxThreeImageButton;

// The start page for a new drawing, "Create a New Project": a background
// style (a photo, a plain colour or a paper texture) and a size (three
// presets or a custom width and height), or a dropped JPEG, PNG or TIFF.
// "New Project" hands the owner a description. Beside the choices: paged
// tips pictures with captions, "More Info..." and "Open Project". The
// choices persist in the frame's main settings. The wizard deletes itself
// once closed.
class SxNewProjectWizard : public SxComponent,
                           public juce::Button::Listener,
                           public SxControlChangedCallback,
                           public GenericImageListCallback,
                           public SxCustomImageComponentCallback,
                           public juce::FileDragAndDropTarget,
                           public SxPaintComponentCallback
{
public:
    enum BackgroundMode
    {
        imageBackground = 0,
        colourBackground = 1,
        paperBackground = 2
    };
    // Also the index of the size's button and preset; the numbers are stored
    // in the settings.
    enum class SizeMode
    {
        square = 0,
        tall = 1,
        wide = 2,
        custom = 3
    };

    // The frame is not owned and outlives the wizard.
    SxNewProjectWizard(SxNewProjectWizardCallback* owner, const juce::Array<juce::Image>& tipsPictures,
                       const juce::String& moreInfoAddress, const juce::StringArray& tipsCaptions,
                       WizardFrame& frame = RegisteredWizardFrame::get());
    ~SxNewProjectWizard() override;

    virtual void resetChoices();
    virtual bool isBuilt() const { return container != nullptr; }
    virtual void buildWizard();
    virtual void closeWizard();
    // Moves editing from one size box to the other; false when neither edits.
    bool switchEditedSize();

    // Set when a size preset was clicked, so that the focus it takes from a
    // size box does not report the box's value over the preset.
    bool presetClicked = false;

    int getBackgroundMode() const noexcept { return backgroundMode; }
    SizeMode getSizeMode() const noexcept { return sizeMode; }
    int getProjectWidth() const noexcept { return width; }
    int getProjectHeight() const noexcept { return height; }
    uint32_t getColour() const noexcept { return colour; }
    const juce::String& getTextureName() const noexcept { return textureName; }
    int getCurrentTip() const noexcept { return currentTip; }
    juce::Component* getStartHint() const noexcept { return startHint; }
    juce::Component* getCustomSizeArea() const noexcept { return customSizeArea; }

    void buttonClicked(juce::Button* button) override { controlChanged(button); }
    void controlChanged(juce::Component* control) override;
    void imageChosen(GenericImageList* list, int index) override;
    bool wantsLoadedImage() override { return false; }
    void customImageLoaded(SxImageRgbaBytes* image, juce::String path) override;
    void customImageCancelled() override;
    void customImageClosed() override;
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    void paintComponent(juce::Component* component, juce::Graphics& g) override;
    void mouseUp(const juce::MouseEvent& event) override;

    static constexpr int fadeMs = 400;
    static constexpr int hintMoveMs = 300;
    static constexpr int hintTopInCustomMode = 403;
    static constexpr int hintTop = 343;
    static constexpr int defaultCustomSide = 2000;
    static constexpr const char* paperThumbnailGroup = "Thumbnail_ScrapbookPapers";
    static constexpr const char* paperGroup = "ScrapbookPapers";
    static constexpr const char* defaultTextureName = "sketch01";

    struct SizePreset
    {
        const char* name;
        const char* caption;
        int width, height;
    };
    // Square, tall, wide and custom, in size-mode order (custom's size is the stored one).
    static const std::array<SizePreset, 4> sizePresets;

private:
    void readSettings();
    void storeSetting(const char* key, const juce::var& value);
    void storeColourAndTexture();
    void registerWithCanvas();
    void unregisterFromCanvas();

    void buildHeader();
    void buildTips();
    void buildStyleChoice();
    void buildSizeChoice();
    void buildCustomSizeArea();
    void buildPageDots();
    void buildFooterButtons();
    void showBackgroundWidget();

    void chooseSizePreset(SizeMode mode);
    void chooseCustomSize();
    void commitSizeBoxes();
    void chooseBackground();
    void fallBackToColour();
    void startProject();
    void handOverProject();
    void tellOwnerLater(std::function<void(SxNewProjectWizard&)> call);
    void moveStartHint(int top);
    void runTail();
    void clampCurrentTip();
    int lastTip() const noexcept { return juce::jmax(0, tipsPictures.size() - 1); }

    SxNewProjectWizardCallback* owner;
    WizardFrame& frame;
    juce::Array<juce::Image> tipsPictures;
    juce::StringArray tipsCaptions;
    juce::String moreInfoAddress;
    int currentTip = 0;
    juce::Image scaledTip;
    int scaledTipIndex = -1;

    int backgroundMode = colourBackground;
    SizeMode sizeMode = SizeMode::wide;
    uint32_t colour = 0xffffffffu;
    juce::String textureName;
    juce::File imageFile;
    int width = 0, height = 0;
    bool closing = false;
    // The choices handed over on the next turn of the loop once asked for.
    std::unique_ptr<SxNewProjectDescription> startedProject;
    juce::Component::SafePointer<juce::Component> listenedCanvas;
    EaseComponentAnimator animator;

    SxRoundedComponent* container = nullptr;
    SxPaintComponent* separator = nullptr;
    SxPaintComponent* tipsPicture = nullptr;
    juce::Label* tipsCaption = nullptr;
    SxLabelSegmentController* styleChoice = nullptr;
    SxCustomImageComponent* photoWell = nullptr;
    SxColorPickerStandAlone* colourChip = nullptr;
    GenericImageList* paperList = nullptr;
    std::array<SxNewProjectImageSizeButton*, 4> sizeButtons {};
    SxComponent* startHint = nullptr;
    SxComponent* customSizeArea = nullptr;
    SxNewProjectTextBoxItem* widthBox = nullptr;
    SxNewProjectTextBoxItem* heightBox = nullptr;
    SxComponent* pageDots = nullptr;
    SxImageButton* nextTipButton = nullptr;
    SxImageButton* previousTipButton = nullptr;
    SxThreeImageButton* doneButton = nullptr;

    // Starts the project once a photo was chosen, out of the well's report.
    DeferredCall startAfterPhoto { [this] { startProject(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxNewProjectWizard)
};
