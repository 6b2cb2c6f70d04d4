#pragma once

#include "ui/kit/SxComponent.h"

// The kit's rounded dark panel: a body with a white outline, an optional
// header band, an optional footer band and an optional soft drop shadow.
class SxRoundedComponent : public SxComponent
{
public:
    SxRoundedComponent(const juce::String& componentName, bool hasHeader, bool hasShadow, bool hasFooter);

    void paint(juce::Graphics& g) override;
    void resized() override;

    // Rebuilds the three paths from the current size; makes the shadow image
    // once, at the first size with a positive width and height.
    virtual void rebuildShape();

    // The radius of the body's and the header's corners; rebuilds the shape.
    void setCornerSize(float newCornerSize);
    float getCornerSize() const noexcept { return cornerSize; }
    // The outline's stroke width; rebuilds nothing.
    void setOutlineThickness(float thickness);
    float getOutlineThickness() const noexcept { return outlineThickness; }
    // The footer band's height; rebuilds the shape.
    void setFooterHeight(int height);
    int getFooterHeight() const noexcept { return footerHeight; }

    const juce::Image& getShadowImage() const noexcept { return shadowImage; }
    const juce::Path& getBodyPath() const noexcept { return bodyPath; }

    static constexpr int shadowInset = 30;
    static constexpr int plainInset = 2;
    static constexpr float defaultCornerSize = 10.0f;
    static constexpr int headerHeight = 25;
    static constexpr float shadowRadius = 25.0f;

protected:
    bool hasHeader;
    bool hasShadow;
    bool hasFooter;
    float cornerSize = defaultCornerSize;
    float outlineThickness = 3.0f;
    int footerHeight = 30;
    juce::Path bodyPath, headerPath, footerPath;
    juce::Image shadowImage;
};
