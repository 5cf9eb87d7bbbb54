#pragma once

#include <juce_core/juce_core.h>

namespace kestrine
{
/** The number text in front of a preset name: n + 1 (or n itself when zeroBased), at least two
    digits, followed by a dot: "00.", "01.", "100.". No upper bound. Any thread.
*/
juce::String formatPresetNumber (int number, bool zeroBased);
} // namespace kestrine
