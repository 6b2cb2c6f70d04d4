/*
 * Reports an Escape in the crop pane to its owner through the same controlChanged call that Apply
 * uses.
 */
#include "ui/panels/CancelCropDialogMessage.h"

#include "ui/kit/SxImageButton.h"
#include "ui/panels/CropController.h"

CancelCropDialogMessage::CancelCropDialogMessage(CropController* pane)
    : controller(pane), applyButton(pane != nullptr ? pane->getApplyButton() : nullptr)
{
}

void CancelCropDialogMessage::messageCallback()
{
    auto* pane = controller.getComponent();
    auto* button = applyButton.getComponent();
    if (pane == nullptr || button == nullptr || pane->owner == nullptr)
        return;
    // Both reports pass the same button, so its name tells them apart and must change first.
    button->setName(CropController::cancelButtonName);
    pane->owner->controlChanged(button);
}
