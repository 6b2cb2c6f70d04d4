// Stored crease records: the bytes as the plist text of one record, then what
// the crease renderers do with it (prepare it for a segment, save it again).
#include "fuzz/FuzzTarget.h"

#include "core/SxPropertySet.h"
#include "core/SxSegment.h"
#include "core/SxUntrustedText.h"
#include "imaging/strokes/SxCreaseData.h"

SX_FUZZ_TARGET(crease_data)
{
    SxFuzz::initialiseOnce();
    SxPropertySet parent;
    parent.setString("value", SxUntrustedText::fromBytes(data, size));

    SxCreaseData crease;
    crease.loadFromPropertySet(parent, "value");
    crease.prepare(SxSegment(SxPoint(3.0f, 4.0f), SxPoint(40.0f, 25.0f)), crease.seed);
    (void) crease.noise.evaluate(12.5f, 7.25f);

    const SxCreaseData copy(crease);
    copy.saveToPropertySet(parent, "crease");
    return 0;
}
