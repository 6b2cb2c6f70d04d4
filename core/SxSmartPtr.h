#pragma once

#include <memory>

// Intrusive reference count shared by the raster types. Not atomic: a raster
// belongs to one thread at a time and is handed over whole.
class SxSmartPtr
{
public:
    SxSmartPtr() = default;
    SxSmartPtr(const SxSmartPtr&) : referenceCount(1) {}
    SxSmartPtr& operator=(const SxSmartPtr&) { return *this; }
    virtual ~SxSmartPtr() = default;

    virtual void retain() { ++referenceCount; }

    // Deletes the object when the last reference goes.
    virtual void release()
    {
        if (referenceCount == 1)
        {
            referenceCount = 0;
            delete this;
            return;
        }
        --referenceCount;
    }

    int getReferenceCount() const noexcept { return referenceCount; }

protected:
    int referenceCount = 1;
};

// Gives one reference back when a std::unique_ptr lets go of the object.
// The type need only be complete where the pointer lets go, so an owner may
// declare an SxOwned member of a type it only forward-declares.
struct SxReleaser
{
    template <typename T>
    void operator()(T* object) const
    {
        if (object != nullptr)
            object->release();
    }
};

template <typename T>
using SxOwned = std::unique_ptr<T, SxReleaser>;
