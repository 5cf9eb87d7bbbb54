// A host's state block, straight into setStateInformation.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = FuzzSupport::processor();
    p.setStateInformation (data, (int) juce::jmin (size, (size_t) 1 << 20));
    FuzzSupport::checkParametersFinite (p);
    return 0;
}
