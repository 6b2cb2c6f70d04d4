#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Places a component by a relative-rectangle text of four terms, left, top,
// right and bottom ("0, 0, left + parent.width, top + 30"), and keeps the text
// on the component so that it can be read back and edited later. Terms may
// name "parent" or a sibling by its component ID. Once applied, the bounds
// follow whatever the terms refer to.
//
// A text that is not four well-formed terms is still kept, but the bounds stay
// where they are and any earlier expression stops applying. A null component
// is ignored.
void setBoundsFromExpression(juce::Component* component, const juce::String& expressionText);

// The last text given to setBoundsFromExpression, exactly; empty when none.
juce::String getBoundsExpression(const juce::Component* component);

// True when the text splits into exactly four non-empty terms that each parse
// as an expression.
bool isValidBoundsExpression(const juce::String& expressionText);
