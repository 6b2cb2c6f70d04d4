/*
 * Shows a modal wizard of picture pages with arrows, page dots, an optional link button and an
 * optional e-mail sign-up. The constructor decides whether anything is shown at all, and builds
 * the controls only then. Clicks and buttons move currentPage through showPage, which brings
 * arrows, dots and picture into line. Past the last page, on a click outside or on dropped files,
 * close sets closing and hands the wizard over for later deletion. A sign-up runs while signUp is
 * set and ends in signUpFinished.
 */
#include "extras/wizards/SxInfoWizardController.h"

#include "core/SxApplicationFolder.h"
#include "core/SxPublisherServer.h"
#include "core/SxSettingsFile.h"
#include "extras/wizards/SxInfoWizardSignUp.h"
#include "extras/wizards/SxTipShownOnce.h"
#include "ui/kit/EaseComponentAnimator.h"
#include "ui/kit/SxAlertComponent.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxImageComponent.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxThreeImageButton.h"

namespace
{
    // The interface art of the arrows.
    const char* const rightArrowArt = "tip_arrow-right";
    const char* const rightArrowOverArt = "tip_arrow-right-down";
    const char* const leftArrowArt = "tip_arrow-left";
    const char* const leftArrowOverArt = "tip_arrow-left-down";

    constexpr int dotSize = 9;
    constexpr int dotPitch = 19;
    constexpr float outlineCorner = 10.0f;
    constexpr float outlineInset = 2.0f;
    constexpr float outlineStroke = 3.0f;
    const juce::Colour boxColour(58, 58, 58);

    constexpr int fadeMessageMs = 800;
    constexpr int signUpFadeOutMs = 1000;

    // Only an @ is asked for: a@b passes, ab does not.
    bool looksLikeEmailAddress(const juce::String& address)
    {
        return address.isNotEmpty() && address.containsChar('@');
    }
}

SxInfoWizardController::SxInfoWizardController(const juce::Array<juce::Image>& pagePictures,
                                               const juce::String& name, bool force, const juce::String& link,
                                               int pageWidth, int pageHeight, bool showLinkButton,
                                               WizardFrame& wizardFrame)
    : SxComponent("SxInfoWizardController"),
      frame(wizardFrame),
      key(keyPrefix + name),
      pages(pagePictures),
      animator(std::make_unique<EaseComponentAnimator>()),
      linkText(link)
{
    // On this way out build has not run and the buttons and dots do not exist; closing keeps the
    // event handlers away from them.
    if (! sxtips::shouldShow(frame, key, force))
    {
        closing = true;
        sxtips::removeAndDeleteLater(frame, this);
        return;
    }
    if (pages.isEmpty())
    {
        // Nothing to show: it counts as shown.
        sxtips::markShown(frame, key);
        closing = true;
        sxtips::removeAndDeleteLater(frame, this);
        return;
    }
    build(juce::jmax(1, pageWidth), juce::jmax(1, pageHeight), showLinkButton);
}

SxInfoWizardController::~SxInfoWizardController()
{
    // The request goes before the components it would report to.
    signUp.reset();
    animator->cancelAllAnimations(false);
}

bool SxInfoWizardController::isSigningUp() const noexcept { return signUp != nullptr; }

void SxInfoWizardController::build(int pageWidth, int pageHeight, bool showLinkButton)
{
    frame.getPopupParent()->addAndMakeVisible(this);
    // The fixed offsets centre a page of 680 x 460, twice 340 and 230, on the two halved
    // positions. A page of another size keeps the same top left corner, and the bar adds its
    // height below.
    setBoundsFromExpression(this, "((effectControlComponent.left) / 2) - 340, ((presetControlComponent.top) / 2) - 230, "
                                  "left + " + juce::String(pageWidth) + ", top + " + juce::String(pageHeight) + " + "
                                  + juce::String(bottomBarHeight));
    addPageDots();
    addArrowButtons();
    if (showLinkButton && linkText.isNotEmpty())
        addLinkButton();
    // Comes after the dots and arrows, since showPage uses both. The wizard counts as shown from
    // here on, even if it is closed on its first page.
    showPage(0);
    sxtips::markShown(frame, key);
    frame.enterPanelModalState(this, false);
}

