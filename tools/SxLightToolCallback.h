#pragma once

class SxLight;

// The owner of the lights a light tool edits, told after every change and
// every change of selection. Nothing in the program implements it yet.
class SxLightToolCallback
{
public:
    // The changed light, which is the selected one; null when none is selected.
    virtual void lightChanged(SxLight* light) = 0;
    // The newly selected light, or null for none.
    virtual void lightSelected(SxLight* light) = 0;

protected:
    ~SxLightToolCallback() = default;
};
