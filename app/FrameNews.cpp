#include "app/FrameNews.h"

#include "app/GenericAppComponent.h"
#include "core/SxApplicationFolder.h"

namespace
{
    juce::File newsFolder()
    {
        const auto programFolder = getApplicationFolder();
        return programFolder == juce::File() ? juce::File() : programFolder.getChildFile("News");
    }
}

FrameNews::FrameNews(GenericAppComponent& owner) : frame(owner)
{
    controller = std::make_unique<SxNewsController>(SxPublisherServer::fromSettings(frame.getMainSettings()),
                                                    frame.getProductIdentifier(), newsFolder());
    controller->callback = this;
    frame.addChildComponent(controller.get());
    controller->setBounds(0, 0, 0, 0);
}

FrameNews::~FrameNews()
{
    controller->callback = nullptr;
    frame.removeChildComponent(controller.get());
}

void FrameNews::start() { controller->startNews(); }

void FrameNews::newsButtonClicked(juce::Component* button) { controller->controlChanged(button); }

void FrameNews::newsCountChanged(int total, int unread) { frame.newsCountChanged(total, unread); }

bool FrameNews::openNewsPage(const juce::String& address) { return frame.openNewsPage(address); }