void SxInfoWizardController::addPageDots()
{
    auto* holder = new SxComponent("wizardPageHolderComp");
    // Clicks on the dots go through to the wizard, where mouseDown ignores the bottom bar.
    holder->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(holder);
    pageDotHolder = holder;
    // Each page takes 19 px, less the gap of 10 after the last dot: 5 pages give 5 * 19 - 10 = 85,
    // which is 5 dots of 9 and 4 gaps of 10.
    const int span = pages.size() * dotPitch - 10;
    setBoundsFromExpression(holder, juce::String::formatted("(parent.width / 2) - (%d / 2), parent.height - %d, left + %d, top + %d",
                                                            span, bottomBarHeight, span, bottomBarHeight));
    for (int i = 0; i < pages.size(); ++i)
    {
        auto* dot = new SxImageComponent("PageButton" + juce::String(i));
        holder->addAndMakeVisible(dot);
        setBoundsFromExpression(dot, juce::String::formatted("%d, (parent.height / 2) - (9/2) - 2, left + %d, top + %d",
                                                             dotPitch * i, dotSize, dotSize));
        pageDots.add(dot);
    }
}

void SxInfoWizardController::addArrowButtons()
{
    auto arrow = [this](const char* name, const char* normalArt, const char* overArt, const char* bounds) {
        auto* button = new SxImageButton(name);
        const auto normal = sxGetInterfaceArt(normalArt);
        const auto over = sxGetInterfaceArt(overArt);
        button->setImages(false, true, true, normal, 1.0f, {}, over, 0.8f, {}, over, 1.0f, {});
        button->addListener(this);
        addAndMakeVisible(button);
        // The bounds text is used as a format, so it has to hold exactly one %d, which takes the
        // bar's height.
        setBoundsFromExpression(button, juce::String::formatted(bounds, bottomBarHeight));
        return button;
    };
    rightButton = arrow("rightButton", rightArrowArt, rightArrowOverArt, "parent.width - 51, parent.height - %d, left + 41, top + 30");
    leftButton = arrow("leftButton", leftArrowArt, leftArrowOverArt, "10, parent.height - %d, left + 41, top + 30");
    leftButton->setEnabled(false);
}

void SxInfoWizardController::addLinkButton()
{
    linkButton = new SxThreeImageButton("urlButton", "More Info...", false);
    linkButton->addListener(this);
    addAndMakeVisible(linkButton);
    setBoundsFromExpression(linkButton, juce::String::formatted("parent.width - 51 - 100 - 10, parent.height - %d, left + 100, top + 23",
                                                                bottomBarHeight / 2 + 14));
}

// Each of the three may be null. buttonClicked knows the submit button by its name, so it has to
// be called submitButton and have this wizard as listener.
void SxInfoWizardController::setSignUpComponents(juce::TextEditor* editor, juce::Component* submit,
                                                 juce::Component* further)
{
    emailEditor = editor;
    submitComponent = submit;
    furtherComponent = further;
}

//==============================================================================
void SxInfoWizardController::paint(juce::Graphics& g)
{
    g.setOpacity(1.0f);
    // The clip cuts the square corners of the page picture to the rounded outline. It still holds
    // for the stroke, so the inner half of the 3 px line is what shows.
    g.reduceClipRegion(outline);
    g.setColour(boxColour);
    g.fillPath(outline);
    if (juce::isPositiveAndBelow(currentPage, pages.size()))
        g.drawImage(pages.getReference(currentPage),
                    juce::Rectangle<float>(0.0f, 0.0f, (float) getWidth(), (float) (getHeight() - bottomBarHeight)));
    g.setColour(juce::Colours::white);
    g.strokePath(outline, juce::PathStrokeType(outlineStroke));
}

void SxInfoWizardController::resized() { updateOutline(); }

void SxInfoWizardController::updateOutline()
{
    repaint();
    outline.clear();
    outline.addRoundedRectangle(outlineInset, outlineInset, juce::jmax(0.0f, (float) getWidth() - 2.0f * outlineInset),
                                juce::jmax(0.0f, (float) getHeight() - 2.0f * outlineInset), outlineCorner);
}

void SxInfoWizardController::updatePageDots()
{
    const auto current = sxGetInterfaceArt(currentDotArt);
    const auto other = sxGetInterfaceArt(otherDotArt);
    for (int i = 0; i < pageDots.size(); ++i)
        pageDots[i]->setImage(i == currentPage ? current : other, juce::RectanglePlacement::stretchToFit);
}

void SxInfoWizardController::showPage(int index)
{
    // With 5 pages an index of 7 becomes 4 and -1 becomes 0. On page 4 the right arrow is
    // disabled, on page 0 the left one.
    currentPage = juce::jlimit(0, juce::jmax(0, pages.size() - 1), index);
    leftButton->setEnabled(currentPage > 0);
    rightButton->setEnabled(currentPage < pages.size() - 1);
    updatePageDots();
    repaint();
}

