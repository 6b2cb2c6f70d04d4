#include "core/SxUtilities.h"
#include "layers/effect/TessarynEffect.h"

#include <gtest/gtest.h>

#include <memory>

// Saved data stores the bare run-time class name, so the helper must give
// exactly this text for the product effect's class.

// Polymorphic test classes: the helper must report the dynamic type.
struct SxUtilitiesTestLayerBase
{
    virtual ~SxUtilitiesTestLayerBase() = default;
};

struct SxUtilitiesTestEffectLayer : SxUtilitiesTestLayerBase
{
};

template <typename T>
struct SxUtilitiesTestHolder
{
};

TEST(SxRuntimeClassName, IsTheBareDemangledName)
{
    EXPECT_EQ(getRuntimeClassName(typeid(TessarynEffect)), "TessarynEffect");
    const TessarynEffect effect;
    EXPECT_EQ(getRuntimeClassName(effect), "TessarynEffect");
    const Layer& asLayer = effect;
    EXPECT_EQ(getRuntimeClassName(asLayer), "TessarynEffect");

    std::unique_ptr<SxUtilitiesTestLayerBase> layer = std::make_unique<SxUtilitiesTestEffectLayer>();
    EXPECT_EQ(getRuntimeClassName(*layer), "SxUtilitiesTestEffectLayer");

    EXPECT_EQ(getRuntimeClassName(typeid(SxUtilitiesTestHolder<TessarynEffect>)),
              "SxUtilitiesTestHolder<TessarynEffect>");
}
