#include "LoopbackServer.h"
#include "ScopedServiceUrl.h"
#include "MenuTestFixture.h"
#include "menubar/UpdateCheck.h"

#include <cstdlib>

namespace
{
    juce::MemoryBlock bytes (const char* data, size_t size) { return juce::MemoryBlock (data, size); }
}

//==============================================================================
TEST (UpdateCheckTest, TheRequestIsAJsonPost)
{
    LoopbackServer server (200, bytes ("false", 5));
    ScopedServiceUrl service (server.baseUrl());

    EXPECT_FALSE (kestrine::checkForUpdate ("tarnwickQE"));

    const auto request = server.waitForRequest();
    ASSERT_NE (request, nullptr);
    EXPECT_EQ (request->method, "POST");
    EXPECT_EQ (request->path, "/installers/update/");
    EXPECT_TRUE (request->headers.contains ("\r\nContent-Type: application/json; charset=utf-8"));

    const auto body = juce::String::fromUTF8 (static_cast<const char*> (request->body.getData()), (int) request->body.getSize());
    const auto parsed = juce::JSON::parse (body);
    auto* object = parsed.getDynamicObject();
    ASSERT_NE (object, nullptr);

    const auto& properties = object->getProperties();
    ASSERT_EQ (properties.size(), 2);
    EXPECT_EQ (properties.getName (0).toString(), "code");
    EXPECT_EQ (properties.getName (1).toString(), "version");
    EXPECT_EQ (properties.getValueAt (0).toString(), "tarnwickQE");
    EXPECT_EQ (properties.getValueAt (1).toString(), "1.5.1");
    EXPECT_LT (body.indexOf ("\"code\""), body.indexOf ("\"version\""));
}

