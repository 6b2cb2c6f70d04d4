/*
 * Puts a news button, a notices holder and a news controller on the frame and takes them off
 * again. Item counts travel from the controller through ControllerReports and the frame's
 * getNews() to the button, and a click travels back from the button to the controller's
 * controlChanged. Until a piece is built, the methods that use it return without doing anything.
 * The destroy methods may run twice, so the destructor calls them whether or not they ran before.
 */
#include "app/FrameNews.h"

#include "app/FrameLayout.h"
#include "app/GenericAppComponent.h"
#include "core/SxApplicationFolder.h"
#include "online/SxAdvertisementClass.h"
#include "online/SxNewsController.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxMainMenuButton.h"

namespace
{
    juce::File newsFolder()
    {
        // Without a program folder the result stays an empty File, rather than a News path built
        // on nothing.
        const auto programFolder = getApplicationFolder();
        return programFolder == juce::File() ? juce::File() : programFolder.getChildFile("News");
    }
}

// Passes the controller's reports on to the news part.
struct FrameNews::ControllerReports final : SxNewsControllerCallback
{
    explicit ControllerReports(GenericAppComponent& owner) : frame(owner) {}

    void newsCountChanged(int total, int unread) override { frame.getNews().newsCountChanged(total, unread); }
    bool openNewsPage(const juce::String& address) override { return FrameNews::openNewsPage(address); }

    GenericAppComponent& frame;
};

FrameNews::FrameNews(GenericAppComponent& owner) : frame(owner), reports(std::make_unique<ControllerReports>(owner))
{
}

FrameNews::~FrameNews()
{
    destroyNoticesHolder();
    destroyNewsListAndButton();
}

// --- The news button ---

void FrameNews::buildNewsButton()
{
    if (newsButton != nullptr)
        return;

    ownedNewsButton = std::make_unique<SxNotifyButton>("newsButton", sxGetInterfaceArt("topbar_news"),
                                                       "Shows the Latest News.");
    newsButton = ownedNewsButton.get();
    newsButton->setComponentID("newsButton");
    // The click action captures this, so the button must not outlive this object;
    // destroyNewsListAndButton sees to that.
    frame.getLayout().setClickAction(*newsButton, [this] { newsButtonClicked(newsButton); });
    frame.addChildComponent(newsButton);
    // The expression gives left, top, right and bottom: in a frame 1024 wide the button spans 790
    // to 840 across and 1 to 31 down.
    setBoundsFromExpression(newsButton, "parent.width - 234, 1, left + 50, top + 30");
}

void FrameNews::newsCountChanged(int total, int unread)
{
    if (newsButton == nullptr)
        return;
    // The total decides visibility and unread only the badge: 5 items with 0 unread keep the
    // button on show.
    newsButton->setVisible(total != 0);
    newsButton->setCount(unread);
}

// --- Publisher notices ---

void FrameNews::buildNoticesHolder()
{
    noticesHolder = std::make_unique<SxAdvertisementClass>();
    frame.addAndMakeVisible(noticesHolder.get());
    noticesHolder->setBounds(0, 0, 0, 0);
    noticesHolder->setCallback(&frame);
}

void FrameNews::startNoticesCheck()
{
    if (noticesHolder != nullptr)
        noticesHolder->startNotices();
}

void FrameNews::destroyNoticesHolder() { noticesHolder.reset(); }

// --- The news list ---

void FrameNews::buildNewsList()
{
    if (controller != nullptr)
        return;

    controller = std::make_unique<SxNewsController>(SxPublisherServer::fromSettings(frame.getMainSettings()),
                                                    frame.getProductIdentifier(), newsFolder());
    controller->callback = reports.get();
    frame.addChildComponent(controller.get());
    controller->setBounds(0, 0, 0, 0);
}

void FrameNews::startNews()
{
    if (controller != nullptr)
        controller->startNews();
}

void FrameNews::newsButtonClicked(juce::Component* button)
{
    if (controller != nullptr)
        controller->controlChanged(button);
}

void FrameNews::destroyNewsListAndButton()
{
    if (controller != nullptr)
    {
        // Cleared first, so that nothing the controller does while being taken down reaches the
        // news part.
        controller->callback = nullptr;
        frame.removeChildComponent(controller.get());
        controller.reset();
    }
    if (newsButton != nullptr)
        frame.removeChildComponent(newsButton);
    ownedNewsButton.reset();
    newsButton = nullptr;
}

bool FrameNews::openNoticePage(const juce::String& address) { return openWebAddressInBrowser(address); }

bool FrameNews::openNewsPage(const juce::String& address) { return openWebAddressInBrowser(address); }
