/*
 * Computes the area afresh from the side, so growth shows at once.
 */
#include "Shape.h"

int Shape::area() const
{
    return side * side;
}
