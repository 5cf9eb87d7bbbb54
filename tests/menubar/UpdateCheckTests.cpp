#include "LoopbackServer.h"
#include "ScopedServiceUrl.h"
#include "StalledLookup.h"
#include "MenuTestFixture.h"
#include "menubar/UpdateCheck.h"

#include <cstdlib>
#include <cstring>
#include <functional>

namespace
{
    juce::MemoryBlock bytes (const char* data, size_t size) { return juce::MemoryBlock (data, size); }

    /** text followed by zero bytes, size bytes in all. */
    juce::MemoryBlock padded (const char* text, size_t size)
    {
        juce::MemoryBlock block (size, true);
        block.copyFrom (text, 0, std::strlen (text));
        return block;
    }

    /** How long closing may block: the request it leaves behind must not be waited for at all. */
    constexpr double closingBoundMs = 100.0;

    /** Times the closing of the bar. */
    double msToClose (std::unique_ptr<kestrine::MenuComponent>& bar)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        bar.reset();
        return juce::Time::getMillisecondCounterHiRes() - start;
    }
}

//==============================================================================
/** Starts with no request of an earlier test still out: a check made while one is asks nothing. */
class UpdateCheckTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (kestrine::UpdateCheck::waitForRequestsToEnd (20000)); }
};

//==============================================================================
TEST_F (UpdateCheckTest, TheRequestIsAJsonPost)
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

TEST_F (UpdateCheckTest, OnlyExactlyTrueMeansAnUpdate)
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
        { "true after a UTF-8 byte-order mark", 200, bytes ("\xEF\xBB\xBFtrue", 7), false },
        { "true in UTF-16 with a byte-order mark", 200, bytes ("\xFF\xFEt\0r\0u\0e\0", 10), false },
        { "true and zero bytes, as long as an answer may be", 200, padded ("true", kestrine::updateAnswerMaxBytes), true },
        { "true and zero bytes, one more than an answer may be", 200, padded ("true", kestrine::updateAnswerMaxBytes + 1), false },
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

TEST_F (UpdateCheckTest, AnOverLongAnswerIsNoUpdateAndIsNotReadToItsEnd)
{
    // Far more than the two ends' socket buffers hold between them, so an answer that went out
    // in full was read in full.
    constexpr size_t megabytes = 32 << 20;

    const std::pair<const char*, bool> cases[] = {
        { "its length announced", true },
        { "no length: it ends only with the connection", false },
    };

    for (const auto& [label, announceLength] : cases)
    {
        SCOPED_TRACE (label);
        LoopbackServer server (LoopbackServer::LongAnswer { bytes ("true", 4), megabytes, announceLength }, 200);
        ScopedServiceUrl service (server.baseUrl());

        EXPECT_FALSE (kestrine::checkForUpdate ("tarnwickQE"));
        ASSERT_TRUE (server.waitForAnswersToEnd (1));
        EXPECT_EQ (server.getNumAnswersSentInFull(), 0);
    }
}

TEST_F (UpdateCheckTest, TheServiceIsSecureUnlessTheSettingSaysOtherwise)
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

    // Closing the bar leaves the request to its time-out instead of waiting for it.
    EXPECT_LT (msToClose (bar), closingBoundMs);
    dispatchMessages();
    EXPECT_TRUE (dialogs.boxes.empty());
}

TEST_F (MenuTest, ClosingTheBarDoesNotWaitForARequestStalledOnTheNetwork)
{
    /** Where a request through the real network stream waits; deleting it lets the request end. */
    struct Stall
    {
        virtual ~Stall() = default;
        virtual juce::String serviceUrl() const = 0;
        virtual bool waitUntilStalled() = 0;
    };

    struct StalledLookup : Stall
    {
        // Long enough to show a close that waits for the lookup, short enough not to hold up a
        // run that does.
        ScopedStalledLookup lookup { 3000 };

        juce::String serviceUrl() const override { return "http://" + juce::String (ScopedStalledLookup::host) + "/"; }
        bool waitUntilStalled() override { return lookup.waitUntilStalled (10000); }
    };

    struct SilentServer : Stall
    {
        LoopbackServer server { 0, {} };

        juce::String serviceUrl() const override { return server.baseUrl(); }
        bool waitUntilStalled() override { return server.waitForRequest() != nullptr; }
    };

    const std::pair<const char*, std::function<std::unique_ptr<Stall>()>> cases[] = {
        { "a name lookup that gets no reply", [] { return std::make_unique<StalledLookup>(); } },
        { "a connection accepted and never answered", [] { return std::make_unique<SilentServer>(); } },
    };

    // Without the stand-in a lookup of the reserved name would go out to the system's resolver.
    ASSERT_TRUE (ScopedStalledLookup::isInPlace());
    startProcessor();

    for (const auto& [label, makeStall] : cases)
    {
        SCOPED_TRACE (label);
        auto stall = makeStall();
        ScopedServiceUrl service (stall->serviceUrl());

        openBar();
        ASSERT_TRUE (stall->waitUntilStalled());
        ASSERT_FALSE (bar->getUpdateCheck()->hasFinished());

        EXPECT_LT (msToClose (bar), closingBoundMs);

        // The request left behind ends once its stall does, and its answer reaches nobody.
        stall.reset();
        EXPECT_TRUE (kestrine::UpdateCheck::waitForRequestsToEnd (20000));
        dispatchMessages();
        EXPECT_TRUE (dialogs.boxes.empty());
    }
}

