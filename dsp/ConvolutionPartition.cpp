#include "dsp/ConvolutionPartition.h"

// JUCE's uniform partitioning cuts the response into pieces of the block size (three times that
// up to 128 samples), so at the small blocks guitarists monitor with, every block multiplies and
// adds a spectrum for each of dozens of pieces. A non-uniform partitioning convolves only a head of
// the response that way, still with zero latency, and the rest in head-sized pieces whose work
// comes once per head of audio, delayed by exactly the head's length so that the sum is the same
// convolution. A longer head means fewer tail pieces but a dearer head. The figures of
// bench/ConvolutionBench.cpp (the engine's 9644-sample stereo response at 48000 Hz, heads of at
// least the block size) put the cheapest head at 512 samples for blocks up to 64 and at 2048 for
// 128 and 256, at 0.15 (16 samples) to 0.9 (256 samples) times the uniform cost. From 512 samples
// on, the uniform pieces are already large and a second engine only adds work. JUCE prepares for
// the next power of two of the block size, so every size in a range costs like the range's top.
juce::dsp::Convolution::NonUniform convolutionPartitionFor (int maximumBlockSize) noexcept
{
    struct Range
    {
        int largestBlockSize;
        int headSize;
    };

    static constexpr Range ranges[] = { { 64, 512 }, { 256, 2048 } };

    for (const auto& range : ranges)
        if (maximumBlockSize <= range.largestBlockSize)
            return { range.headSize };

    return { 0 };
}
