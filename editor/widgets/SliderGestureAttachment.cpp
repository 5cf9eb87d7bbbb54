/*
 * Binds a slider to a parameter and keeps the slider's own moves apart from the parameter's
 * changes. The constructor gives the slider the parameter's text conversions, double-click default
 * and range, shows the current value without notifying anyone, and only then starts listening.
 * Parameter changes reach setValue through the storage's callback, which raises followingParameter
 * while the slider notifies synchronously, so sliderValueChanged writes nothing back. Any other
 * slider change is written as part of a gesture, and drags open and close that gesture.
 */
#include "editor/widgets/SliderGestureAttachment.h"

namespace
{
    /** The parameter's range in the slider's terms, keeping the parameter's own mapping and
        snapping, as JUCE's slider attachment builds it. */
    juce::NormalisableRange<double> sliderRangeFor (const juce::RangedAudioParameter& parameter)
    {
        // Each lambda gets its own mutable copy of this range and sets start and end to the bounds
        // the slider passes before converting, so the parameter's own mapping and snapping work
        // over whatever bounds the slider range holds.
        auto range = parameter.getNormalisableRange();

        auto convertFrom0To1 = [range] (double start, double end, double normalised) mutable
        {
            range.start = (float) start;
            range.end = (float) end;
            return (double) range.convertFrom0to1 ((float) normalised);
        };

        auto convertTo0To1 = [range] (double start, double end, double mapped) mutable
        {
            range.start = (float) start;
            range.end = (float) end;
            return (double) range.convertTo0to1 ((float) mapped);
        };

        auto snapToLegalValue = [range] (double start, double end, double mapped) mutable
        {
            range.start = (float) start;
            range.end = (float) end;
            return (double) range.snapToLegalValue ((float) mapped);
        };

        juce::NormalisableRange<double> sliderRange { (double) range.start, (double) range.end,
                                                      std::move (convertFrom0To1), std::move (convertTo0To1),
                                                      std::move (snapToLegalValue) };
        // These fields are copied so that code reading them straight from the slider's range sees
        // the parameter's values.
        sliderRange.interval = range.interval;
        sliderRange.skew = range.skew;
        sliderRange.symmetricSkew = range.symmetricSkew;
        return sliderRange;
    }
}

SliderGestureAttachment::SliderGestureAttachment (juce::RangedAudioParameter& param, juce::Slider& s,
                                                  juce::UndoManager* undoManager)
    : slider (s),
      parameter (param),
      storage (param, [this] (float newValue) { setValue (newValue); }, undoManager)
{
    // Typed text is parsed by the parameter into a normalised value, then mapped into the slider's
    // real range; the next line does the reverse for display.
    slider.valueFromTextFunction = [&param] (const juce::String& text) { return (double) param.convertFrom0to1 (param.getValueForText (text)); };
    slider.textFromValueFunction = [&param] (double value) { return param.getText (param.convertTo0to1 ((float) value), 0); };
    // A double click returns the parameter's default, mapped from normalised to the slider's
    // range.
    slider.setDoubleClickReturnValue (true, param.convertFrom0to1 (param.getDefaultValue()));
    slider.setNormalisableRange (sliderRangeFor (param));

    // The value is shown silently and the slider's valueChanged hook runs before the listener is
    // added, so neither setup step writes back to the parameter.
    sendInitialUpdate();
    slider.valueChanged();
    slider.addListener (this);
}

SliderGestureAttachment::~SliderGestureAttachment()
{
    // Stops callbacks before the storage member is destroyed after this body.
    slider.removeListener (this);
}

void SliderGestureAttachment::sendInitialUpdate()
{
    // Read here rather than through the storage, whose update comes later, as a change, when this
    // is not the message thread.
    slider.setValue (parameter.convertFrom0to1 (parameter.getValue()), juce::dontSendNotification);
}

void SliderGestureAttachment::setValue (float newValue)
{
    // The flag is restored on leaving, even when calls nest. Because the notification is
    // synchronous, listeners run inside this scope and see isFollowingParameter() true; an
    // asynchronous one would run after the reset and be written back as a gesture.
    const juce::ScopedValueSetter<bool> following (followingParameter, true);
    slider.setValue (newValue, juce::sendNotificationSync);
}

void SliderGestureAttachment::sliderValueChanged (juce::Slider*)
{
    // Skipping while following keeps a parameter change from echoing back to the parameter.
    if (! followingParameter)
        storage.setValueAsPartOfGesture ((float) slider.getValue());
}
