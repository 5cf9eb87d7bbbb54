#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/** Stands in for the system's name lookup (getaddrinfo) of one reserved name, which then waits
    instead of answering, as a lookup does whose name server never replies; when it ends it
    answers that the name could not be found. Every other name is looked up as usual. The stand-in
    is this test program's own getaddrinfo, exported so that libcurl, which JUCE opens at run time,
    calls it from its resolver thread: the whole request path stays the real one, and no lookup of
    the reserved name ever leaves the process.

    While one of these lives, lookups of the name wait until it goes, or at most maxStallMs each;
    without one they fail at once.
*/
class ScopedStalledLookup
{
public:
    static constexpr const char* host = "stalled-lookup.tarnwick.test";

    explicit ScopedStalledLookup (int maxStallMs);

    /** Ends every lookup of the name still waiting. */
    ~ScopedStalledLookup();

    /** True when what a library opened at run time calls as getaddrinfo is the stand-in. */
    static bool isInPlace();

    /** Waits until a lookup of the name is waiting (at most timeoutMs); false when none came. */
    bool waitUntilStalled (int timeoutMs);

    /** How many lookups of the name the process has made so far, stalled or not. */
    static int getNumLookups();

    JUCE_DECLARE_NON_COPYABLE (ScopedStalledLookup)
};
