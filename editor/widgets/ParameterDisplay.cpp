/*
 * Copies a parameter's normalised value onto a slider as its real value, or onto a button as a
 * toggle state, and sends no change notification.
 */
#include "editor/widgets/ParameterDisplay.h"

namespace ParameterDisplay
{
    void show (juce::Slider& slider, const juce::RangedAudioParameter& parameter)
    {
        slider.setValue (parameter.convertFrom0to1 (parameter.getValue()), juce::dontSendNotification);
    }

    void show (juce::Button& button, const juce::RangedAudioParameter& parameter)
    {
        // The threshold JUCE's button attachment uses.
        button.setToggleState (parameter.getValue() >= 0.5f, juce::dontSendNotification);
    }
}
