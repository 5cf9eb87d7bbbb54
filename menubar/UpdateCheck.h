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

/** The most the service's answer may hold. A longer answer is not read beyond this (and one byte
    more), and counts as no update.
*/
inline constexpr int updateAnswerMaxBytes = 64;

/** How long JUCE's shutdown (the program quitting, the last plug-in instance going) waits, in all,
    for update requests still out before it lets them go on alone.
*/
inline constexpr int updateShutdownWaitMs = 2000;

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

    Deleting it marks a request still in flight cancelled and returns at once, without touching the
    request: ending a network transfer from outside waits for its name lookup, however long that
    stalls. The request keeps what it needs, ends on its own time-outs on a thread that the process
    keeps, and drops its answer. JUCE's shutdown waits for such threads for at most
    updateShutdownWaitMs (see RequestThreads).

    At most one request is out at a time. A check made while the request of an earlier one still
    runs (whether that check is still open or has gone) starts none: it has finished at once, with
    no update, and the earlier request's answer reaches only its own check, if that still exists.
    The first check made after that request has ended asks again.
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

        /** Marks the request cancelled. It touches nothing of the request: ending a network stream
            from outside waits for the transfer's name lookup. */
        void cancel() noexcept { cancelled.store (true); }

    private:
        std::atomic<bool> cancelled { false };
    };

    /** One request to the service: returns true when the service reports an update. It runs on the
        check's own thread, may outlive the check, and should give up soon once cancelled.
    */
    using Request = std::function<bool (const juce::URL& service, const juce::String& code, Cancellation&)>;

    /** The request the program makes: a JSON POST to the service's "installers/update/", whose
        answer is read up to updateAnswerMaxBytes. Cancelling does not end it sooner (it ends on its
        time-outs); it only drops the answer.
    */
    static bool askService (const juce::URL& service, const juce::String& code, Cancellation& cancellation);

    /** Waits until no request started by any check is still running, for at most timeoutMs; true
        when none is. Message thread.
    */
    static bool waitForRequestsToEnd (int timeoutMs);

    /** Starts the check at once, unless the service is not answerable or a request of an earlier
        check is still out (then it has finished).
    */
    UpdateCheck (juce::String productCode, std::function<void()> onUpdateAvailable, Request request = askService);
    ~UpdateCheck();

    /** True once the request has ended (with or without an answer), or at once when the check
        started none. Any thread.
    */
    bool hasFinished() const noexcept;

private:
    struct InFlight;

    std::shared_ptr<InFlight> inFlight;
    std::shared_ptr<std::function<void()>> onUpdateAvailable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateCheck)
};
} // namespace kestrine
