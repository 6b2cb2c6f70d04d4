#include "GenericAppComponent.h"

#include "core/SxGeometry.h"

// --- Opening, rendering and saving images ---

void GenericAppComponent::runRandomRender() {}
void GenericAppComponent::renderPreview() {}
void GenericAppComponent::renderComplete() {}
void GenericAppComponent::choosePhoto() {}
void GenericAppComponent::setUpPhotosMode() {}
void GenericAppComponent::openFiles(const juce::StringArray&) {}
bool GenericAppComponent::openImageFile(const juce::File&, bool) { return false; }
void GenericAppComponent::resetForNewImage() {}
void GenericAppComponent::saveImage() {}
void GenericAppComponent::afterImageShown() {}
void GenericAppComponent::showImageOnCanvas() {}
void GenericAppComponent::blendResultWithHostMask() {}
void GenericAppComponent::renderFullResolution() {}
void GenericAppComponent::requestStackRender(bool, const SxRect*) {}
float GenericAppComponent::getRenderScale() { return 1.0f; }

bool GenericAppComponent::handleImageTimer(int) { return false; }
