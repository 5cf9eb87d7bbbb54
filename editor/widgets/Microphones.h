#pragma once

#include "resources/EmbeddedResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

//==============================================================================
/** The chosen microphone of one slot, in front of the cabinet: a picture chosen by microphone,
    slot and angle, moved across the component by the lateral position (0.02 of the width per
    step) and the distance (0.06 of the width sideways, towards the middle of the editor for slot 1
    and the other way for slot 2, and 0.05 of the height down per step). Reads no parameter and
    takes no mouse input.

    A picture is decoded the first time any instance shows it and then shared through JUCE's image
    cache, so opening an editor decodes only the pictures it shows (decoding all of them would
    take seconds and over 100 MB). Message thread only.
*/
class Microphones : public juce::Component
{
public:
    explicit Microphones (const juce::String& slotText);

    /** Shows the microphone of that name at angle 0..2 (any other angle the third picture), lateral
        position -6..6 and distance -2..0. A name outside the twelve shows nothing.
    */
    void showMicrophone (const juce::String& name, int angle, int lateralPosition, int distance);

    void resized() override;

    /** The key table's key: "_" + name + "_S" + slot + "_" + 1, 2 or 3 for angle 0, 1, other. */
    static juce::String pictureKey (const juce::String& name, const juce::String& slotText, int angle);

    /** The picture's place as fractions of the component (x, y, 1, 1). */
    static juce::Rectangle<float> placement (const juce::String& slotText, int lateralPosition, int distance) noexcept;

    juce::Image getShownPicture() const { return microphoneImage.getImage(); }
    juce::Rectangle<int> getPictureBounds() const { return microphoneImage.getBounds(); }

    /** How many keys the picture table holds; showing a picture never adds one. */
    int getNumKeys() const noexcept { return (int) microphonePictures.size(); }

private:
    void placePicture();

    juce::ImageComponent microphoneImage;
    juce::String slotText;
    std::map<juce::String, EmbeddedResources::Picture> microphonePictures;
    float distanceShift = 0.0f;
    int shownLateralPosition = 0, shownDistance = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Microphones)
};
