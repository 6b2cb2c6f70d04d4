#pragma once

// The settings of one directional stroke pass, shared by every pass of a
// render (only the motion angle differs from pass to pass). Lengths and radii
// are in pixels of the image drawn on; the smoothing is counted in steps of
// docScale (the image's longer side / 1024).
struct SxStrokePassSettings
{
    float smoothLength = 0.0f;    // steps along the orientation field
    float motionLength = 0.0f;    // motion blur along the pass's angle
    float sharpenRadius = 0.0f;   // unsharp mask on the colours
    float sharpenAmount = 0.0f;
    float lightnessRadius = 0.0f; // unsharp mask on the Lab lightness alone
    float lightnessAmount = 0.0f;
    float docScale = 1.0f;
};
