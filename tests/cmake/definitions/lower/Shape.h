#pragma once

// A class of the lower folder; one of its members is (wrongly) defined in the
// higher folder.
class Shape
{
public:
    int area() const;
    void grow();

    int side = 1;
};
