// A ".preset" file loaded by the preset store.
#include "FuzzSupport.h"
#include "presets/PresetManager.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = FuzzSupport::processor();
    const auto file = FuzzSupport::root().getChildFile ("input.preset");
    FuzzSupport::writeInput (file, data, size);
    p.presetManager->loadPresetFile (file);
    FuzzSupport::checkParametersFinite (p);
    return 0;
}
