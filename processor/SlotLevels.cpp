#include "dsp/DSPmain.h"
#include "processor/PluginProcessor.h"

float PluginAudioProcessor::slotLevelDb (int slot) const
{
    // The input peak keeps its last value while "power" is off, so without this check the slot
    // meters would go on showing the last level over silent output meters.
    if (powerParameter->load() == 0.0f || dspEngine == nullptr)
        return -100.0f;

    const auto input = inputPeak.load();

    if (input < 0.001f)
        return -100.0f;

    const auto& engine = *dspEngine;
    const auto peak = slot == 1 ? engine.irPeak1.load() * engine.slotGain1.load() * engine.mixWeight1.load()
                                : engine.irPeak2.load() * engine.slotGain2.load() * engine.mixWeight2.load();
    const auto level = peak * input;

    return level > 0.0f ? juce::jmax (20.0f * std::log10 (level), -100.0f) : -100.0f;
}

void PluginAudioProcessor::updateSlotLevels()
{
    slot1LevelDb.store (slotLevelDb (1));
    slot2LevelDb.store (slotLevelDb (2));
}
