#pragma once

class SxImageAlphaByte;

// Integer Gaussian of a mask, in place: b = |amount x 1.35| + 1, weights
// w(0) = 255 and w(k) = trunc(255 exp(-k^2 ln 255 / b^2)) for k up to
// ceil(b), first down each column and then along each row; the end pixels of
// a line stand for every position beyond it, and each result is the weighted
// sum divided by the sum of the weights (truncated). Lines are run-length
// encoded, so long runs of one value cost one step whatever the kernel.
// An amount of 0 or less, NaN or infinite changes nothing; a kernel longer
// than a line still needs memory in proportion to the line only.
void gaussianBlur(SxImageAlphaByte& mask, double amount);
