#pragma once

#include <functional>

// Runs body(begin, end) over the items 0..count - 1, split into bands on
// OpenCV's thread pool when the work is large enough to pay for it, on the
// calling thread otherwise. The bands must not depend on each other: every
// split gives the same result as one band.
void forEachBand(int count, double workPerItem, const std::function<void(int begin, int end)>& body);

// Runs body(begin, end) over the rows 0..count - 1 in bands of consecutive
// rows, bandsPerThread of them for each of OpenCV's threads: for a body that
// carries work from one row of its band to the next. As with forEachBand,
// every split must give the same result.
void forEachRowBand(int count, int bandsPerThread, double workPerRow,
                    const std::function<void(int begin, int end)>& body);
