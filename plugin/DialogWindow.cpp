/*
 * Shows a small X11 dialog over a display connection of its own and translates its events into
 * dialog messages. open builds the windows unmapped, placeOverOwner positions them and show maps
 * them; after that the caller waits on the connection's descriptor and calls takeEvent while
 * hasPendingEvent is true. The X resources sit in one heap Connection that passes along when the
 * object is moved. The error handler and ownDisplay are process-wide, so there is room for one
 * open dialog at a time.
 */
#include "DialogWindow.h"

#include "PluginResources.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unistd.h>

namespace
{
    // A kind the template lacks yields its first item, so callers get a valid reference as long as
    // the template is not empty.
    const DialogItem& itemOf(DialogItemKind kind)
    {
        for (const DialogItem& item : PluginDialogTemplate::items)
            if (item.kind == kind)
                return item;
        return PluginDialogTemplate::items[0];
    }

    // The caption with its "&" mnemonic marker removed, and where the
    // underlined letter sits.
    struct Caption
    {
        // Zero-filled, and captionOf writes at most 31 characters, so the text stays terminated.
        char text[32] {};
        int underlined = -1;
    };

    // "E&xit" becomes "Exit" with underlined 1. Only the first "&" is a marker; a later one is
    // kept as text, and without a marker underlined stays -1.
    Caption captionOf(const char* marked)
    {
        Caption caption;
        int length = 0;
        for (const char* c = marked; *c != '\0' && length < int(sizeof caption.text) - 1; ++c)
        {
            if (*c == '&' && caption.underlined < 0)
            {
                caption.underlined = length;
                continue;
            }
            caption.text[length++] = *c;
        }
        return caption;
    }

    // Motif window-manager hints: move only, a title and a border, no menu
    // and so no close box.
    struct MotifHints
    {
        // The fields are longs because Xlib takes the data of a format 32 property as an array of
        // long, even where a long has 64 bits. Their order is the property's layout.
        unsigned long flags, functions, decorations;
        long inputMode;
        unsigned long status;
    };
    constexpr unsigned long motifFunctionsAndDecorations = 1 | 2;
    constexpr unsigned long motifFunctionMove = 4;
    constexpr unsigned long motifDecorBorderAndTitle = 2 | 8;

    constexpr int marqueeBlockWidth = 60;
    constexpr int marqueeStep = 12;

    XErrorHandler previousErrorHandler = nullptr;
    Display* ownDisplay = nullptr;

    // A request about a window the host gave that no longer exists must not
    // end the host: errors on our own connection are dropped, others go to
    // whatever handler was installed before.
    int ignoreOwnErrors(Display* display, XErrorEvent* error)
    {
        if (display == ownDisplay || previousErrorHandler == nullptr)
            return 0;
        return previousErrorHandler(display, error);
    }
}

struct DialogWindow::Connection
{
    Display* display = nullptr;
    Window owner = 0;
    Window dialog = 0;
    Window button = 0;
    Window marquee = 0;
    GC gc = nullptr;
    XFontStruct* font = nullptr;
    Atom deleteWindow = 0;
    // Total distance in pixels since opening; draw reduces it to a position in the bar.
    int marqueeOffset = 0;
    bool buttonPressed = false;
};

int DialogWindow::pixelsX(int dialogUnits) { return int(std::lround(dialogUnits * 1.5)); }
int DialogWindow::pixelsY(int dialogUnits) { return int(std::lround(dialogUnits * 1.625)); }

