// One deciphered archive entry, through the entry decoder.
#include "library/IrEntryReader.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const juce::MemoryBlock bytes (data, size);
    juce::AudioBuffer<float> buffer;
    IrEntryReader::decode (bytes, buffer, 9644);
    return 0;
}
