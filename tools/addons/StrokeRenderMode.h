#pragma once

// What an add-on's renderStrokes draws.
enum class StrokeRenderMode
{
    finishedStrokes = 0,
    pendingPoints = 1, // the points added since the last take, in the current style
    currentStroke = 2,
    finishedThenCurrent = 3
};
