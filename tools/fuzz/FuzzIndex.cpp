// "files.xml" in the settings folder, read when the preset store loads its index.
#include "FuzzSupport.h"
#include "presets/PresetManager.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = FuzzSupport::processor();
    const auto file = juce::File (p.getDataFolder()).getChildFile ("files.xml");
    FuzzSupport::writeInput (file, data, size);
    p.presetManager->loadIndex();
    return 0;
}