TEST_F (MenuTest, EditorsOpeningWhileALookupStallsAskNoMore)
{
    ASSERT_TRUE (ScopedStalledLookup::isInPlace());
    ScopedServiceUrl service ("http://" + juce::String (ScopedStalledLookup::host) + "/");
    startProcessor();

    const auto lookupsBefore = ScopedStalledLookup::getNumLookups();
    auto lookup = std::make_unique<ScopedStalledLookup> (3000);
    openBar();
    ASSERT_TRUE (lookup->waitUntilStalled (10000));

    // Each would hold a thread, and libcurl a resolver thread, for as long as the lookup stalls.
    for (int i = 0; i < 4; ++i)
    {
        openBar();
        EXPECT_TRUE (bar->getUpdateCheck()->hasFinished());
    }

    bar.reset();
    lookup.reset();
    ASSERT_TRUE (kestrine::UpdateCheck::waitForRequestsToEnd (20000));
    EXPECT_EQ (ScopedStalledLookup::getNumLookups() - lookupsBefore, 1);

    // The request has ended: the next editor asks again.
    lookup = std::make_unique<ScopedStalledLookup> (3000);
    openBar();
    EXPECT_TRUE (lookup->waitUntilStalled (10000));

    bar.reset();
    lookup.reset();
    EXPECT_TRUE (kestrine::UpdateCheck::waitForRequestsToEnd (20000));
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
        whatever the check tells it, as a transfer that is slow to give up would. Once released,
        every request returns at once.
    */
    struct HeldRequest
    {
        juce::WaitableEvent started, released { true }, returned;
        std::atomic<bool> toldCancelled { false };
        std::atomic<int> calls { 0 };

        static kestrine::UpdateCheck::Request make (std::shared_ptr<HeldRequest> held)
        {
            return [held] (const juce::URL&, const juce::String&, kestrine::UpdateCheck::Cancellation& cancellation)
            {
                ++held->calls;
                held->started.signal();
                held->released.wait (30000);
                held->toldCancelled = cancellation.isCancelled();
                held->returned.signal();
                return true;
            };
        }
    };
}

TEST_F (UpdateCheckTest, ClosingDoesNotWaitForTheRequestInFlight)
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

    held->released.signal();
    ASSERT_TRUE (held->returned.wait (10000));
    EXPECT_TRUE (held->toldCancelled.load());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (*answers, 0);
}

TEST_F (UpdateCheckTest, NoCheckAsksWhileARequestIsOut)
{
    ScopedServiceUrl service ("http://127.0.0.1:9/");
    auto held = std::make_shared<HeldRequest>();
    auto answers = std::make_shared<int> (0);

    const auto makeCheck = [&held, &answers]
    {
        return std::make_unique<kestrine::UpdateCheck> ("tarnwickQE", [answers] { ++*answers; }, HeldRequest::make (held));
    };

    ASSERT_FALSE (makeCheck()->hasFinished());
    ASSERT_TRUE (held->started.wait (10000));

    // Editors opening and closing, and one staying open, while the request of the first (closed)
    // one is still out: none asks again, and each has finished at once.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (makeCheck()->hasFinished());

    const auto stillOpen = makeCheck();
    EXPECT_TRUE (stillOpen->hasFinished());

    held->released.signal();
    ASSERT_TRUE (kestrine::UpdateCheck::waitForRequestsToEnd (10000));
    deliverPendingMessages();
    EXPECT_EQ (held->calls.load(), 1);
    EXPECT_EQ (*answers, 0);

    // Once that request has ended, the next check asks again, and its answer reaches it.
    const auto next = makeCheck();
    EXPECT_TRUE (dispatchUntil ([&answers] { return *answers != 0; }));
    EXPECT_EQ (held->calls.load(), 2);
    EXPECT_EQ (*answers, 1);
}

TEST_F (UpdateCheckTest, AnAnswerReachesACheckThatStillExists)
{
    ScopedServiceUrl service ("http://127.0.0.1:9/");
    auto held = std::make_shared<HeldRequest>();
    int answers = 0;

    kestrine::UpdateCheck check ("tarnwickQE", [&answers] { ++answers; }, HeldRequest::make (held));
    held->released.signal();

    dispatchUntil ([&answers] { return answers != 0; });
    EXPECT_EQ (answers, 1);
    EXPECT_TRUE (check.hasFinished());
    EXPECT_FALSE (held->toldCancelled.load());
}

TEST_F (UpdateCheckTest, TheBuiltInAddressIsNotAsked)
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
