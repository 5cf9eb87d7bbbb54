#pragma once

//==============================================================================
/** Marks the calling thread as running the processor's audio block for as long as the object
    lives. The engine asks isActive() to tell the audio thread from every other thread: hosts may
    run blocks on different threads of a pool, so no thread id identifies the audio thread.

    Scopes nest (a preparation inside the block keeps the mark). Real-time safe.
*/
class AudioBlockScope
{
public:
    AudioBlockScope() noexcept;
    ~AudioBlockScope() noexcept;

    /** True on a thread inside an audio block. Any thread. */
    static bool isActive() noexcept;

private:
    bool wasActive;

    AudioBlockScope (const AudioBlockScope&) = delete;
    AudioBlockScope& operator= (const AudioBlockScope&) = delete;
};
