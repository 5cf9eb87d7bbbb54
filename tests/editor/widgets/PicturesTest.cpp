/*
 * Tests the Cabinets and Microphones picture components. Each looks up its picture by a text key
 * built from a family or microphone name, the slot and, for microphones, the angle. The expected
 * image is the ImageCache entry for the matching embedded resource, fetched by cached(). The tests
 * check every known key, that unknown names or slots show a null picture without adding keys, the
 * microphone's offset for lateral position and distance in each slot, and that two components
 * share one decoded copy.
 */
#include "editor/widgets/Cabinets.h"
#include "editor/widgets/Microphones.h"
#include "editor/widgets/WidgetTestRig.h"
#include "resources/EmbeddedResources.h"

#include <gtest/gtest.h>

namespace
{
    // ImageCache returns the same image for the same bytes, so a match shows the component used
    // the shared entry.
    juce::Image cached (EmbeddedResources::Picture picture)
    {
        const auto bytes = EmbeddedResources::get (picture);
        return juce::ImageCache::getFromMemory (bytes.data, bytes.size);
    }
}

TEST (Cabinets, EveryFamilyInBothSlotsShowsItsOwnPicture)
{
    // The index into this array is the family number passed to cabinetFront.
    const char* families[] = { "112", "210", "212", "412" };

    for (int slot = 1; slot <= 2; ++slot)
    {
        Cabinets cabinets { juce::String (slot) };
        // The picture child stays hidden until the first showCabinet call.
        EXPECT_FALSE (cabinets.getChildComponent (0)->isVisible()) << "hidden until the first cabinet";

        for (int family = 0; family < 4; ++family)
        {
            cabinets.showCabinet (families[family]);
            EXPECT_EQ (cabinets.getShownPicture(), cached (EmbeddedResources::cabinetFront (family, slot)))
                << families[family] << " slot " << slot;
            EXPECT_TRUE (cabinets.getChildComponent (0)->isVisible());
        }
    }

    // Key is the family, then _S and the slot.
    EXPECT_EQ (Cabinets::pictureKey ("412", "1"), "412_S1");
    // The same family has different pictures in the two slots, so the slot part of the key
    // matters.
    EXPECT_NE (cached (EmbeddedResources::cabinetFront (3, 1)), cached (EmbeddedResources::cabinetFront (3, 2)));
}

TEST (Cabinets, UnknownFamiliesShowNothingAndAddNoKey)
{
    Cabinets cabinets ("2");
    cabinets.setBounds (0, 0, 339, 304);
    const auto keys = cabinets.getNumKeys();
    // 8 matches four families in each of two slots.
    EXPECT_EQ (keys, 8);

    // Near misses: empty, a prefix, an extension, a full key, no family, a trailing space; none
    // names a family.
    for (auto key : { "", "41", "4120", "412_S2", "999", "_S2", "112 " })
    {
        cabinets.showCabinet (key);
        EXPECT_TRUE (cabinets.getShownPicture().isNull()) << "'" << key << "'";
        // An unknown family leaves the child visible with a null picture, which paints no opaque
        // pixel.
        EXPECT_TRUE (cabinets.getChildComponent (0)->isVisible());
        EXPECT_TRUE (opaqueBounds (paintComponent (cabinets)).isEmpty());
    }

    EXPECT_EQ (cabinets.getNumKeys(), keys);
}

TEST (Microphones, EveryMicrophoneSlotAndAngleShowsItsOwnPicture)
{
    for (int slot = 1; slot <= 2; ++slot)
    {
        Microphones microphones { juce::String (slot) };
        EXPECT_TRUE (microphones.getChildComponent (0)->isVisible());
        EXPECT_TRUE (microphones.getShownPicture().isNull()) << "no picture until the first microphone";

        for (int index = 0; index < EmbeddedResources::numMicrophones; ++index)
        {
            // Angles outside 0 to 3 are tried too; the expected picture is whatever
            // microphonePicture gives for the same index, slot and angle.
            for (auto angle : { 0, 1, 2, 3, -1, 99 })
            {
                const juce::String name (EmbeddedResources::microphoneNames[index]);
                microphones.showMicrophone (name, angle, 0, 0);
                EXPECT_EQ (microphones.getShownPicture(), cached (EmbeddedResources::microphonePicture (index, slot, angle)))
                    << name << " slot " << slot << " angle " << angle;
            }
        }

        EXPECT_EQ (microphones.getNumKeys(), 72);
    }

    // Key is an underscore, the name, _S and the slot, then _ and the angle plus one: angle 2
    // gives suffix 3.
    EXPECT_EQ (Microphones::pictureKey ("421M", "2", 2), "_421M_S2_3");
    EXPECT_EQ (Microphones::pictureKey ("VR2", "1", 1), "_VR2_S1_2");
}