std::optional<DialogWindow> DialogWindow::open(HostWindowId owner)
{
    Display* display = XOpenDisplay(nullptr);
    // Nothing process-wide has changed yet, so this way out needs no undoing.
    if (display == nullptr)
        return std::nullopt;
    // Set before the handler is installed, since the handler compares against it to recognise
    // errors of this connection.
    ownDisplay = display;
    previousErrorHandler = XSetErrorHandler(&ignoreOwnErrors);

    auto* x = new Connection;
    x->display = display;
    x->owner = Window(owner);
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const unsigned long background = WhitePixel(display, screen);
    const unsigned long foreground = BlackPixel(display, screen);

    const DialogItem& dialog = itemOf(DialogItemKind::dialog);
    const DialogItem& button = itemOf(DialogItemKind::pushButton);
    const DialogItem& bar = itemOf(DialogItemKind::progressBar);

    XSetWindowAttributes attributes {};
    // Passed as a raw pixel value, which reads as red, green and blue on the usual true-colour
    // visual; no colour is allocated.
    attributes.background_pixel = 0xD4D0C8;
    attributes.event_mask = KeyPressMask | ExposureMask | PointerMotionMask | StructureNotifyMask | FocusChangeMask;
    x->dialog = XCreateWindow(display, root, 0, 0, unsigned(pixelsX(dialog.width)), unsigned(pixelsY(dialog.height)),
                              0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    x->button = XCreateSimpleWindow(display, x->dialog, pixelsX(button.x), pixelsY(button.y),
                                    unsigned(pixelsX(button.width)), unsigned(pixelsY(button.height)), 1, foreground,
                                    background);
    XSelectInput(display, x->button, ButtonPressMask | ButtonReleaseMask | ExposureMask | PointerMotionMask);
    x->marquee = XCreateSimpleWindow(display, x->dialog, pixelsX(bar.x), pixelsY(bar.y), unsigned(pixelsX(bar.width)),
                                     unsigned(pixelsY(bar.height)), 1, foreground, background);
    XSelectInput(display, x->marquee, ExposureMask | PointerMotionMask);

    XStoreName(display, x->dialog, dialog.text);
    const long processId = long(getpid());
    XChangeProperty(display, x->dialog, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&processId), 1);
    const Caption caption = captionOf(button.text);
    XStoreName(display, x->button, caption.text);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, x->dialog, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(dialog.text), int(std::strlen(dialog.text)));

    XSizeHints size {};
    size.flags = PMinSize | PMaxSize;
    // Equal minimum and maximum sizes tell the window manager that the dialog cannot be resized.
    size.min_width = size.max_width = pixelsX(dialog.width);
    size.min_height = size.max_height = pixelsY(dialog.height);
    XSetWMNormalHints(display, x->dialog, &size);

    const MotifHints motif { motifFunctionsAndDecorations, motifFunctionMove, motifDecorBorderAndTitle, 0, 0 };
    const Atom motifAtom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, x->dialog, motifAtom, motifAtom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&motif), 5);

    const Atom windowType = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom dialogType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display, x->dialog, windowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialogType), 1);
    const Atom modalState = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
    // Writing the state property directly works because the window is not mapped yet. Once it is
    // mapped, a change has to be requested from the window manager by a message to the root
    // window.
    XChangeProperty(display, x->dialog, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&modalState), 1);

    // With the protocol, the manager's close request arrives as a message
    // that the dialog ignores instead of the connection being killed.
    x->deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, x->dialog, &x->deleteWindow, 1);
    if (x->owner != 0)
        XSetTransientForHint(display, x->dialog, x->owner);

    x->gc = XCreateGC(display, x->dialog, 0, nullptr);
    x->font = XLoadQueryFont(display, "fixed");
    // Without the font the graphics context keeps its default one, and draw falls back to
    // estimated text measures.
    if (x->font != nullptr)
        XSetFont(display, x->gc, x->font->fid);
    XSetForeground(display, x->gc, foreground);
    return DialogWindow(x);
}

// The moved-from object holds a null x, which the destructor accepts but the other methods
// dereference, so it may only be destroyed.
DialogWindow::DialogWindow(DialogWindow&& other) noexcept : x(other.x) { other.x = nullptr; }

DialogWindow::~DialogWindow()
{
    if (x == nullptr)
        return;
    if (x->font != nullptr)
        XFreeFont(x->display, x->font);
    XFreeGC(x->display, x->gc);
    // Destroying the dialog also destroys its button and marquee windows.
    XDestroyWindow(x->display, x->dialog);
    XCloseDisplay(x->display);
    // Restored only after XCloseDisplay, because closing still sends the queued requests and can
    // bring in their errors, which the own handler has to drop.
    XSetErrorHandler(previousErrorHandler);
    previousErrorHandler = nullptr;
    ownDisplay = nullptr;
    delete x;
}

