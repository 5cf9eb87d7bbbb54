/*
 * Maps a microphone name, slot and angle to an embedded picture through a key table filled once at
 * construction. The picture is placed by relative bounds derived from its lateral position and
 * distance. showMicrophone stores the position and distance, so resized can recompute the
 * placement from the same numbers.
 */
#include "editor/widgets/Microphones.h"
#include "editor/widgets/CachedPicture.h"

#include <cmath>

Microphones::Microphones (const juce::String& slot)
    : slotText (slot)
{
    for (int i = 0; i < 72; ++i)
    {
        // The 72 pictures are taken as consecutive enum values starting at firstMicrophonePicture,
        // and each is stored under its info key.
        const auto picture = (EmbeddedResources::Picture) ((int) EmbeddedResources::Picture::firstMicrophonePicture + i);
        microphonePictures.emplace (EmbeddedResources::info (picture).key, picture);
    }

    // Scaling a picture to the area costs a millisecond or more; the component keeps the scaled
    // result, which stays valid while the picture only moves.
    microphoneImage.setBufferedToImage (true);
    addAndMakeVisible (microphoneImage);
}

juce::String Microphones::pictureKey (const juce::String& name, const juce::String& slot, int angle)
{
    const auto angleDigit = angle == 0 ? "1" : (angle == 1 ? "2" : "3");
    return "_" + name + "_S" + slot + "_" + angleDigit;
}

juce::Rectangle<float> Microphones::placement (const juce::String& slot, int lateralPosition, int distance) noexcept
{
    // Example: slot 1, lateral position 3, distance -2 gives x = 0.06 + 0.12 = 0.18 and y = 0.10.
    // Slot 2 with the same values gives x = 0.06 - 0.12 = -0.06.
    const auto distanceShift = (float) (slot == "1" ? -distance : distance) * 0.06f;
    return { 0.02f * (float) lateralPosition + distanceShift, 0.05f * (float) std::abs (distance), 1.0f, 1.0f };
}

void Microphones::showMicrophone (const juce::String& name, int angle, int lateralPosition, int distance)
{
    shownLateralPosition = lateralPosition;
    shownDistance = distance;
    distanceShift = (float) (slotText == "1" ? -distance : distance) * 0.06f;

    const auto found = microphonePictures.find (pictureKey (name, slotText, angle));
    // A key missing from the table sets an empty image, so nothing shows.
    microphoneImage.setImage (found != microphonePictures.end() ? getCachedPicture (found->second) : juce::Image(),
                              juce::RectanglePlacement::centred);
    placePicture();
}

void Microphones::resized()
{
    placePicture();
}

void Microphones::placePicture()
{
    const auto place = placement (slotText, shownLateralPosition, shownDistance);
    microphoneImage.setBoundsRelative (place.getX(), place.getY(), place.getWidth(), place.getHeight());
}
