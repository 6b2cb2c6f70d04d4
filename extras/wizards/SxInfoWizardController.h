#pragma once

#include "extras/wizards/RegisteredWizardFrame.h"
#include "ui/kit/SxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class EaseComponentAnimator;
class SxInfoWizardSignUp;
class SxImageButton;
class SxThreeImageButton;

// A short series of information pictures in a rounded box over the canvas
// area, with page dots, left and right arrows and optionally a "More Info..."
// button. It is shown once per name unless forced, modal while shown, and
// deletes itself when closed (a press on the last page, a click outside or a
// file drop), after the event that closed it has returned; when it is not to
// be shown it deletes itself the same way.
//
// A derived wizard may add a newsletter sign-up page: it creates the e-mail
// editor, a "submitButton" and one further component, adds them as children
// (this component owns and deletes its children), makes this wizard their
// button and text-editor listener and hands them over with
// setSignUpComponents. It must check isClosing() before building them: a
// wizard that is not shown is already on its way out.
class SxInfoWizardController : public SxComponent,
                               public juce::Button::Listener,
                               public juce::FileDragAndDropTarget,
                               public juce::TextEditor::Listener
{
public:
    static constexpr const char* keyPrefix = "SxInfoWizardControllerShouldOpen_";
    static constexpr const char* signedUpKey = "SxInfoWizardPageSignedUp";
    // The link text that opens the product's own information page.
    static constexpr const char* productPageLink = "infoPage";
    static constexpr const char* fadeMessageName = "sxInfoWizardFadeMessage";
    static constexpr const char* registeredText = "Registered";
    static constexpr const char* failureMessageName = "sxInfoWizardFailureMessage";
    static constexpr const char* invalidAddressText = "Please enter a valid e-mail address.";
    static constexpr const char* notSentText =
        "You were not registered: the server could not be reached or did not accept the address. "
        "Please try again later.";
    static constexpr int bottomBarHeight = 35;
    // The interface art of the current page's dot and of the others.
    static constexpr const char* currentDotArt = "swipe_dot_active";
    static constexpr const char* otherDotArt = "swipe_dot_normal";

    // Shown when the name's key reads true or when forced; the box is the
    // page size plus the bottom bar. Create it with new: it owns itself. The
    // frame it opens over outlives it and the drops it hands on.
    SxInfoWizardController(const juce::Array<juce::Image>& pages, const juce::String& name, bool force,
                           const juce::String& linkText, int pageWidth, int pageHeight, bool showLinkButton,
                           WizardFrame& frame = RegisteredWizardFrame::get());
    ~SxInfoWizardController() override;

    int getCurrentPage() const noexcept { return currentPage; }
    int getNumPages() const noexcept { return pages.size(); }
    // True once the wizard has been closed or was never shown.
    bool isClosing() const noexcept { return closing; }
    // True while a sign-up request is out.
    bool isSigningUp() const noexcept;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void inputAttemptWhenModal() override;

    void buttonClicked(juce::Button* button) override;

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;

protected:
    virtual void updateOutline();
    virtual void updatePageDots();
    // Sends the e-mail editor's address off the message thread; on a 2xx
    // answer writes the signed-up key and fades in "Registered", otherwise
    // shows a failure notice. An empty address or one without "@" is not sent.
    virtual void submitSignUp();

    // The sign-up page's components, children of this wizard; not owned here
    // beyond that. Any may be null.
    void setSignUpComponents(juce::TextEditor* emailEditor, juce::Component* submitComponent,
                             juce::Component* furtherComponent);

private:
    void build(int pageWidth, int pageHeight, bool showLinkButton);
    void addPageDots();
    void addArrowButtons();
    void addLinkButton();
    void showPage(int index);
    void openLink();
    void signUpFinished(bool delivered);
    void showNotice(const char* name, const char* text);
    void close();

    WizardFrame& frame;
    const juce::String key;
    juce::Array<juce::Image> pages;
    SxImageButton* rightButton = nullptr;
    SxImageButton* leftButton = nullptr;
    SxThreeImageButton* linkButton = nullptr;
    juce::Component::SafePointer<juce::TextEditor> emailEditor;
    juce::Component::SafePointer<juce::Component> submitComponent, furtherComponent;
    juce::Component* pageDotHolder = nullptr;
    juce::Array<juce::ImageComponent*> pageDots;
    std::unique_ptr<EaseComponentAnimator> animator;
    juce::Path outline;
    int currentPage = 0;
    juce::String linkText;
    std::unique_ptr<SxInfoWizardSignUp> signUp;
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxInfoWizardController)
};
