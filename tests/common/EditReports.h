#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

//==============================================================================
/** Records every edit a processor reports to its host: a parameter change or the start of a
    gesture, as "<parameter ID> changed" or "<parameter ID> gesture" (a parameter without an ID, as
    a hosted plug-in's, goes by its name). Any thread.
*/
struct EditReports : public juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor* processor, int index, float) override
    {
        add (processor, index, "changed");
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* processor, int index) override
    {
        add (processor, index, "gesture");
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    /** The reports so far, oldest first; the list starts again empty. */
    juce::StringArray take()
    {
        const juce::ScopedLock lock (mutex);
        auto taken = reports;
        reports.clear();
        return taken;
    }

private:
    void add (juce::AudioProcessor* processor, int index, const char* what)
    {
        auto* parameter = processor->getParameters()[index];
        const auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        const auto name = withId != nullptr ? withId->paramID : parameter->getName (100);
        const juce::ScopedLock lock (mutex);
        reports.add (name + " " + what);
    }

    juce::CriticalSection mutex;
    juce::StringArray reports;
};
