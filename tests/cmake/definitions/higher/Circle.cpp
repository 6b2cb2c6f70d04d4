/*
 * Counts circles built from a radius, copies excluded, and doubles lengths and areas.
 */
#include "Circle.h"

#include "../lower/Shape.h"

int Circle::made = 0;

Circle::Circle(int r) : radius(r)
{
    ++made;
}

int Circle::diameter() const
{
    return 2 * radius;
}

int doubledArea(const Shape& shape)
{
    return 2 * shape.area();
}
