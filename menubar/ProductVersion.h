#pragma once

#include <juce_core/juce_core.h>

namespace kestrine
{
/** The product's version text ("1.5.1"), taken from the project version the build is made with.
    Any thread.
*/
juce::String getProductVersion();
} // namespace kestrine
