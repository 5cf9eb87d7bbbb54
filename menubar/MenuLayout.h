#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kestrine
{
/** Where the menu bar's parts sit, in the pixels of the full-size header picture; the buttons and
    the preset display draw themselves at half these bounds.
*/
namespace MenuLayout
{
    enum ButtonIndex
    {
        powerButton, homePageButton, infoButton, manualsButton, loadButton, presetMenuButton,
        previousButton, nextButton, saveButton, deleteButton, compareAButton, copyButton, compareBButton,
        numButtons
    };

    struct ButtonPlace
    {
        int x, y, width, height;
        bool isToggle;
    };

    inline constexpr ButtonPlace buttonPlaces[numButtons] =
    {
        {   20, 28, 46, 46, true  },
        {  102, 28, 46, 46, false },
        {  158, 25, 45, 45, false },
        {  210, 25, 56, 56, false },
        {  620, 26, 44, 44, false },
        {  710, 26, 44, 44, false },
        {  795, 29, 40, 40, false },
        { 1490, 29, 40, 40, false },
        { 1578, 29, 40, 40, false },
        { 1667, 26, 44, 44, false },
        { 1755, 32, 35, 35, true  },
        { 1810, 30, 35, 35, false },
        { 1865, 32, 35, 35, true  },
    };

    inline juce::Rectangle<int> buttonBounds (int index)
    {
        const auto& p = buttonPlaces[index];
        return { p.x, p.y, p.width, p.height };
    }

    inline const juce::Rectangle<int> presetDisplayBounds { 856, 31, 608, 40 };

    /** The scale at which the buttons and the display draw their bounds. */
    inline constexpr float partScale = 0.5f;

    /** Where the information window writes the version, in its own pixels. */
    inline const juce::Point<int> versionTextPosition { 353, 88 };
}
} // namespace kestrine
