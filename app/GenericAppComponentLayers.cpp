#include "GenericAppComponentLayers.h"

GenericAppComponentLayers::GenericAppComponentLayers() = default;

GenericAppComponentLayers::~GenericAppComponentLayers() = default;

void GenericAppComponentLayers::postInitialise()
{
    startTimer(postInitialiseTimer, 100);
    createShareDialog();
}

void GenericAppComponentLayers::timerCallback(int timerId)
{
    stopTimer(timerId);
    switch (timerId)
    {
        case postInitialiseTimer:
            GenericAppComponent::postInitialise();
            break;
        case saveImageTimer:
            saveImage();
            break;
        case saveProjectTimer:
        case saveProjectFromMenuTimer:
            saveProject();
            break;
        default:
            handleFrameTimer(timerId);
            break;
    }
}

bool GenericAppComponentLayers::warnsAboutUnsavedProject() const { return false; }

void GenericAppComponentLayers::createShareDialog() {}
