#pragma once

// The program the application works for. The numbers are the stored ones:
// the hand-off and the frame's host tests use them, so they never change.
// anyHost and touch are questions, never a frame's own kind: anyHost asks
// whether any host is served, touch whether the kind is one of the two touch
// kinds.
enum class HostKind : int
{
    none = 0,
    anyHost = 1,
    plugIn = 2,        // the host plug-in (exchange files)
    aperture = 3,      // save-back over the opened file
    lightroom = 4,     // save-back over the opened file
    touchFirst = 5,
    touchSecond = 6,
    touch = 7,
    photos = 8,        // save-back, with the host's settings file
    paintShop = 9,     // exchange files
    photo = 10,        // exchange files
    otherExchange = 11 // exchange files
};

// The kind of a stored number. A number no kind has stays as it is: it
// matches only itself.
constexpr HostKind hostKindFromNumber(int number) noexcept { return static_cast<HostKind>(number); }

constexpr int hostKindNumber(HostKind kind) noexcept { return static_cast<int>(kind); }

// The host test: anyHost matches every hosted kind, touch the two touch
// kinds, any other asked kind only itself.
constexpr bool hostKindMatches(HostKind kind, HostKind asked) noexcept
{
    switch (asked)
    {
        case HostKind::anyHost:
            return kind == HostKind::plugIn || kind == HostKind::aperture || kind == HostKind::lightroom
                   || kind == HostKind::photos || kind == HostKind::paintShop || kind == HostKind::photo
                   || kind == HostKind::otherExchange;
        case HostKind::touch:
            return kind == HostKind::touchFirst || kind == HostKind::touchSecond;
        default:
            return kind == asked;
    }
}

// The kinds that hand the result back through the exchange files.
constexpr bool isExchangeHostKind(HostKind kind) noexcept
{
    return kind == HostKind::plugIn || kind == HostKind::paintShop || kind == HostKind::photo
           || kind == HostKind::otherExchange;
}
