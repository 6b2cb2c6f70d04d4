/*
 * Copies the arguments as repaired text and builds a null-ended pointer array into those copies,
 * so the pointers last as long as the object.
 */
#include "ProgramArguments.h"

#include "core/SxUntrustedText.h"

#include <cstring>

ProgramArguments::ProgramArguments(int argc, const char* const* argv)
{
    for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; ++i)
    {
        const auto text = SxUntrustedText::fromBytes(argv[i], std::strlen(argv[i]));
        texts.push_back(text.toStdString());
        if (i > 0)
            afterProgramName.add(text);
    }
    // Pointers are taken only once texts is complete, since growing the vector can move the
    // strings and leave earlier pointers dangling.
    for (const auto& text : texts)
        pointers.push_back(text.c_str());
    pointers.push_back(nullptr);
}
