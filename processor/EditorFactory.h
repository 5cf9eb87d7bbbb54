#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PluginAudioProcessor;

/** Makes the editor window of a processor. Declared here and defined by the editor layer, so
    that the processor can open its window without depending on what the window holds.
    Message thread.
*/
juce::AudioProcessorEditor* createPluginEditor (PluginAudioProcessor& processor,
                                                juce::AudioProcessorValueTreeState& parameterTree);
