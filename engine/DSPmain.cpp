/*
 * Keeps only the parameter tree and ignores every catalogue pointer; prepare and processBlock do
 * nothing, so the audio passes through unchanged.
 */
#include "engine/DSPmain.h"

DSPmain::DSPmain (juce::AudioProcessorValueTreeState& tree,
                  juce::Array<juce::Array<juce::StringArray>>*,
                  juce::Array<juce::Array<int>>*,
                  juce::File*,
                  juce::Array<bool>*)
    : valueTreeState (tree)
{
}

void DSPmain::prepare (const juce::dsp::ProcessSpec&) {}

void DSPmain::processBlock (juce::AudioBuffer<float>&) {}
