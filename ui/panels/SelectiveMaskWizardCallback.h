#pragma once

class SelectMaskData;

// The owner of a selective-mask wizard: told once how the wizard ended.
class SelectiveMaskWizardCallback
{
public:
    // The user applied: the strokes and the traced curves, valid for the
    // duration of the call.
    virtual void maskApplied(const SelectMaskData& record) = 0;
    // The user dismissed the wizard (a click outside it, or Escape).
    virtual void maskCancelled() = 0;

protected:
    ~SelectiveMaskWizardCallback() = default;
};
