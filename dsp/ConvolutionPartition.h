#pragma once

#include <juce_dsp/juce_dsp.h>

/** The head size of the convolution's non-uniform partitioning for the engine's response, for a
    preparation with the given maximum block size; a head of 0 is the uniform partitioning. The
    convolution keeps zero latency whichever is chosen. Any thread. */
juce::dsp::Convolution::NonUniform convolutionPartitionFor (int maximumBlockSize) noexcept;
