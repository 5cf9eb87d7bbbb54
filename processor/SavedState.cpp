#include "processor/PluginProcessor.h"
#include "presets/PresetManager.h"

#include <cmath>

namespace
{
    // A damaged project or preset can carry "nan" or "inf" as a parameter value, which the parameter
    // tree would pass straight on to the engine. Such a value is dropped, so the parameter takes its
    // default as it does for a missing value.
    void dropNonFiniteValues (juce::XmlElement& state)
    {
        for (auto* param : state.getChildWithTagNameIterator ("PARAM"))
        {
            if (! param->hasAttribute ("value"))
                continue;

            const auto text = param->getStringAttribute ("value").trim().toLowerCase();
            const auto looksNonFinite = text.contains ("nan") || text.contains ("inf");

            if (looksNonFinite || ! std::isfinite (text.getDoubleValue()))
                param->removeAttribute ("value");
        }
    }
}

void PluginAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    stateSyncPending.exchange (true);

    auto state = valueTreeState.copyState();

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);

    cabinet1Index.exchange ((int) cabinets1Parameter->load());
    cabinet2Index.exchange ((int) cabinets2Parameter->load());
}

void PluginAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    stateSyncPending.exchange (true);

    auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (valueTreeState.state.getType()))
        return;

    dropNonFiniteValues (*xml);
    valueTreeState.replaceState (juce::ValueTree::fromXml (*xml));

    cabinet1Index.exchange ((int) cabinets1Parameter->load());
    cabinet2Index.exchange ((int) cabinets2Parameter->load());

    if (presetManager != nullptr)
        presetManager->stateFromHost.exchange (true);
}
