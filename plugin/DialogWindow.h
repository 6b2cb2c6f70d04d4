#pragma once

#include "HostInterface.h"

#include <optional>

// "PLUGINDIALOG" on X11: a small window with a marquee bar and a Cancel
// button, sized from the dialog template's units, without a close box,
// transient for the host's window. It draws itself and turns X events into
// the dialog's messages; it knows nothing of what the messages do.
class DialogWindow
{
public:
    // None when no display can be opened: the dialog then runs headless.
    static std::optional<DialogWindow> open(HostWindowId owner);

    DialogWindow(DialogWindow&& other) noexcept;
    DialogWindow& operator=(DialogWindow&&) = delete;
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;
    ~DialogWindow();

    // Centred over the owner's area (or the screen), a third of the free
    // height down, kept inside the screen.
    void placeOverOwner();
    void show();
    void advanceMarquee();

    // The connection's descriptor, for the loop's poll.
    int connectionDescriptor() const;

    struct Message
    {
        uint32_t message;
        uintptr_t wordParameter;
    };

    bool hasPendingEvent();
    // Takes one pending X event: its dialog message, or none for an event the
    // dialog has no message for (it is handled here, as a redraw is).
    std::optional<Message> takeEvent();

    HostWindowId windowId() const;

    // Dialog units to pixels: 1.5 px per x unit, 1.625 px per y unit.
    static int pixelsX(int dialogUnits);
    static int pixelsY(int dialogUnits);

    // Two thirds of a caption button's width: how far the placement shifts left.
    static constexpr int captionButtonWidth = 24;

private:
    struct Connection;
    explicit DialogWindow(Connection* connection) : x(connection) {}
    void draw();

    Connection* x = nullptr;
};
