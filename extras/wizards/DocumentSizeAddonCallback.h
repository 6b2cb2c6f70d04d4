#pragma once

#include "core/SxGeometry.h"

class DocumentSizeAddon;

// The owner of a document size indicator: asked whether its call-out may
// open, told the size the user applied.
class DocumentSizeAddonCallback
{
public:
    virtual ~DocumentSizeAddonCallback() = default;
    // The size as (width, height, 1, 0, 0, 0), both at least 1.
    virtual void documentSizeChosen(DocumentSizeAddon* addon, SxPoint size) = 0;
    virtual bool canEditDocumentSize(DocumentSizeAddon* addon) = 0;
};
