#pragma once

#include "resources/EmbeddedResources.h"

#include <juce_graphics/juce_graphics.h>

/** An embedded picture through JUCE's image cache, keyed by the address of its bytes as
    juce::ImageCache::getFromMemory keys it, so every widget that shows it shares one decoded copy
    whichever of the two decoded it first. An invalid image when the build lacks the file.

    A PNG is decoded row by row straight into the picture, with the pixels JUCE's own decoder gives
    (premultiplied ARGB, or RGB without alpha): JUCE's decoder fills a whole-picture buffer first and
    clears the picture before copying, three passes over fresh memory where this makes one, which
    counts on the editor's first opening. Anything else goes through JUCE's decoders.
    Message thread only.
*/
juce::Image getCachedPicture (EmbeddedResources::Picture picture);

/** Decodes PNG bytes as above; an invalid image when they are no PNG this reads (an interlaced one
    included), so that the caller can hand them to JUCE. */
juce::Image decodePngRowByRow (const void* data, size_t size);
