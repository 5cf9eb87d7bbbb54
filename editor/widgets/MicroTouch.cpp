/*
 * Turns a mouse x over the cabinet into a lateral position -6..6 by walking a row of column limits
 * that shift with the slot's distance. The result is stored with a request flag for the owner to
 * collect, and a double click requests position 0.
 */
#include "editor/widgets/MicroTouch.h"
#include "dsp/ParameterIds.h"

#include <cstdlib>

namespace
{
    constexpr std::array<int, 12> slot1ColumnLimits { 111, 118, 125, 132, 139, 146, 153, 160, 167, 174, 181, 188 };

    // The first limit of the right-hand slot stays at 111, so its -5 column is the wide one.
    constexpr std::array<int, 12> slot2ColumnLimits { 111, 159, 166, 173, 180, 187, 194, 201, 208, 215, 222, 229 };
}

MicroTouch::MicroTouch (juce::AudioProcessorValueTreeState& tree, const juce::String& slot)
    : parameterTree (tree),
      slotText (slot)
{
    setWantsKeyboardFocus (true);
}

int MicroTouch::micAimXForMouse (int x, const juce::String& slot, int distance) noexcept
{
    const auto z = std::abs (distance);
    // Example: distance -2 gives z 2 and shift 41, so slot 1's first limit becomes 152 and slot
    // 2's first limit becomes 111 - 44 = 67.
    const auto shift = 18 * z + (z == 2 ? 5 : 0);

    for (int i = 0; i < 12; ++i)
    {
        const auto limit = slot == "1" ? slot1ColumnLimits[(size_t) i] + shift
                                       : slot2ColumnLimits[(size_t) i] - (shift + 3);

        if (x <= limit)
            return i - 6;
    }

    // An x past the twelfth limit falls in the thirteenth column, position 6.
    return 6;
}

void MicroTouch::micAimXFromMouse (int x)
{
    // A tree without the slot's distance reads as distance 0.
    int distance = 0;

    if (auto* raw = parameterTree.getRawParameterValue (ParameterIds::micAimZStem + slotText))
        distance = (int) raw->load();

    pendingMicAimX = micAimXForMouse (x, slotText, distance);
}

void MicroTouch::mouseDrag (const juce::MouseEvent& e)
{
    micAimXFromMouse (e.x);
    micAimXRequested = true;
}

void MicroTouch::mouseDoubleClick (const juce::MouseEvent&)
{
    pendingMicAimX = 0;
    micAimXRequested = true;
}
