#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>

//==============================================================================
/** A processor's parameters keyed by ID (a parameter without one goes by its name), so that a
    comparison that fails names the parameters that differ.
*/
using ParameterMap = std::map<juce::String, float>;

inline ParameterMap parameterMap (juce::AudioProcessor& p, const std::function<float (juce::AudioProcessorParameter&)>& valueOf)
{
    ParameterMap values;

    for (auto* parameter : p.getParameters())
    {
        const auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        values[withId != nullptr ? withId->paramID : parameter->getName (100)] = valueOf (*parameter);
    }

    return values;
}

/** Every parameter's current value, normalised. */
inline ParameterMap parameterValues (juce::AudioProcessor& p)
{
    return parameterMap (p, [] (juce::AudioProcessorParameter& parameter) { return parameter.getValue(); });
}

/** Every parameter's default value, normalised. */
inline ParameterMap defaultValues (juce::AudioProcessor& p)
{
    return parameterMap (p, [] (juce::AudioProcessorParameter& parameter) { return parameter.getDefaultValue(); });
}
