#include "dsp/EngineRig.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>

using namespace EngineRig;

// The test executable is linked with --wrap for malloc, calloc, realloc and free (see
// CMakeLists.txt), so that JUCE's heap blocks are counted along with operator new and delete.
extern "C"
{
    void* __real_malloc (std::size_t);
    void* __real_calloc (std::size_t, std::size_t);
    void* __real_realloc (void*, std::size_t);
    void __real_free (void*);
}

namespace
{
    // The counters of the thread that asks for counting, or none.
    thread_local std::atomic<int>* allocationCounter = nullptr;
    thread_local std::atomic<int>* freeCounter = nullptr;

    void noteAllocation() noexcept
    {
        if (auto* counter = allocationCounter)
            counter->fetch_add (1, std::memory_order_relaxed);
    }

    void noteFree (void* p) noexcept
    {
        if (auto* counter = freeCounter; counter != nullptr && p != nullptr)
            counter->fetch_add (1, std::memory_order_relaxed);
    }

    struct ScopedAllocationCount
    {
        explicit ScopedAllocationCount (std::atomic<int>& allocations) { allocationCounter = &allocations; }
        ScopedAllocationCount (std::atomic<int>& allocations, std::atomic<int>& frees)
        {
            allocationCounter = &allocations;
            freeCounter = &frees;
        }
        ~ScopedAllocationCount()
        {
            allocationCounter = nullptr;
            freeCounter = nullptr;
        }
    };
}

extern "C"
{
    void* __wrap_malloc (std::size_t size)                  { noteAllocation(); return __real_malloc (size); }
    void* __wrap_calloc (std::size_t count, std::size_t size) { noteAllocation(); return __real_calloc (count, size); }
    void* __wrap_realloc (void* p, std::size_t size)        { noteAllocation(); return __real_realloc (p, size); }
    void __wrap_free (void* p)                              { noteFree (p); __real_free (p); }
}

void* operator new (std::size_t size)
{
    noteAllocation();

    if (auto* p = __real_malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void operator delete (void* p) noexcept              { noteFree (p); __real_free (p); }
void operator delete (void* p, std::size_t) noexcept { noteFree (p); __real_free (p); }

// A host runs blocks at real-time pace on two threads of its pool in turn and automates "pan1" on
// the audio thread before every block, as JUCE's VST3 client does; the message loop runs meanwhile.
// The blocks change their size on the way (shorter ones, as at the end of an export, and longer
// ones than the host prepared for). Neither the blocks nor the parameter changes allocate or free
// (a render or a preparation there would), and the response that ends up in the convolution is the
// one of the last value.
TEST (EngineAllocation, PacedBlocksOnTwoAudioThreadsUnderAutomationNeverAllocate)
{
    Rig rig;
    auto& processor = *rig.processor;
    processor.prepareToPlay (48000.0, 256);
    rig.silentBlock (2, 256);
    ASSERT_TRUE (rig.engine().slot1Loaded.load() && rig.engine().slot2Loaded.load());

    {
        std::atomic<int> sanity { 0 }, sanityFrees { 0 };
        ScopedAllocationCount counting (sanity, sanityFrees);

        {
            juce::AudioBuffer<float> probe (2, 100);
            auto object = std::make_unique<int> (1);
        }

        ASSERT_GE (sanity.load(), 2);
        ASSERT_GE (sanityFrees.load(), 2);
    }

    auto* pan = processor.valueTreeState.getParameter ("pan1");
    constexpr float lastPan = 40.0f;

    for (const auto blockSize : { 16, 64, 256 })
    {
        // A host prepares again for a new block size before it plays on.
        processor.prepareToPlay (48000.0, blockSize);
        rig.silentBlock (2, blockSize);

        // Sizes the blocks take in turn: the prepared one, shorter ones and longer ones.
        const int sizes[] = { blockSize, blockSize / 2 + 1, blockSize, 3 * blockSize + 5, blockSize - 1, 2 * blockSize };
        const auto numBlocks = 48000 / blockSize;
        const auto blockDuration = std::chrono::microseconds (1000000 * blockSize / 48000);
        const auto start = std::chrono::steady_clock::now();
        std::atomic<int> nextBlock { 0 }, blockAllocations { 0 }, blockFrees { 0 }, changeAllocations { 0 }, changesRendered { 0 };
        std::atomic<bool> finished { false };

        auto audioThread = [&] (int parity)
        {
            juce::AudioBuffer<float> buffer (2, 3 * blockSize + 5);
            juce::MidiBuffer midi;
            juce::Random random (parity + 1);

            for (int b = parity; b < numBlocks; b += 2)
            {
                while (nextBlock.load() != b)
                    std::this_thread::yield();

                std::this_thread::sleep_until (start + b * blockDuration);

                const auto last = blockSize == 256 && b == numBlocks - 1;
                const auto size = last ? blockSize : sizes[(size_t) b % std::size (sizes)];
                juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, size);
                fillWithNoise (block, random, 0.1f);

                const auto value = pan->convertTo0to1 (last ? lastPan : -(float) (b % 51));

                {
                    ScopedAllocationCount counting (changeAllocations);
                    pan->setValueNotifyingHost (value);
                }

                // Renders happen meanwhile, mostly while the blocks wait for their turn: a response
                // that waits before a block and no longer after it is one the block took (the next
                // render waits for JUCE's cross-fade to it, so none comes in between).
                const auto pendingBefore = rig.engine().isImpulseResponsePending();

                {
                    ScopedAllocationCount counting (blockAllocations, blockFrees);
                    processor.processBlock (block, midi);
                }

                changesRendered += (pendingBefore && ! rig.engine().isImpulseResponsePending()) ? 1 : 0;

                nextBlock.store (b + 1);
            }
        };

        std::thread first (audioThread, 0), second (audioThread, 1);
        std::thread watcher ([&] { first.join(); second.join(); finished = true; });

        while (! finished.load())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        watcher.join();
        EXPECT_EQ (blockAllocations.load(), 0) << blockSize << "-sample blocks";
        EXPECT_EQ (blockFrees.load(), 0) << blockSize << "-sample blocks, frees";
        EXPECT_EQ (changeAllocations.load(), 0) << blockSize << "-sample blocks, parameter changes";
        EXPECT_GT (changesRendered.load(), 0) << blockSize << "-sample blocks";
    }

    // The last value set on the audio thread is the one heard: an impulse comes out as the
    // response a fresh engine renders for the final settings (the filters' tails from earlier
    // renders aside), and not as the one of the value before it.
    ASSERT_TRUE (rig.engine().waitForIdle());
    ASSERT_EQ (getParameter (processor, "pan1"), lastPan);
    const auto expected = freshRender (processor);
    EXPECT_LT (worstDifferenceAfterSettling (processor, expected, 2, 256, 400, 1.0e-4f), 1.0e-4f);

    pan->setValueNotifyingHost (pan->convertTo0to1 (-50.0f));
    const auto before = freshRender (processor);
    EXPECT_GT (maxDifference (expected, 1, before, 1, DSPmain::irLength), 1.0e-2f);
}
