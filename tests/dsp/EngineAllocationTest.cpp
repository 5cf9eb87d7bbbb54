#include "dsp/EngineRig.h"

#include <cstdlib>
#include <new>

using namespace EngineRig;

namespace
{
    thread_local bool countingAllocations = false;
    thread_local int allocationsCounted = 0;

    struct ScopedAllocationCount
    {
        ScopedAllocationCount()  { allocationsCounted = 0; countingAllocations = true; }
        ~ScopedAllocationCount() { countingAllocations = false; }
        int count() const        { return allocationsCounted; }
    };
}

// Counts the allocations of the thread that asks for counting; everything else goes to malloc.
void* operator new (std::size_t size)
{
    if (countingAllocations)
        ++allocationsCounted;

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void operator delete (void* p) noexcept              { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }

// Automation delivered on the audio thread renders there: while the spare pool lasts, neither the
// render nor the hand-over allocates.
TEST (EngineAllocation, RendersAndHandOversOnTheAudioThreadDoNotAllocate)
{
    Rig rig;
    rig.processor->prepareToPlay (48000.0, 256);
    rig.silentBlock (2, 256);
    ASSERT_TRUE (rig.engine().slot2Loaded.load());

    {
        ScopedAllocationCount sanity;
        auto probe = std::make_unique<int> (1);
        ASSERT_GT (sanity.count(), 0);
    }

    auto* pan = rig.processor->valueTreeState.getRawParameterValue ("pan1");
    juce::AudioBuffer<float> block (2, 256);

    for (int i = 0; i < 6; ++i)
    {
        pan->store ((float) (i * 7 - 20));
        block.clear();

        ScopedAllocationCount counter;
        rig.engine().parameterChanged ("pan1", 0.0f);
        const auto rendered = rig.engine().isImpulseResponsePending();
        rig.engine().processBlock (block);
        const auto handedOver = ! rig.engine().isImpulseResponsePending();
        EXPECT_EQ (counter.count(), 0) << "block " << i;
        EXPECT_TRUE (rendered && handedOver) << "block " << i;
    }
}
