#pragma once

class SelectSourceWizard;

// The owner of a source wizard (a layer row): told when the wizard's image
// changes. Both notifications are empty by default.
class SelectSourceDelegate
{
public:
    // Kept for owners that want more notifications; the wizard never calls it.
    virtual void sourceWizardNotification() {}
    // A new source image was loaded and placed over the working image.
    virtual void sourceImageChanged(SelectSourceWizard* wizard) { (void) wizard; }
    virtual ~SelectSourceDelegate() = default;
};
