#include "DemoLibrary.h"

#include <iostream>

// make-demo-library [folder]
// Writes the synthetic demo impulse-response library into the folder (default: the program's own
// impulse-response folder). Archives that already exist are left as they are.
int main (int argc, char** argv)
{
    if (argc > 2 || (argc == 2 && (juce::String (argv[1]) == "-h" || juce::String (argv[1]) == "--help")))
    {
        std::cout << "usage: make-demo-library [folder]\n"
                     "Writes synthetic (not measured) cabinet impulse responses into the folder, by default\n"
                     "the program's own impulse-response folder. Existing archives are never replaced.\n";
        return argc > 2 ? 2 : 0;
    }

    const auto folder = argc == 2 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                  : DemoLibrary::programIrFolder();

    const auto outcome = DemoLibrary::install (folder);

    std::cout << "make-demo-library: " << outcome.written.size() << " archive(s) written to "
              << folder.getFullPathName() << "\n";

    for (const auto& name : outcome.skipped)
        std::cout << "make-demo-library: " << name << " already exists, left as it is\n";

    for (const auto& name : outcome.failed)
        std::cerr << "make-demo-library: could not write " << name << "\n";

    return outcome.failed.isEmpty() ? 0 : 1;
}
