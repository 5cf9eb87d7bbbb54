#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace kestrine
{
//==============================================================================
/** The installer service's base address: TARNWICK_UPDATE_URL when that is set, else the maker's
    HTTPS service. Read on every call. Any thread.
*/
juce::URL getUpdateServiceUrl();

/** The request body: {"code": code, "version": the product version}, as JUCE's JSON writer lays
    it out. Any thread.
*/
juce::String makeUpdateRequestBody (const juce::String& code);

/** True only when the service's answer, read up to its first zero byte, is exactly "true". */
bool isUpdateAnswer (const juce::String& answer);

/** How long a connection may take, and how long the answer may stall, before the check gives up. */
inline constexpr int updateConnectionTimeoutMs = 4000;

/** Asks the service whether a newer version of the product exists; blocks until the request has
    finished, failed or timed out. A failed request counts as no update. Any thread, but it waits
    on the network, so never the message thread of an open editor.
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
    Deleting it cancels a request still in flight. Made and deleted on the message thread.
*/
class UpdateCheck : private juce::Thread
{
public:
    UpdateCheck (juce::String productCode, std::function<void()> onUpdateAvailable);
    ~UpdateCheck() override;

    /** True once the request has ended (with or without an answer). Any thread. */
    bool hasFinished() const noexcept { return finished.load(); }

private:
    void run() override;

    const juce::String code;
    const juce::URL service;
    std::function<void()> onUpdateAvailable;

    juce::CriticalSection streamLock;
    juce::WebInputStream* activeStream = nullptr;
    std::atomic<bool> finished { false };

    // Shared with a posted answer, so that an answer arriving after this object is gone finds out.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateCheck)
};
} // namespace kestrine
