// The property set's plist XML form (nested sets arrive as this text), with
// the image lists folded into its keys.
#include "fuzz/FuzzTarget.h"

#include "core/SxPropertySet.h"
#include "core/SxUntrustedText.h"

SX_FUZZ_TARGET(property_xml)
{
    SxFuzz::initialiseOnce();
    const auto text = SxUntrustedText::fromBytes(data, size);
    if (auto element = SxPropertySet::parseXmlText(text))
    {
        SxPropertySet set;
        set.fromPlistXml(*element);
        set.getPropertySetValue("EffectDictionary1");
        set.toPlistXml({});
    }
    return 0;
}
