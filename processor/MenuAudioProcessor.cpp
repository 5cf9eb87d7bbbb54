/*
 * Base part of the processor that holds the parameter-tree pointer and builds the preset store.
 * The folder getters are virtual hooks, and createPresetManager passes their results, the tree
 * pointer, the default preset name and the product code into a new PresetManager.
 */
#include "processor/MenuAudioProcessor.h"
#include "presets/PresetManager.h"

namespace kestrine
{

MenuAudioProcessor::MenuAudioProcessor (juce::AudioProcessorValueTreeState* treeToBeBuilt)
    : valueTreeStatePointer (treeToBeBuilt)
{
}

MenuAudioProcessor::~MenuAudioProcessor() = default;

juce::String MenuAudioProcessor::getDataFolder()       { return {}; }
juce::String MenuAudioProcessor::getUserPresetFolder() { return {}; }

void MenuAudioProcessor::createPresetManager()
{
    auto userFolder = getUserPresetFolder();
    auto dataFolder = getDataFolder();

    // The old store is destroyed before the new one is made, so two stores never exist at once.
    presetManager.reset();
    presetManager = std::make_unique<PresetManager> (*this, dataFolder, userFolder, valueTreeStatePointer,
                                                     defaultPresetName, productCode);
}

} // namespace kestrine
