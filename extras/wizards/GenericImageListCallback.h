#pragma once

class GenericImageList;

// Told by an image list, on the message thread, after the user chose an item.
class GenericImageListCallback
{
public:
    virtual ~GenericImageListCallback() = default;
    virtual void imageChosen(GenericImageList* list, int index)
    {
        (void) list;
        (void) index;
    }
};
