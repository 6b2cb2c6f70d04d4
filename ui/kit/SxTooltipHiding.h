#pragma once

// Hides the tip that a tooltip window on the desktop shows now. A call-out
// or an alert that opens calls it: otherwise the tip of the control it
// opened from stays drawn over it, or leaves a piece behind where it was.
void hideShownTooltips();
