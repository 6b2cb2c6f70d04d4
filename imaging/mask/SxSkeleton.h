#pragma once

class SxImageAlphaByte;

// Thins the mask's foreground (values of 200 and more) to one-pixel
// skeletons in place, by a table of the 3 x 3 neighbourhoods that may be
// removed. Each pass has four subiterations (north, south, west and east
// borders), each deciding every pixel on the neighbourhoods as they were
// before it; passes repeat until one removes nothing. Removed pixels become
// 0, all others keep their values.
void thinToSkeleton(SxImageAlphaByte& mask);
