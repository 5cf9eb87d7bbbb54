#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PresetManager;

namespace kestrine
{

//==============================================================================
/** The part of the processor that the preset store and the menu bar know. They reach the
    processor only as a juce::AudioProcessor and, by a dynamic cast, as a MenuAudioProcessor.

    juce::AudioProcessor is a virtual base, so the most derived class constructs it.
*/
class MenuAudioProcessor : public virtual juce::AudioProcessor
{
public:
    /** @param treeToBeBuilt  the derived processor's parameter tree member, whose address is taken
                              before that member is constructed.
    */
    explicit MenuAudioProcessor (juce::AudioProcessorValueTreeState* treeToBeBuilt);
    ~MenuAudioProcessor() override;

    /** The derived processor's parameter tree. */
    virtual juce::AudioProcessorValueTreeState& getValueTreeState() = 0;

    /** The path of the settings folder (preset index, factory and artist presets). */
    virtual juce::String getDataFolder();

    /** The path of the user preset folder. */
    virtual juce::String getUserPresetFolder();

    /** Builds the preset store, replacing any store held before. Must run from the derived
        constructor's body so that the folder overrides are reached.
    */
    void createPresetManager();

    std::unique_ptr<PresetManager> presetManager;
    juce::String defaultPresetName { "Vantreli" };
    juce::String productCode { "tarnwickQE" };
    juce::AudioProcessorValueTreeState* valueTreeStatePointer = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuAudioProcessor)
};

} // namespace kestrine
