#pragma once

// The eighteen easing curves of the animator and the scroller, by number:
//   0 sine in       1 sine out       2 sine in-out
//   3 quad in       4 quad out       5 quad in-out
//   6 circ in       7 circ out       8 circ in-out
//   9 back in      10 back out      11 back in-out
//  12 elastic in   13 elastic out   14 elastic in-out
//  15 bounce in    16 bounce out    17 bounce in-out
// Each gives the value at time t for begin value b, change c (end minus begin)
// and duration d. Arithmetic is single precision except the powers of 2.

// The curve of that number at t; 0 for a number outside 0-17.
float evaluateEasingCurve(int curve, float t, float b, float c, float d);

float easeSineIn(float t, float b, float c, float d);
float easeSineOut(float t, float b, float c, float d);
float easeSineInOut(float t, float b, float c, float d);
float easeQuadIn(float t, float b, float c, float d);
float easeQuadOut(float t, float b, float c, float d);
float easeQuadInOut(float t, float b, float c, float d);
float easeCircIn(float t, float b, float c, float d);
float easeCircOut(float t, float b, float c, float d);
float easeCircInOut(float t, float b, float c, float d);
float easeBackIn(float t, float b, float c, float d);
float easeBackOut(float t, float b, float c, float d);
float easeBackInOut(float t, float b, float c, float d);
float easeElasticIn(float t, float b, float c, float d);
float easeElasticOut(float t, float b, float c, float d);
float easeElasticInOut(float t, float b, float c, float d);
float easeBounceIn(float t, float b, float c, float d);
float easeBounceOut(float t, float b, float c, float d);
float easeBounceInOut(float t, float b, float c, float d);
