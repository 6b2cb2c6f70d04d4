/*
 * Starts the program, giving the runner a function that creates the application.
 */
#include "app/GenericApplication.h"

namespace
{
    juce::JUCEApplicationBase* createTessaryn() { return new Tessaryn(); }
}

int main(int argc, char* argv[]) { return runGenericApplication(argc, argv, &createTessaryn, "Tessaryn Art"); }