TEST (UpdateCheckTest, OnlyExactlyTrueMeansAnUpdate)
{
    struct Case { const char* label; int status; juce::MemoryBlock body; bool update; };

    const Case cases[] =
    {
        { "true", 200, bytes ("true", 4), true },
        { "true with status 500", 500, bytes ("true", 4), true },
        { "true, a zero byte, more", 200, bytes ("true\0x", 6), true },
        { "True", 200, bytes ("True", 4), false },
        { "true and a line break", 200, bytes ("true\n", 5), false },
        { "a blank before true", 200, bytes (" true", 5), false },
        { "false", 200, bytes ("false", 5), false },
        { "empty", 200, {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        LoopbackServer server (c.status, c.body);
        ScopedServiceUrl service (server.baseUrl());
        EXPECT_EQ (kestrine::checkForUpdate ("tarnwickQE"), c.update);
    }

    SCOPED_TRACE ("closed port");
    ScopedServiceUrl service ("http://127.0.0.1:" + juce::String (LoopbackServer::closedPort()) + "/");
    EXPECT_FALSE (kestrine::checkForUpdate ("tarnwickQE"));
}

TEST (UpdateCheckTest, TheServiceIsSecureUnlessTheSettingSaysOtherwise)
{
    ScopedServiceUrl service ("");
    EXPECT_TRUE (kestrine::getUpdateServiceUrl().toString (false).startsWith ("https://"));
}

//==============================================================================
TEST_F (MenuTest, AnUpdateIsOfferedAndOkOpensTheDownloadPage)
{
    LoopbackServer server (200, bytes ("true", 4));
    ScopedServiceUrl service (server.baseUrl());

    startProcessor();
    openBar();

    ASSERT_TRUE (dispatchUntil ([this] { return ! dialogs.boxes.empty(); }));
    const auto& box = dialogs.boxes[0];
    EXPECT_EQ (box.kind, "okCancel");
    EXPECT_EQ (box.icon, juce::MessageBoxIconType::QuestionIcon);
    EXPECT_EQ (box.title, "New plugin update");
    EXPECT_EQ (box.message, "Click Ok to download");

    dialogs.answerBox (0);
    EXPECT_TRUE (browser.pages.isEmpty());

    openBar();
    ASSERT_TRUE (dispatchUntil ([this] { return ! dialogs.boxes.empty(); }));
    dialogs.answerBox (1);
    EXPECT_EQ (browser.pages, juce::StringArray (server.baseUrl() + "installers/win/tarnwickQE"));
}

TEST_F (MenuTest, ASilentServiceNeitherHoldsUpTheBarNorOutlivesIt)
{
    LoopbackServer server (0, {});
    ScopedServiceUrl service (server.baseUrl());

    startProcessor();
    openBar();

    // The bar is built while the request is still unanswered: it did not wait for the answer,
    // which never comes, nor for the time-out.
    ASSERT_NE (bar->getUpdateCheck(), nullptr);
    EXPECT_FALSE (bar->getUpdateCheck()->hasFinished());
    ASSERT_NE (server.waitForRequest(), nullptr);
    EXPECT_FALSE (bar->getUpdateCheck()->hasFinished());

    // Closing the bar cancels the request instead of waiting for the time-out.
    bar.reset();
    dispatchMessages();
    EXPECT_TRUE (dialogs.boxes.empty());
}

TEST_F (MenuTest, AnAnswerArrivingAfterTheBarHasGoneShowsNothing)
{
    LoopbackServer server (200, bytes ("true", 4));
    ScopedServiceUrl service (server.baseUrl());

    startProcessor();

    // The answer is in before the bar goes, but delivered only after it has gone.
    {
        kestrine::UpdateCheck check ("tarnwickQE", [] { FAIL() << "an answer reached a check that has gone"; });

        for (int i = 0; i < 1000 && ! check.hasFinished(); ++i)
            juce::Thread::sleep (10);

        ASSERT_TRUE (check.hasFinished());
    }

    dispatchMessages();
    EXPECT_TRUE (dialogs.boxes.empty());
}

//==============================================================================
namespace
{
    /** A request that stands in for the network: it starts, then waits for the test's release
        whatever the check tells it, as a transfer that is slow to give up would.
    */
    struct HeldRequest
    {
        juce::WaitableEvent started, released, returned;
        std::atomic<bool> aborted { false };
        std::atomic<int> calls { 0 };

        static kestrine::UpdateCheck::Request make (std::shared_ptr<HeldRequest> held)
        {
            return [held] (const juce::URL&, const juce::String&, kestrine::UpdateCheck::Cancellation& cancellation)
            {
                ++held->calls;
                cancellation.setAbort ([held] { held->aborted = true; });
                held->started.signal();
                held->released.wait (30000);
                cancellation.clearAbort();
                held->returned.signal();
                return true;
            };
        }
    };
}

TEST (UpdateCheckTest, ClosingDoesNotWaitForTheRequestInFlight)
{
    ScopedServiceUrl service ("http://127.0.0.1:9/");
    auto held = std::make_shared<HeldRequest>();
    auto answers = std::make_shared<int> (0);

    {
        kestrine::UpdateCheck check ("tarnwickQE", [answers] { ++*answers; }, HeldRequest::make (held));
        ASSERT_TRUE (held->started.wait (10000));
    }

    // The check is gone while its request still waits: closing did not wait for it, but told it.
    EXPECT_FALSE (held->returned.wait (0));
    EXPECT_TRUE (held->aborted.load());

    held->released.signal();
    ASSERT_TRUE (held->returned.wait (10000));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (*answers, 0);
}

TEST (UpdateCheckTest, AnAnswerReachesACheckThatStillExists)
{
    ScopedServiceUrl service ("http://127.0.0.1:9/");
    auto held = std::make_shared<HeldRequest>();
    int answers = 0;

    kestrine::UpdateCheck check ("tarnwickQE", [&answers] { ++answers; }, HeldRequest::make (held));
    held->released.signal();

    dispatchUntil ([&answers] { return answers != 0; });
    EXPECT_EQ (answers, 1);
    EXPECT_TRUE (check.hasFinished());
    EXPECT_FALSE (held->aborted.load());
}

TEST (UpdateCheckTest, TheBuiltInAddressIsNotAsked)
{
    ScopedServiceUrl service ("");
    ASSERT_TRUE (kestrine::getUpdateServiceUrl().getDomain().endsWith (".example"));

    auto held = std::make_shared<HeldRequest>();
    held->released.signal();

    kestrine::UpdateCheck check ("tarnwickQE", [] { FAIL() << "an answer from an address nobody holds"; }, HeldRequest::make (held));
    EXPECT_TRUE (check.hasFinished());
    EXPECT_FALSE (kestrine::checkForUpdate ("tarnwickQE"));

    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (held->calls.load(), 0);
}
