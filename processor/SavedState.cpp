#include "processor/PluginProcessor.h"
#include "library/CabinetTables.h"
#include "library/SafeXml.h"
#include "presets/PresetIndexIds.h"
#include "presets/PresetManager.h"

#include <cmath>

namespace
{
    // The names under which juce::AudioProcessorValueTreeState keeps a parameter in its state.
    const juce::Identifier parameterType { "PARAM" };
    const juce::Identifier parameterId { "id" };
    const juce::Identifier parameterValue { "value" };

    // A damaged project or preset can carry "nan" or "inf" as a parameter value, which the parameter
    // tree would pass straight on to the engine, or an exponent too long for JUCE's number parser,
    // which overflows the int it adds the digits up in. Only a decimal number as the tree writes
    // it, with an exponent of a few digits at most, and finite, is taken; anything else is left
    // out, so the parameter takes its default.
    bool isFiniteValue (const juce::String& text)
    {
        constexpr int maximumLength = 64, maximumExponentDigits = 4;
        const auto trimmed = text.trim();
        auto p = trimmed.getCharPointer();
        int digits = 0, exponentDigits = 0;

        const auto skipSign = [&p] { if (*p == '+' || *p == '-') ++p; };
        const auto countDigits = [&p] (int& count) { for (; p.isDigit(); ++p) ++count; };

        skipSign();
        countDigits (digits);

        if (*p == '.')
        {
            ++p;
            countDigits (digits);
        }

        if (*p == 'e' || *p == 'E')
        {
            ++p;
            skipSign();
            countDigits (exponentDigits);

            if (exponentDigits == 0 || exponentDigits > maximumExponentDigits)
                return false;
        }

        return digits > 0 && p.isEmpty() && trimmed.length() <= maximumLength && std::isfinite (trimmed.getDoubleValue());
    }

    // The tree a restore installs holds only what this program writes: the root's "path" and one
    // "PARAM" per parameter of the layout, each with its id and a finite value (none, so the
    // default, for a damaged one). A repeated attribute or a repeated parameter keeps its first
    // occurrence, so the values the parameters take are the values the next save writes back;
    // everything else in the document is left out.
    juce::ValueTree recognisedState (const juce::XmlElement& xml, juce::AudioProcessorValueTreeState& parameters)
    {
        juce::ValueTree state { juce::Identifier (PluginAudioProcessor::stateType) };

        if (xml.hasAttribute (PresetIndexIds::path.toString()))
            state.setProperty (PresetIndexIds::path, xml.getStringAttribute (PresetIndexIds::path.toString()), nullptr);

        juce::StringArray seen;

        for (const auto* element : xml.getChildIterator())
        {
            if (! element->getTagName().equalsIgnoreCase (parameterType.toString()))
                continue;

            const auto id = element->getStringAttribute (parameterId.toString());

            if (parameters.getParameter (id) == nullptr || seen.contains (id))
                continue;

            seen.add (id);

            juce::ValueTree parameter (parameterType);
            parameter.setProperty (parameterId, id, nullptr);

            const auto value = element->getStringAttribute (parameterValue.toString());

            if (element->hasAttribute (parameterValue.toString()) && isFiniteValue (value))
                parameter.setProperty (parameterValue, value.getDoubleValue(), nullptr);

            state.appendChild (parameter, nullptr);
        }

        // A parameter the block does not mention keeps its value. Its node carries that value, or
        // the next save would write the parameter without one and a later restore would reset it.
        for (auto* p : parameters.processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);

            if (ranged == nullptr || seen.contains (ranged->paramID))
                continue;

            juce::ValueTree parameter (parameterType);
            parameter.setProperty (parameterId, ranged->paramID, nullptr);
            parameter.setProperty (parameterValue, ranged->convertFrom0to1 (ranged->getValue()), nullptr);
            state.appendChild (parameter, nullptr);
        }

        return state;
    }
}

void PluginAudioProcessor::publishCabinetIndices()
{
    cabinet1Index.exchange ((int) cabinets1Parameter->load());
    cabinet2Index.exchange ((int) cabinets2Parameter->load());
    stateSyncPending.exchange (true);
}

bool PluginAudioProcessor::takeStateSync (int& cabinet1, int& cabinet2)
{
    if (! stateSyncPending.exchange (false))
        return false;

    const auto first = cabinet1Index.load();
    const auto second = cabinet2Index.load();

    // A restore in progress has withdrawn the indices; it raises the flag again when it ends.
    if (! juce::isPositiveAndBelow (first, CabinetTables::numCabinets) || ! juce::isPositiveAndBelow (second, CabinetTables::numCabinets))
    {
        stateSyncPending.exchange (true);
        return false;
    }

    cabinet1 = first;
    cabinet2 = second;
    return true;
}

void PluginAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = valueTreeState.copyState();

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);

    publishCabinetIndices();
}

void PluginAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The flag goes up at once, so that the slot panels accept the cabinets the restore brings even
    // when they are not installed, but with the indices withdrawn: whoever takes the flag before
    // the restore has ended finds nothing to apply and leaves it raised for the indices to come.
    cabinet1Index.exchange (-1);
    cabinet2Index.exchange (-1);
    stateSyncPending.exchange (true);

    // The tag is compared with the constant, never with the live tree, whose state another
    // restore may be replacing under the tree's lock at this moment.
    auto xml = SafeXml::parseStateBlock (data, (size_t) juce::jmax (0, sizeInBytes));

    if (xml != nullptr && xml->getTagName().equalsIgnoreCase (stateType))
    {
        valueTreeState.replaceState (recognisedState (*xml, valueTreeState));
        publishCabinetIndices();

        if (presetManager != nullptr)
            presetManager->stateFromHost.exchange (true);

        return;
    }

    // A refused block changes no parameter; the indices come back as the cabinets stand.
    publishCabinetIndices();
}
