#pragma once

class Shape;

// A class of the higher folder, and a free function there on the lower
// folder's class: both belong where they are defined.
class Circle
{
public:
    explicit Circle(int radius);
    int diameter() const;

    static int made;

private:
    int radius;
};

int doubledArea(const Shape& shape);
