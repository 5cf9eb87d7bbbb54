/*
 * Replaces the process's getaddrinfo so that lookups of the reserved host go to stall(), while
 * every other name is passed to the next getaddrinfo in symbol order. stall() counts each lookup
 * of the host. With no ScopedStalledLookup alive it returns EAI_NONAME at once; otherwise it
 * blocks until the scope's destructor advances the round or maxStallMs passes, then returns
 * EAI_AGAIN. All state sits in one function-local static behind one mutex, and a single condition
 * variable wakes both the stalled lookups and waitUntilStalled.
 */
#include "StalledLookup.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <netdb.h>

namespace
{
    struct Lookups
    {
        std::mutex lock;
        std::condition_variable changed;
        bool stalling = false;
        int maxStallMs = 0;
        int round = 0;      // moves on each time the stalling ends, releasing the lookups of the round
        int waiting = 0;
        int asked = 0;      // every lookup of the name, stalled or not
    };

    Lookups& lookups()
    {
        // A function-local static is built on first use, so a lookup arriving before any scope
        // exists still finds a valid, non-stalling state.
        static Lookups state;
        return state;
    }

    int stall()
    {
        auto& state = lookups();
        std::unique_lock<std::mutex> sl (state.lock);
        ++state.asked;

        if (! state.stalling)
            return EAI_NONAME;

        // The predicate compares against this captured round, not against stalling. A destructor
        // that ends the round therefore releases this lookup even if a new scope sets stalling
        // again before it wakes.
        const auto round = state.round;
        ++state.waiting;
        // Wakes waitUntilStalled, which waits on the same condition variable for waiting to exceed
        // zero.
        state.changed.notify_all();
        state.changed.wait_for (sl, std::chrono::milliseconds (state.maxStallMs), [&state, round] { return state.round != round; });
        --state.waiting;
        return EAI_AGAIN;
    }
}

extern "C" int getaddrinfo (const char* name, const char* service, const struct addrinfo* hints, struct addrinfo** result)
{
    // Host names compare without regard to case, so any casing of the reserved name is stalled.
    if (name != nullptr && ::strcasecmp (name, ScopedStalledLookup::host) == 0)
        return stall();

    using Lookup = int (*) (const char*, const char*, const struct addrinfo*, struct addrinfo**);
    // Resolved once. RTLD_NEXT finds the definition after this one, and EAI_SYSTEM is returned if
    // there is none.
    static const auto systemLookup = reinterpret_cast<Lookup> (::dlsym (RTLD_NEXT, "getaddrinfo"));
    return systemLookup != nullptr ? systemLookup (name, service, hints, result) : EAI_SYSTEM;
}

//==============================================================================
ScopedStalledLookup::ScopedStalledLookup (int maxStallMs)
{
    auto& state = lookups();
    const std::lock_guard<std::mutex> sl (state.lock);
    state.stalling = true;
    state.maxStallMs = maxStallMs;
}

ScopedStalledLookup::~ScopedStalledLookup()
{
    auto& state = lookups();
    const std::lock_guard<std::mutex> sl (state.lock);
    state.stalling = false;
    // Advancing the round is what the stalled lookups' predicate checks; notify_all then lets each
    // of them return.
    ++state.round;
    state.changed.notify_all();
}

bool ScopedStalledLookup::isInPlace()
{
    // False when the global lookup resolves to some other definition, in which case the reserved
    // name would reach the real resolver.
    return ::dlsym (RTLD_DEFAULT, "getaddrinfo") == reinterpret_cast<void*> (&getaddrinfo);
}

bool ScopedStalledLookup::waitUntilStalled (int timeoutMs)
{
    auto& state = lookups();
    std::unique_lock<std::mutex> sl (state.lock);
    // True at once if a lookup is already waiting, otherwise false once timeoutMs runs out.
    return state.changed.wait_for (sl, std::chrono::milliseconds (timeoutMs), [&state] { return state.waiting > 0; });
}

int ScopedStalledLookup::getNumLookups()
{
    auto& state = lookups();
    const std::lock_guard<std::mutex> sl (state.lock);
    return state.asked;
}
