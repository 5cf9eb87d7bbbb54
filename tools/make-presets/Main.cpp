#include "PresetInstaller.h"

#include <juce_events/juce_events.h>

#include <iostream>

// make-presets [settings folder]
// Installs the shipped factory and artist presets into the settings folder (default: the program's
// own, through the folder layer), leaving each of the two preset folders alone when it already holds
// presets.
int main (int argc, char** argv)
{
    if (argc > 2 || (argc == 2 && (juce::String (argv[1]) == "-h" || juce::String (argv[1]) == "--help")))
    {
        std::cout << "usage: make-presets [settings folder]\n";
        return argc > 2 ? 2 : 0;
    }

    juce::ScopedJuceInitialiser_GUI juce;

    const auto settingsFolder = argc == 2 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                          : PresetInstaller::getDefaultSettingsFolder();

    const auto outcome = PresetInstaller::installPresets (settingsFolder);

    std::cout << "make-presets: " << outcome.written << " preset(s) written to "
              << settingsFolder.getFullPathName() << "\n";

    if (outcome.factorySkipped)
        std::cout << "make-presets: Presets/Factory already holds presets, left as it is\n";

    if (outcome.artistsSkipped)
        std::cout << "make-presets: Presets/Artists already holds presets, left as it is\n";

    if (outcome.failed)
    {
        std::cerr << "make-presets: some preset files could not be written\n";
        return 1;
    }

    return 0;
}