int DialogWindow::connectionDescriptor() const { return ConnectionNumber(x->display); }

HostWindowId DialogWindow::windowId() const { return x->dialog; }

void DialogWindow::placeOverOwner()
{
    Display* display = x->display;
    const int screen = DefaultScreen(display);
    const int screenWidth = DisplayWidth(display, screen);
    const int screenHeight = DisplayHeight(display, screen);
    int areaX = 0, areaY = 0, areaWidth = screenWidth, areaHeight = screenHeight;

    XWindowAttributes owner {};
    // An owner that is 0 or can no longer be queried leaves the area at the whole screen.
    if (x->owner != 0 && XGetWindowAttributes(display, x->owner, &owner) != 0)
    {
        Window child = 0;
        // The owner's own x and y are relative to its parent, which may be a window manager's
        // frame, so its origin is translated to root coordinates instead.
        XTranslateCoordinates(display, x->owner, RootWindow(display, screen), 0, 0, &areaX, &areaY, &child);
        areaWidth = owner.width;
        areaHeight = owner.height;
    }

    const DialogItem& dialog = itemOf(DialogItemKind::dialog);
    const int width = pixelsX(dialog.width);
    const int height = pixelsY(dialog.height);
    // On a 1920 by 1080 area at 0,0 a dialog of 300 by 100 would get left 810 - 16 = 794 and top
    // 980 / 3 = 326. A dialog taller than the area starts at the area's top.
    int left = areaX + (areaWidth - width) / 2 - captionButtonWidth * 2 / 3;
    int top = areaY + std::max(0, areaHeight - height) / 3;
    // The inner max keeps the upper limit from falling below 0, which std::clamp requires; a
    // dialog larger than the screen then starts at 0.
    left = std::clamp(left, 0, std::max(0, screenWidth - width));
    top = std::clamp(top, 0, std::max(0, screenHeight - height));
    XMoveWindow(display, x->dialog, left, top);

    XSizeHints position {};
    // This call replaces the hints set in open, so the size limits are repeated. The position
    // flags ask the window manager to keep these coordinates instead of choosing its own.
    position.flags = USPosition | PPosition | PMinSize | PMaxSize;
    position.x = left;
    position.y = top;
    position.min_width = position.max_width = width;
    position.min_height = position.max_height = height;
    XSetWMNormalHints(display, x->dialog, &position);
}

void DialogWindow::show()
{
    // The children are mapped first so that they appear together with the dialog.
    XMapSubwindows(x->display, x->dialog);
    XMapRaised(x->display, x->dialog);
    XFlush(x->display);
}

void DialogWindow::advanceMarquee()
{
    x->marqueeOffset += marqueeStep;
    draw();
}

