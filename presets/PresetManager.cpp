#include "presets/PresetManager.h"

PresetManager::PresetManager (juce::AudioProcessor& p,
                              juce::String settings,
                              juce::String userFolder,
                              juce::AudioProcessorValueTreeState* tree,
                              juce::String defaultName,
                              juce::String code)
    : productCode (std::move (code)),
      processor (&p),
      settingsFolder (std::move (settings)),
      userPresetFolder (std::move (userFolder)),
      defaultPresetName (std::move (defaultName)),
      valueTreeState (tree)
{
}

void PresetManager::resetCompareStates()
{
    processor->getStateInformation (compareStateA);
    processor->getStateInformation (compareStateB);
}

void PresetManager::selectInitialPreset()
{
}
