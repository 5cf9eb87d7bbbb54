#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace kestrine
{
//==============================================================================
/** The installer service's base address: TARNWICK_UPDATE_URL when that is set, else the built-in
    address. Read on every call. Any thread.
*/
juce::URL getUpdateServiceUrl();

/** False for an address inside the top-level domain reserved for examples (".example"), which no
    one can hold: such a service is never asked. Any thread.
*/
bool isAnswerableServiceUrl (const juce::URL& service);

/** The request body: {"code": code, "version": the product version}, as JUCE's JSON writer lays
    it out. Any thread.
*/
juce::String makeUpdateRequestBody (const juce::String& code);

/** True only when the service's answer, read up to its first zero byte, is exactly "true". */
bool isUpdateAnswer (const juce::String& answer);

/** How long a connection may take, and how long the answer may stall, before the check gives up. */
inline constexpr int updateConnectionTimeoutMs = 4000;

/** Asks the service whether a newer version of the product exists; blocks until the request has
    finished, failed or timed out. A failed request, and a service that is not answerable, count as
    no update. Any thread, but it waits on the network, so never the message thread of an open editor.
*/
bool checkForUpdate (const juce::String& code);

/** The message box result handler of the update notice: opens the download page for the product
    when the result is not 0. Message thread.
*/
void openDownloadPage (const juce::String& code, int result);

/** The notice offering the download (OK/Cancel through the dialog layer). Message thread. */
void showUpdateNotice (const juce::String& code);

//==============================================================================
/** One update check run off the message thread. When the service reports an update,
    onUpdateAvailable runs later on the message thread, unless this object has gone by then.

    Deleting it cancels a request still in flight and returns at once: the request keeps what it
    needs and ends on its own thread, whose end is awaited only when JUCE shuts down.
    Made and deleted on the message thread.
*/
class UpdateCheck
{
public:
    /** How a request in flight learns that nobody waits for its answer any more. Any thread. */
    class Cancellation
    {
    public:
        bool isCancelled() const noexcept { return cancelled.load(); }

        /** Puts in place what cancelling does to the request now in flight (for a network stream:
            cancel it). Returns false, and puts nothing in place, when already cancelled: the
            request must not start then.
        */
        bool setAbort (std::function<void()> abort);

        /** Takes the abort away again; once this returns, cancelling no longer touches the request. */
        void clearAbort();

        /** Marks the request cancelled and runs the abort in place, if any. */
        void cancel();

    private:
        juce::CriticalSection lock;
        std::function<void()> abortInFlight;
        std::atomic<bool> cancelled { false };
    };

    /** One request to the service: returns true when the service reports an update. It runs on the
        check's own thread and should give up soon once cancelled.
    */
    using Request = std::function<bool (const juce::URL& service, const juce::String& code, Cancellation&)>;

    /** The request the program makes: a JSON POST to the service's "installers/update/". */
    static bool askService (const juce::URL& service, const juce::String& code, Cancellation& cancellation);

    /** Starts the check at once, unless the service is not answerable (then it has finished). */
    UpdateCheck (juce::String productCode, std::function<void()> onUpdateAvailable, Request request = askService);
    ~UpdateCheck();

    /** True once the request has ended (with or without an answer). Any thread. */
    bool hasFinished() const noexcept;

private:
    struct InFlight;

    std::shared_ptr<InFlight> inFlight;
    std::shared_ptr<std::function<void()>> onUpdateAvailable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateCheck)
};
} // namespace kestrine
