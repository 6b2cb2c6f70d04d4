#include "../lower/Shape.h"

// A member of the lower folder's class, defined a folder higher up.
void Shape::grow()
{
    ++side;
}
