#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

//==============================================================================
/** Puts a parameter's current value on a control without notifying anyone.

    JUCE's attachments show the value at once only when they are built on the message thread. An
    editor built on another thread under the message manager's lock (as JUCE's VST3 client on Linux
    builds it) gets the value later, as an ordinary change notification, after the owners have bound
    their callbacks, which would take it for a person's or a host's change and react with writes of
    their own. A control that already shows the value makes that late update change nothing.

    Message thread, or a thread holding the message manager's lock.
*/
namespace ParameterDisplay
{
    void show (juce::Slider&, const juce::RangedAudioParameter&);
    void show (juce::Button&, const juce::RangedAudioParameter&);
}
