// Stored relief-lighting set-ups: the bytes as the plist text of a shading and
// of a light, then what their callers do with them (prepare, light a small
// relief, take the shadow offsets, save again).
#include "fuzz/FuzzTarget.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"
#include "core/SxUntrustedText.h"
#include "imaging/raster/FloatPlane.h"
#include "imaging/relief/SxMaterial.h"
#include "imaging/relief/SxShading.h"

SX_FUZZ_TARGET(light_shading)
{
    SxFuzz::initialiseOnce();
    SxPropertySet parent;
    parent.setString("value", SxUntrustedText::fromBytes(data, size));

    SxLight light;
    light.loadFromPropertySet(parent, "value");
    light.saveToPropertySet(parent, "light");

    SxShading shading;
    shading.loadFromPropertySet(parent, "value");
    shading.lights.add(new SxLight(light));

    SxImageRgbaBytes image(12, 9);
    image.fill(0x8060a0c0u);
    FloatPlane heights(12, 9);
    for (int i = 0; i < 12 * 9; ++i)
        heights.data[i] = (float) (i % 7) * 0.5f;
    SxMaterial material;
    material.setHeightMap(&heights, false);
    shading.prepareLights(image, material, true);
    const SxImageRgbaBytes source(image);
    shading.render(&source, image, nullptr, heights, material, 1.0f, nullptr);

    for (int i = 0; i < shading.lights.size(); ++i)
    {
        float offset[2] = { 0.0f, 0.0f };
        shading.lightShadowOffset(offset, 10.0f, (float) i);
        shading.lightShadowOffsetReversed(offset, 10.0f, (float) i);
    }
    shading.saveToPropertySet(parent, "shading");
    return 0;
}