TEST (Microphones, UnknownNamesAndSlotsShowNothingAndAddNoKey)
{
    Microphones slot1 ("1");
    // Slot 3 is expected to show nothing for a name that slot 1 knows.
    Microphones slot3 ("3");

    for (auto name : { "", "58", "421", "57 ", "_57", "vr2" })
    {
        slot1.showMicrophone (name, 0, 0, 0);
        EXPECT_TRUE (slot1.getShownPicture().isNull()) << "'" << name << "'";
    }

    slot3.showMicrophone ("57", 0, 0, 0);
    EXPECT_TRUE (slot3.getShownPicture().isNull());
    // Failed lookups leave both counts at 72.
    EXPECT_EQ (slot1.getNumKeys(), 72);
    EXPECT_EQ (slot3.getNumKeys(), 72);
}

namespace
{
    // Expected picture offset, as fractions of the component's size, for a slot, lateral position
    // and distance.
    struct PlacementCase { const char* slot; int lateral, distance; float x, y; };

    // Mirrored pairs: at lateral 0 and distance -1 slot 1 moves 0.06 right and slot 2 0.06 left,
    // both 0.05 down; at lateral 6, distance -2 slot 1 moves 0.24 right while slot 2 does not move
    // sideways.
    const PlacementCase placementCases[] = {
        { "1", 0, 0, 0.0f, 0.0f },     { "2", 0, 0, 0.0f, 0.0f },
        { "1", 6, -2, 0.24f, 0.10f },  { "2", 6, -2, 0.0f, 0.10f },
        { "1", -6, 0, -0.12f, 0.0f },  { "2", -6, 0, -0.12f, 0.0f },
        { "1", 0, -1, 0.06f, 0.05f },  { "2", 0, -1, -0.06f, 0.05f },
        { "1", -6, -2, 0.0f, 0.10f },  { "2", -6, -2, -0.24f, 0.10f },
        { "1", 3, -1, 0.12f, 0.05f },  { "2", 1, -2, -0.10f, 0.10f },
    };
}

TEST (Microphones, PlacementFollowsLateralPositionDistanceAndSlot)
{
    for (const auto& c : placementCases)
    {
        // placement gives a unit-size rectangle whose origin is the offset.
        const auto place = Microphones::placement (c.slot, c.lateral, c.distance);
        EXPECT_NEAR (place.getX(), c.x, 1.0e-6f) << c.slot << " " << c.lateral << " " << c.distance;
        EXPECT_NEAR (place.getY(), c.y, 1.0e-6f) << c.slot << " " << c.lateral << " " << c.distance;
        EXPECT_EQ (place.getWidth(), 1.0f);
        EXPECT_EQ (place.getHeight(), 1.0f);

        // In pixels, at two sizes: the offset stays in proportion when the slot panel is resized.
        Microphones microphones (c.slot);
        microphones.setBounds (0, 0, 343, 304);
        microphones.showMicrophone ("57", 0, c.lateral, c.distance);
        // The picture keeps the component's size, offset by the rounded fraction: slot 1, lateral
        // 6, distance -2 at 343 x 304 gives (roundToInt(82.32), roundToInt(30.4)) = (82, 30).
        EXPECT_EQ (microphones.getPictureBounds(),
                   juce::Rectangle<int> (juce::roundToInt (c.x * 343.0f), juce::roundToInt (c.y * 304.0f), 343, 304));

        microphones.setSize (686, 608);
        // Doubled to 686 x 608 the same case gives (165, 61), so the offset scales with the panel.
        EXPECT_EQ (microphones.getPictureBounds(),
                   juce::Rectangle<int> (juce::roundToInt (c.x * 686.0f), juce::roundToInt (c.y * 608.0f), 686, 608));
    }
}

TEST (Pictures, TwoComponentsShareOneDecodedCopyOfEachPicture)
{
    Microphones first ("1"), second ("1");
    first.showMicrophone ("87", 1, 0, 0);
    second.showMicrophone ("87", 1, 0, 0);

    // The same pixel data, not two equal decodes.
    const juce::Image::BitmapData a (first.getShownPicture(), juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (second.getShownPicture(), juce::Image::BitmapData::readOnly);
    // Equal raw pixel pointers show both hold the same decoded buffer, not two equal decodes.
    EXPECT_EQ (a.data, b.data);
}
