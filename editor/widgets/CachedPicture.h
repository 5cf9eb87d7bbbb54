#pragma once

#include "resources/EmbeddedResources.h"

#include <juce_graphics/juce_graphics.h>

/** An embedded picture through JUCE's image cache, keyed by the address of its bytes, so every
    widget that shows it shares one decoded copy. An invalid image when the build lacks the file.
    Message thread only.
*/
inline juce::Image getCachedPicture (EmbeddedResources::Picture picture)
{
    const auto bytes = EmbeddedResources::get (picture);
    return bytes.data != nullptr && bytes.size > 0 ? juce::ImageCache::getFromMemory (bytes.data, bytes.size)
                                                   : juce::Image();
}