void DialogWindow::draw()
{
    Display* display = x->display;
    XWindowAttributes bar {};
    if (XGetWindowAttributes(display, x->marquee, &bar) != 0 && bar.width > 0)
    {
        XClearWindow(display, x->marquee);
        const int travel = bar.width + marqueeBlockWidth;
        // The block enters from the left edge and leaves at the right. With a bar 240 wide, travel
        // is 300: offset 36 gives start -24 and a fill of 36 pixels from 0, offset 288 gives start
        // 228 and a fill of 12. start stays between -60 and 239, so the clipped width cannot turn
        // negative.
        const int start = x->marqueeOffset % travel - marqueeBlockWidth;
        XSetForeground(display, x->gc, 0x3278D2);
        // Two pixels stay free above and below the block, and its height is at least 1 even in a
        // very low bar.
        XFillRectangle(display, x->marquee, x->gc, std::max(0, start), 2,
                       unsigned(std::min(start + marqueeBlockWidth, bar.width) - std::max(0, start)),
                       unsigned(std::max(1, bar.height - 4)));
    }

    XWindowAttributes button {};
    if (XGetWindowAttributes(display, x->button, &button) != 0)
    {
        XClearWindow(display, x->button);
        // The marquee part leaves its blue in the shared graphics context, so the text colour has
        // to be set on each pass.
        XSetForeground(display, x->gc, BlackPixel(display, DefaultScreen(display)));
        const Caption caption = captionOf(itemOf(DialogItemKind::pushButton).text);
        const int length = int(std::strlen(caption.text));
        const int textWidth = x->font != nullptr ? XTextWidth(x->font, caption.text, length) : length * 6;
        const int ascent = x->font != nullptr ? x->font->ascent : 10;
        // XDrawString takes the baseline, not the top of the text. A height of 23 and an ascent of
        // 11 give 17, so the letters reach from about 6 to 17.
        const int baseline = (button.height + ascent) / 2;
        const int left = (button.width - textWidth) / 2;
        XDrawString(display, x->button, x->gc, left, baseline, caption.text, length);
        if (caption.underlined >= 0 && x->font != nullptr)
        {
            const int before = XTextWidth(x->font, caption.text, caption.underlined);
            const int letter = XTextWidth(x->font, caption.text + caption.underlined, 1);
            // XDrawLine includes its end point, hence the -1 to stop at the letter's last pixel.
            XDrawLine(display, x->button, x->gc, left + before, baseline + 1, left + before + letter - 1, baseline + 1);
        }
    }
    XFlush(display);
}

// XPending also sends queued requests and counts events Xlib has already read. Those no longer
// make the descriptor readable, so polling it alone would miss them.
bool DialogWindow::hasPendingEvent() { return XPending(x->display) > 0; }

std::optional<DialogWindow::Message> DialogWindow::takeEvent()
{
    XEvent event {};
    // Blocks when no event is queued, so hasPendingEvent should have answered true first.
    XNextEvent(x->display, &event);
    const auto command = [](int control) {
        // The control goes in the low 16 bits and the notification code above them: control 5 with
        // code 3 would give 0x30005.
        return Message { pluginMessageCommand, uintptr_t(control) | uintptr_t(pluginNotifyClicked) << 16 };
    };
    switch (event.type)
    {
        case Expose:
            // count tells how many Expose events of the same group still follow. Drawing waits for
            // the last one, as draw repaints everything, but each event yields a paint message.
            if (event.xexpose.count == 0)
                draw();
            return Message { pluginMessagePaint, 0 };
        case MotionNotify:
            return Message { pluginMessagePointerMove, 0 };
        case ButtonPress:
            // Any other press clears the flag, so pressing the right button while the left is held
            // cancels the click.
            x->buttonPressed = event.xbutton.window == x->button && event.xbutton.button == Button1;
            return Message { pluginMessagePointerMove, 0 };
        case ButtonRelease:
        {
            const bool click = x->buttonPressed && event.xbutton.window == x->button && event.xbutton.button == Button1;
            x->buttonPressed = false;
            if (click)
                return command(pluginControlCancel);
            return Message { pluginMessagePointerMove, 0 };
        }
        case KeyPress:
        {
            // Index 0 is the key without modifiers, so Shift does not change which key is seen.
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            if (key == XK_Escape)
                return command(pluginControlCancel);
            if (key == XK_Return || key == XK_KP_Enter)
                return command(pluginControlOk);
            // Alt+C, with Alt as the usual Mod1. The letter is written out here and not taken from
            // the caption's marker, so a new caption in the template needs a change here as well.
            if ((key == XK_c || key == XK_C) && (event.xkey.state & Mod1Mask) != 0)
                return command(pluginControlCancel);
            return Message { pluginMessageKey, uintptr_t(key) };
        }
        case ClientMessage:
            // Only reported: the window stays open until the object is destroyed.
            if (Atom(event.xclient.data.l[0]) == x->deleteWindow)
                return Message { pluginMessageCloseRequest, 0 };
            return std::nullopt;
        default:
            // Map, resize and focus events end here; they are taken off the queue without a
            // message.
            return std::nullopt;
    }
}
