/*
 * Copies the .cab archives from the folder named by HOSTILE_IR_OUT into the test's
 * impulse-response folder, hosts the bundle's one VST3 plug-in, and times its construction,
 * processing and destruction. Each block carries a unit impulse in both channels and must come out
 * finite. After 50 blocks on the starting settings, three parameters are stepped through 14 table
 * positions at 40 blocks each.
 */
#include "common/TestFolders.h"
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <chrono>
namespace { double msSince (std::chrono::steady_clock::time_point t) { return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - t).count(); } }
TEST (TmpHostileHost, LoadsEveryHostileEntry)
{
    const char* source = std::getenv ("HOSTILE_IR_OUT");
    ASSERT_NE (source, nullptr);
    TestFolders folders;
    folders.irFolder().createDirectory();
    // Only files directly in the folder are taken, and a failed copy stops the test.
    for (const auto& f : juce::File (source).findChildFiles (juce::File::findFiles, false, "*.cab"))
        ASSERT_TRUE (f.copyFileTo (folders.irFolder().getChildFile (f.getFileName())));

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    // Three parents up from the binary is the bundle folder, which is what the format scans.
    format.findAllTypesForFile (types, juce::File (TARNWICK_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory().getFullPathName());
    ASSERT_EQ (types.size(), 1);
    juce::String error;
    auto t0 = std::chrono::steady_clock::now();
    auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 256, error);
    ASSERT_NE (instance, nullptr);
    std::cout << "construction " << msSince (t0) << " ms" << std::endl;
    instance->setPlayConfigDetails (2, 2, 48000.0, 256);
    instance->prepareToPlay (48000.0, 256);
    const auto& parameters = instance->getParameters();
    auto* x = parameters[21]; auto* z = parameters[22]; auto* d = parameters[23];
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    double worstBlock = 0, total = 0;
    auto run = [&] (int blocks) {
        for (int b = 0; b < blocks; ++b) {
            buffer.clear(); buffer.setSample (0, 0, 1.0f); buffer.setSample (1, 0, 1.0f);
            auto t = std::chrono::steady_clock::now();
            instance->processBlock (buffer, midi);
            // worstBlock and total cover every call of run, including the first 50 blocks.
            const auto ms = msSince (t); worstBlock = std::max (worstBlock, ms); total += ms;
            for (int c = 0; c < 2; ++c) for (int i = 0; i < 256; ++i) ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
        }
    };
    run (50);
    // Positions 60.. of slot 1 hold the hostile shapes: index = z*39 + x*3 + d in table order
    // (Z00, Z01, Z02; XC00, XL01..XL06, XR01..XR06; W00..W02).
    t0 = std::chrono::steady_clock::now();
    for (int p = 60; p < 60 + 14; ++p)
    {
        // For p = 60: zi = 1, lateral = 21 / 3 = 7, di = 0; lateral 7 is past 6, so xValue = 7 - 6
        // = 1.
        const int zi = p / 39, lateral = (p % 39) / 3, di = p % 3;
        const int xValue = lateral == 0 ? 0 : (lateral <= 6 ? -lateral : lateral - 6);
        // For p = 60, z gets (-1 + 2) / 2 = 0.5, x gets (1 + 6) / 12 ≈ 0.583 and d gets 0.
        z->setValueNotifyingHost ((float) (-zi + 2) / 2.0f);
        x->setValueNotifyingHost ((float) (xValue + 6) / 12.0f);
        d->setValueNotifyingHost ((float) di / 2.0f);
        std::cout << "position " << p << ": " << z->getCurrentValueAsText() << " " << x->getCurrentValueAsText() << " " << d->getCurrentValueAsText() << std::endl;
        run (40);
    }
    // The elapsed time also includes the parameter changes and printing, not only the blocks.
    std::cout << "automation through 14 hostile entries with 560 blocks: " << msSince (t0) << " ms; worst block " << worstBlock << " ms" << std::endl;
    instance->releaseResources();
    t0 = std::chrono::steady_clock::now();
    instance.reset();
    std::cout << "destruction " << msSince (t0) << " ms" << std::endl;
}
