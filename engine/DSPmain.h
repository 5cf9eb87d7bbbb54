#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

//==============================================================================
/** The engine between the parameter tree and the convolution.

    Only its outline exists so far: it is built, prepared and called for every block, and leaves
    the audio as it is.
*/
class DSPmain
{
public:
    DSPmain (juce::AudioProcessorValueTreeState& valueTreeState,
             juce::Array<juce::Array<juce::StringArray>>* positionTokens,
             juce::Array<juce::Array<int>>* microphoneEntryOffsets,
             juce::File* irFolder,
             juce::Array<bool>* cabinetUsesDefaultArchive);

    /** Thread that prepares playback, or the audio thread after a block-size change. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** The block step, for a buffer of at most two channels. Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer);

private:
    juce::AudioProcessorValueTreeState& valueTreeState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DSPmain)
};
