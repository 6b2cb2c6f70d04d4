/*
 * Passes the delivered message to the frame, if one exists.
 */
#include "InitializeCompleteMessage.h"

#include "GenericAppComponent.h"

void InitializeCompleteMessage::messageCallback()
{
    if (auto* frame = getGenericAppComponent())
        frame->postInitialise();
}
