#include "GenericAppComponent.h"

// --- Undo history ---

void GenericAppComponent::undo() {}
void GenericAppComponent::redo() {}
