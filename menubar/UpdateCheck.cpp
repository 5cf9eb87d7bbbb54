#include "menubar/UpdateCheck.h"
#include "menubar/DialogLayer.h"
#include "menubar/ProductVersion.h"
#include "menubar/RequestThreads.h"
#include "menubar/UrlOpener.h"

#include <algorithm>

namespace kestrine
{
namespace
{
    // A placeholder inside the top-level domain reserved for examples: the maker has no service
    // address yet, and an address that anybody could register would receive every check.
    const char* const defaultServiceAddress = "https://services.kestrine.example/";

    juce::URL serviceUrl (const juce::URL& service, const juce::String& path)
    {
        auto base = service.toString (false);

        if (! base.endsWithChar ('/'))
            base << '/';

        return juce::URL (base + path);
    }

    //==============================================================================
    /** The threads of checks whose owner has gone, or may go, while their request is in flight.
        They are the process's, not an editor's: a request nobody waits for still ends only on its
        own time-outs, and a closing editor must not wait for that. JUCE's shutdown deletes this
        before the code it runs can be unloaded (the program quitting, the last plug-in instance
        going). Message thread.
    */
    class ProcessRequestThreads : public RequestThreads,
                                  private juce::DeletedAtShutdown
    {
    public:
        ~ProcessRequestThreads() override { clearSingletonInstance(); }

        JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (ProcessRequestThreads)

    private:
        ProcessRequestThreads() : RequestThreads (updateShutdownWaitMs) {}
    };

    JUCE_IMPLEMENT_SINGLETON (ProcessRequestThreads)
}

//==============================================================================
juce::URL getUpdateServiceUrl()
{
    const auto setting = juce::SystemStats::getEnvironmentVariable ("TARNWICK_UPDATE_URL", {}).trim();
    return juce::URL (setting.isNotEmpty() ? setting : juce::String (defaultServiceAddress));
}

bool isAnswerableServiceUrl (const juce::URL& service)
{
    const auto host = service.getDomain().toLowerCase().trimCharactersAtEnd (".");
    return host.isNotEmpty() && host != "example" && ! host.endsWith (".example");
}

juce::String makeUpdateRequestBody (const juce::String& code)
{
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("code", code);
    object->setProperty ("version", getProductVersion());
    return juce::JSON::toString (juce::var (object.release()));
}

bool isUpdateAnswer (const juce::String& answer)
{
    return answer == "true";
}

bool checkForUpdate (const juce::String& code)
{
    const auto service = getUpdateServiceUrl();

    if (! isAnswerableServiceUrl (service))
        return false;

    UpdateCheck::Cancellation never;
    return UpdateCheck::askService (service, code, never);
}

void openDownloadPage (const juce::String& code, int result)
{
    if (result == 0)
        return;

    UrlOpener::open (serviceUrl (getUpdateServiceUrl(), "installers/win/" + code));
}

void showUpdateNotice (const juce::String& code)
{
    DialogLayer::get().showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "New plugin update", "Click Ok to download",
                                        [code] (int result) { openDownloadPage (code, result); });
}

//==============================================================================
bool UpdateCheck::askService (const juce::URL& service, const juce::String& code, Cancellation& cancellation)
{
    if (cancellation.isCancelled())
        return false;

    const auto body = makeUpdateRequestBody (code);
    juce::MemoryBlock postData (body.toRawUTF8(), body.getNumBytesAsUTF8());
    const auto url = serviceUrl (service, "installers/update/").withPOSTData (postData);

    // Nothing outside this thread ever touches the stream: curl's clean-up waits for a name lookup
    // that is still going, and for the lock this thread holds while it steps the transfer, so a
    // cancel from another thread would stall that thread for as long as the lookup does. A
    // cancelled request runs on to its time-outs and its answer is dropped.
    juce::WebInputStream stream (url, true);
    stream.withExtraHeaders ("Content-Type: application/json; charset=utf-8")
          .withConnectionTimeout (updateConnectionTimeoutMs)
          .withNumRedirectsToFollow (5);

    if (! stream.connect (nullptr) || stream.isError() || cancellation.isCancelled())
        return false;

    // One byte more than an answer may hold tells an over-long answer apart without reading it
    // all: the rest is never asked for.
    char answer[updateAnswerMaxBytes + 1];
    const auto size = stream.read (answer, (int) sizeof (answer));

    if (size < 0 || size > updateAnswerMaxBytes || cancellation.isCancelled())
        return false;

    const auto length = std::find (answer, answer + size, '\0') - answer;
    return isUpdateAnswer (juce::String::fromUTF8 (answer, (int) length));
}

bool UpdateCheck::waitForRequestsToEnd (int timeoutMs)
{
    auto* threads = ProcessRequestThreads::getInstanceWithoutCreating();
    return threads == nullptr || threads->waitUntilIdle (timeoutMs);
}

//==============================================================================
/** What the request's thread owns: everything it reads, so that nothing of the check that
    started it is needed once it runs.
*/
struct UpdateCheck::InFlight
{
    InFlight (juce::String c, juce::URL s, Request r)
        : code (std::move (c)), service (std::move (s)), request (std::move (r)) {}

    const juce::String code;
    const juce::URL service;
    const Request request;
    Cancellation cancellation;
    std::atomic<bool> finished { false };
};

UpdateCheck::UpdateCheck (juce::String productCode, std::function<void()> whenAvailable, Request request)
    : inFlight (std::make_shared<InFlight> (std::move (productCode), getUpdateServiceUrl(), std::move (request))),
      onUpdateAvailable (std::make_shared<std::function<void()>> (std::move (whenAvailable)))
{
    // While a request is still out no check starts another: under a stalled name lookup each one
    // would hold a thread, and libcurl a resolver thread, for as long as the lookup stalls.
    if (! isAnswerableServiceUrl (inFlight->service) || inFlight->request == nullptr || ! waitForRequestsToEnd (0))
    {
        inFlight->finished = true;
        return;
    }

    // The answer goes back through a weak reference to the callback, which only this check owns:
    // a check deleted before the answer is delivered is not reached.
    auto task = [job = inFlight, notify = std::weak_ptr<std::function<void()>> (onUpdateAvailable)]
    {
        const auto available = job->request (job->service, job->code, job->cancellation);
        job->finished = true;

        if (! available || job->cancellation.isCancelled())
            return;

        juce::MessageManager::callAsync ([notify]
        {
            if (auto callback = notify.lock(); callback != nullptr && *callback != nullptr)
                (*callback)();
        });
    };

    if (! ProcessRequestThreads::getInstance()->start (std::move (task), [job = inFlight] { job->cancellation.cancel(); }))
        inFlight->finished = true;
}

UpdateCheck::~UpdateCheck()
{
    // Only marks the request: it is left to end on its own thread, which owns all it touches.
    inFlight->cancellation.cancel();
}

bool UpdateCheck::hasFinished() const noexcept
{
    return inFlight->finished.load();
}
} // namespace kestrine