//==============================================================================
void SxInfoWizardController::mouseDown(const juce::MouseEvent& event)
{
    // Clicks on the bottom bar neither turn the page nor close the wizard; above it they go
    // forward, and on the last page they close.
    if (closing || event.y >= getHeight() - bottomBarHeight)
        return;
    if (currentPage < pages.size() - 1)
        showPage(currentPage + 1);
    else
        close();
}

void SxInfoWizardController::inputAttemptWhenModal() { close(); }

void SxInfoWizardController::buttonClicked(juce::Button* button)
{
    if (closing || button == nullptr)
        return;
    showPage(currentPage);
    // Buttons are told apart by name, so these names have to match those given in addArrowButtons
    // and addLinkButton.
    const auto name = button->getName();
    if (name == "rightButton")
    {
        if (currentPage < pages.size() - 1)
            showPage(currentPage + 1);
    }
    else if (name == "leftButton")
    {
        if (currentPage > 0)
            showPage(currentPage - 1);
    }
    else if (name == "urlButton")
        openLink();
    else if (name == "submitButton")
        submitSignUp();
}

void SxInfoWizardController::openLink()
{
    if (linkText.isEmpty())
        return;
    // productPageLink is compared as a marker and not opened as an address.
    if (linkText == productPageLink)
        frame.openProductInfoPage();
    else
        frame.openWebAddress(linkText);
}

bool SxInfoWizardController::isInterestedInFileDrag(const juce::StringArray& files)
{
    return ! closing && frame.isInterestedInDroppedFiles(files);
}

void SxInfoWizardController::filesDropped(const juce::StringArray& files, int, int)
{
    if (closing)
        return;
    // The deferred call gets a copy of the paths and a reference to the frame but not this,
    // because the wizard may be deleted by then. The frame has to outlive the call.
    close();
    // The frame may ask questions before it opens them: it gets the files
    // once this drop has returned, as the wizard goes.
    juce::MessageManager::callAsync([files, &dropFrame = frame] { dropFrame.openDroppedFiles(files); });
}

void SxInfoWizardController::textEditorReturnKeyPressed(juce::TextEditor&)
{
    juce::Component::unfocusAllComponents();
    submitSignUp();
}

//==============================================================================
void SxInfoWizardController::submitSignUp()
{
    // One request at a time: signUp stays set until the answer comes or the wizard closes.
    if (closing || signUp != nullptr)
        return;
    // Without an editor the address is empty and ends in the same notice as an invalid one.
    const auto address = emailEditor != nullptr ? emailEditor->getText().trim() : juce::String();
    if (! looksLikeEmailAddress(address))
    {
        showNotice(failureMessageName, invalidAddressText);
        return;
    }
    const auto server = SxPublisherServer::fromSettings(frame.getMainSettings());
    signUp = std::make_unique<SxInfoWizardSignUp>(address, getRegisteredProductName(), server,
                                                  [this](bool delivered) { signUpFinished(delivered); });
}

void SxInfoWizardController::signUpFinished(bool delivered)
{
    // Clearing the request lets the user submit again after a failure.
    signUp.reset();
    if (closing)
        return;
    if (! delivered)
    {
        showNotice(failureMessageName, notSentText);
        return;
    }
    // Without settings the sign-up is not recorded, but the user still gets the notice.
    if (auto* settings = frame.getMainSettings())
    {
        settings->setValue(signedUpKey, true);
        settings->saveIfNeeded();
    }
    showNotice(fadeMessageName, registeredText);
    for (auto* component : { (juce::Component*) emailEditor.getComponent(), submitComponent.getComponent(),
                             furtherComponent.getComponent() })
        if (component != nullptr)
            animator->fadeOut(component, signUpFadeOutMs);
}

void SxInfoWizardController::showNotice(const char* name, const char* text)
{
    // The message adds itself to the wizard and deletes itself once faded.
    new SxAlertFadeMessage(name, text, fadeMessageMs, this);
}

void SxInfoWizardController::close()
{
    if (closing)
        return;
    // Set first, so a further call returns at once. Dropping the request means no answer reaches a
    // closing wizard, and deleting later lets callers such as mouseDown and filesDropped return
    // through a live object.
    closing = true;
    signUp.reset();
    animator->cancelAllAnimations(false);
    sxtips::removeAndDeleteLater(frame, this);
}
