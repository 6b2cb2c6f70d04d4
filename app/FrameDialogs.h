#pragma once

class GenericAppComponent;

// The frame's two pop-ups: the preferences panel and the about box.
class FrameDialogs
{
public:
    explicit FrameDialogs(GenericAppComponent& frame);
    ~FrameDialogs();

    FrameDialogs(const FrameDialogs&) = delete;
    FrameDialogs& operator=(const FrameDialogs&) = delete;

    // The preferences panel "preferenceDialog" slides down from above the
    // top edge, centred, and holds the frame panel-modal; nothing while one
    // is open.
    void showPreferences();
    // The about box "aboutBox" over the canvas area; it goes at the first
    // click outside it.
    void showAboutBox();

private:
    GenericAppComponent& frame;
};
