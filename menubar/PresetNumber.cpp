/*
 * Formats a preset number: 4 one-based gives "05.", and 0 zero-based gives "00.".
 */
#include "menubar/PresetNumber.h"

namespace kestrine
{
juce::String formatPresetNumber (int number, bool zeroBased)
{
    const auto shown = zeroBased ? number : number + 1;
    return (shown < 10 && shown >= 0 ? "0" : "") + juce::String (shown) + ".";
}
} // namespace kestrine
