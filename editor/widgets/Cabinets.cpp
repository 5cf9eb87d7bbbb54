#include "editor/widgets/Cabinets.h"
#include "editor/widgets/CachedPicture.h"

Cabinets::Cabinets (const juce::String& slot)
    : slotText (slot)
{
    for (int i = 0; i < 8; ++i)
    {
        const auto picture = (EmbeddedResources::Picture) ((int) EmbeddedResources::Picture::firstCabinetFront + i);
        cabinetPictures.emplace (EmbeddedResources::info (picture).key, picture);
    }

    // Scaling a front to the picture area costs a millisecond or more; the component keeps the
    // scaled result and draws that until the picture or the size changes.
    cabinetImage.setBufferedToImage (true);
    addChildComponent (cabinetImage);
}

juce::String Cabinets::pictureKey (const juce::String& sizeFamily, const juce::String& slot)
{
    return sizeFamily + "_S" + slot;
}

void Cabinets::showCabinet (const juce::String& key)
{
    const auto found = cabinetPictures.find (pictureKey (key, slotText));
    cabinetImage.setImage (found != cabinetPictures.end() ? getCachedPicture (found->second) : juce::Image(),
                           juce::RectanglePlacement::centred);
    cabinetImage.setVisible (true);
}

void Cabinets::resized()
{
    cabinetImage.setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
}
