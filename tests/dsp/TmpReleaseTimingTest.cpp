/*
 * Times how long the engine takes to load each hostile entry shape for slot 1. The install step
 * writes archives where a run of slot 1's positions hold those shapes. Each shape is then loaded
 * twice: once through a slot panel's loadIR, and once through the host's parameters, waiting for
 * the worker to go idle. Per-shape times, the worst load and the construction and destruction
 * times are printed, not asserted.
 */
#include "dsp/EngineRig.h"
#include "common/HostileEntries.h"
#include <chrono>
using namespace EngineRig;
namespace
{
    constexpr int firstShapePosition = 60;
    double msSince (std::chrono::steady_clock::time_point t) { return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - t).count(); }
    // Searches every z, x and degree triple for the one whose positionId matches; an unmatched id
    // returns zeros.
    std::array<float, 3> positionParameters (const juce::String& id)
    {
        for (int z = 0; z >= -2; --z) for (int x = -6; x <= 6; ++x) for (int d = 0; d <= 2; ++d)
            if (positionId (z, x, d) == id) return { (float) z, (float) x, (float) d };
        return {};
    }
}
TEST (TmpRelease, HostileTimings)
{
    const auto shapes = HostileEntries::shapes();
    auto install = [&shapes] (const juce::File& folder)
    {
        auto mic = knownMicrophone (defaultCabinet1, defaultMicrophone1);
        mic.rawEntry = [&shapes] (const juce::String& id) -> std::optional<juce::MemoryBlock>
        {
            // Shape i sits at position index firstShapePosition + i; positions outside that run
            // return nullopt.
            const auto i = IrArchiveWriter::positionIndex (id) - firstShapePosition;
            if (! juce::isPositiveAndBelow (i, (int) shapes.size())) return std::nullopt;
            return shapes[(size_t) i].build (knownEntry (defaultCabinet1, defaultMicrophone1, id));
        };
        writeKnownArchive (folder, defaultCabinet1, { mic, knownMicrophone (defaultCabinet1, 8) });
        writeKnownArchive (folder, defaultCabinet2, { knownMicrophone (defaultCabinet2, defaultMicrophone2) });
    };
    // When HOSTILE_IR_OUT is set, the same archives are also written to that folder.
    if (const char* out = std::getenv ("HOSTILE_IR_OUT")) install (juce::File (out));

    auto t0 = std::chrono::steady_clock::now();
    Rig rig (install);
    std::cout << "construction " << msSince (t0) << " ms" << std::endl;
    rig.processor->prepareToPlay (48000.0, 512);
    rig.silentBlock();
    double worst = 0;
    for (size_t i = 0; i < shapes.size(); ++i)
    {
        const auto position = IrArchiveWriter::allPositionIds()[firstShapePosition + (int) i];
        auto t = std::chrono::steady_clock::now();
        rig.engine().loadIR (defaultCabinet1, defaultMicrophone1, position, "1");
        const auto panel = msSince (t);
        // Moves the slot to another entry first, so the parameter change that follows names an
        // entry the slot does not hold.
        rig.engine().loadIR (defaultCabinet1, defaultMicrophone1, "Z00_XL01_W00", "1");
        const auto v = positionParameters (position);
        t = std::chrono::steady_clock::now();
        auto* z = rig.processor->valueTreeState.getParameter ("micAimZ1");
        auto* x = rig.processor->valueTreeState.getParameter ("micAimX1");
        auto* d = rig.processor->valueTreeState.getParameter ("micDegree1");
        // Each of the three changes may start a load; waitForIdle covers them all, so worker time
        // includes every one.
        z->setValueNotifyingHost (z->convertTo0to1 (v[0])); x->setValueNotifyingHost (x->convertTo0to1 (v[1])); d->setValueNotifyingHost (d->convertTo0to1 (v[2]));
        ASSERT_TRUE (rig.engine().waitForIdle());
        const auto worker = msSince (t);
        worst = std::max ({ worst, panel, worker });
        std::cout << shapes[i].name << ": slot panel " << panel << " ms, parameters (worker) " << worker << " ms" << std::endl;
    }
    t0 = std::chrono::steady_clock::now();
    // Resetting destroys the processor, so the time measured is its destruction.
    rig.processor.reset();
    std::cout << "worst load " << worst << " ms; destruction " << msSince (t0) << " ms" << std::endl;
}
