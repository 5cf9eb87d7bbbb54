#include "menubar/UpdateCheck.h"
#include "menubar/DialogLayer.h"
#include "menubar/ProductVersion.h"
#include "menubar/UrlOpener.h"

namespace kestrine
{
namespace
{
    const char* const defaultServiceAddress = "https://services.kestrine.com/";

    juce::URL serviceUrl (const juce::URL& service, const juce::String& path)
    {
        auto base = service.toString (false);

        if (! base.endsWithChar ('/'))
            base << '/';

        return juce::URL (base + path);
    }

    /** One request; publishStream, when given, is handed the stream while it exists (and null
        after), so that another thread can cancel it; it returns false when the request must not start.
    */
    bool requestUpdate (const juce::URL& service, const juce::String& code,
                        const std::function<bool (juce::WebInputStream*)>& publishStream)
    {
        const auto body = makeUpdateRequestBody (code);
        juce::MemoryBlock postData (body.toRawUTF8(), body.getNumBytesAsUTF8());
        const auto url = serviceUrl (service, "installers/update/").withPOSTData (postData);

        // The request is made by hand rather than through URL::createInputStream so that it can
        // be cancelled: a stalled network must not keep an editor that closes waiting.
        juce::WebInputStream stream (url, true);
        stream.withExtraHeaders ("Content-Type: application/json; charset=utf-8")
              .withConnectionTimeout (updateConnectionTimeoutMs)
              .withNumRedirectsToFollow (5);

        if (publishStream != nullptr && ! publishStream (&stream))
            return false;

        const auto connected = stream.connect (nullptr) && ! stream.isError();
        const auto answer = connected ? stream.readString() : juce::String();

        if (publishStream != nullptr)
            publishStream (nullptr);

        return connected && isUpdateAnswer (answer);
    }
}

//==============================================================================
juce::URL getUpdateServiceUrl()
{
    const auto setting = juce::SystemStats::getEnvironmentVariable ("TARNWICK_UPDATE_URL", {}).trim();
    return juce::URL (setting.isNotEmpty() ? setting : juce::String (defaultServiceAddress));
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
    return requestUpdate (getUpdateServiceUrl(), code, nullptr);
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
UpdateCheck::UpdateCheck (juce::String productCode, std::function<void()> whenAvailable)
    : juce::Thread ("Update check"),
      code (std::move (productCode)),
      service (getUpdateServiceUrl()),
      onUpdateAvailable (std::move (whenAvailable))
{
    startThread();
}

UpdateCheck::~UpdateCheck()
{
    alive->store (false);
    signalThreadShouldExit();

    {
        const juce::ScopedLock sl (streamLock);

        if (activeStream != nullptr)
            activeStream->cancel();
    }

    // A cancelled transfer returns from its current wait within about a second.
    stopThread (updateConnectionTimeoutMs + 1000);
}

void UpdateCheck::run()
{
    const auto available = requestUpdate (service, code, [this] (juce::WebInputStream* stream)
    {
        const juce::ScopedLock sl (streamLock);

        if (stream != nullptr && threadShouldExit())
            return false;

        activeStream = stream;
        return true;
    });

    finished = true;

    if (! available || threadShouldExit())
        return;

    juce::MessageManager::callAsync ([flag = alive, callback = onUpdateAvailable]
    {
        if (flag->load() && callback != nullptr)
            callback();
    });
}
} // namespace kestrine
