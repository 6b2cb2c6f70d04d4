#pragma once

class SelectSourceWizard;

// The owner of a source wizard (a layer row): told when the wizard's image
// changes. The notification is empty by default.
class SelectSourceDelegate
{
public:
    // A new source image was loaded and placed over the working image.
    virtual void sourceImageChanged(SelectSourceWizard* wizard) { (void) wizard; }
    virtual ~SelectSourceDelegate() = default;
};
