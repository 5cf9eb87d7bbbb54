#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

//==============================================================================
/** The preset store of one processor instance.

    The folders, the index, selection, compare memories, saving and deleting are still to come; for
    now the store holds the flag that state restores raise and fills the compare memories, which is
    what the processor relies on during construction.
*/
class PresetManager
{
public:
    PresetManager (juce::AudioProcessor& processor,
                   juce::String settingsFolder,
                   juce::String userPresetFolder,
                   juce::AudioProcessorValueTreeState* valueTreeState,
                   juce::String defaultPresetName,
                   juce::String productCode);

    /** Fills both compare memories with the processor's current state. Message thread. */
    void resetCompareStates();

    /** Applies the initial preset. Not built yet: the processor keeps its defaults. */
    void selectInitialPreset();

    juce::String productCode;
    juce::AudioProcessor* processor = nullptr;
    int compareSlot = 0;
    juce::MemoryBlock compareStateA, compareStateB;
    juce::String settingsFolder, userPresetFolder;
    juce::String defaultPresetName;
    juce::String powerParameterId;
    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;

    /** Raised by every state restore that applied a parameter state; consumed by the menu bar. */
    std::atomic<bool> stateFromHost { false };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
