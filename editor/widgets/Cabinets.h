#pragma once

#include "resources/EmbeddedResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

//==============================================================================
/** The front of the chosen cabinet in one slot, chosen by the cabinet's size family ("112",
    "210", "212", "412") and the slot; every cabinet of a family shows the same picture and the two
    slots have pictures of their own. Reads no parameter and takes no mouse input.

    A picture is decoded the first time any instance shows it and then shared through JUCE's image
    cache, so opening an editor decodes only the pictures it shows (decoding all of them would
    take seconds and over 100 MB). Message thread only.
*/
class Cabinets : public juce::Component
{
public:
    explicit Cabinets (const juce::String& slotText);

    /** Shows the picture of a size family (the first three characters of the cabinet's archive base
        name); a family without a picture (the empty name of a cabinet that is not installed) shows
        nothing.
    */
    void showCabinet (const juce::String& key);

    void resized() override;

    /** The key table's key for a size family in a slot: "412" in slot "1" is "412_S1". */
    static juce::String pictureKey (const juce::String& sizeFamily, const juce::String& slotText);

    /** The picture shown; a null image when the family has none. */
    juce::Image getShownPicture() const { return cabinetImage.getImage(); }

    /** How many keys the picture table holds; showing a picture never adds one. */
    int getNumKeys() const noexcept { return (int) cabinetPictures.size(); }

private:
    juce::ImageComponent cabinetImage;
    juce::String slotText;
    std::map<juce::String, EmbeddedResources::Picture> cabinetPictures;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Cabinets)
};
