#pragma once

#include <juce_core/juce_core.h>

#include <memory>

//==============================================================================
/** A small HTTP server on 127.0.0.1 for the update check: it records each request and answers it
    with a fixed status and body, or holds the connection open without a word until it stops.
    Started by its constructor on a free port, stopped by its destructor.
*/
class LoopbackServer : private juce::Thread
{
public:
    struct Request
    {
        juce::String method, path, headers;
        juce::MemoryBlock body;
    };

    /** @param status  the status code to answer with, or 0 to answer nothing at all. */
    LoopbackServer (int status, juce::MemoryBlock body)
        : juce::Thread ("Loopback HTTP server"), answerStatus (status), answerBody (std::move (body))
    {
        listener.createListener (0, "127.0.0.1");
        startThread();
    }

    ~LoopbackServer() override
    {
        signalThreadShouldExit();
        release.signal();
        listener.close();
        stopThread (10000);
    }

    juce::String baseUrl() const { return "http://127.0.0.1:" + juce::String (listener.getBoundPort()) + "/"; }

    /** Waits until a request has arrived (or the wait runs out) and returns it. */
    std::unique_ptr<Request> waitForRequest (int timeoutMs = 10000)
    {
        if (! received.wait (timeoutMs))
            return {};

        const juce::ScopedLock sl (lock);
        return std::make_unique<Request> (lastRequest);
    }

    /** A port on which nothing listens. */
    static int closedPort()
    {
        juce::StreamingSocket probe;
        probe.createListener (0, "127.0.0.1");
        const auto port = probe.getBoundPort();
        probe.close();
        return port;
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());

            if (connection == nullptr)
                return;

            auto request = readRequest (*connection);

            {
                const juce::ScopedLock sl (lock);
                lastRequest = request;
            }

            received.signal();

            if (answerStatus == 0)
            {
                release.wait (-1);
                return;
            }

            juce::MemoryOutputStream reply;
            reply << "HTTP/1.1 " << answerStatus << " Answer\r\n"
                  << "Content-Length: " << (int) answerBody.getSize() << "\r\n"
                  << "Connection: close\r\n\r\n";
            reply.write (answerBody.getData(), answerBody.getSize());
            connection->write (reply.getData(), (int) reply.getDataSize());
        }
    }

    static Request readRequest (juce::StreamingSocket& connection)
    {
        juce::MemoryBlock data;
        Request request;
        int headerEnd = -1;
        int contentLength = 0;

        for (;;)
        {
            if (connection.waitUntilReady (true, 5000) != 1)
                break;

            char buffer[1024];
            const auto got = connection.read (buffer, (int) sizeof (buffer), false);

            if (got <= 0)
                break;

            data.append (buffer, (size_t) got);
            const juce::String text (static_cast<const char*> (data.getData()), data.getSize());

            if (headerEnd < 0 && (headerEnd = text.indexOf ("\r\n\r\n")) >= 0)
            {
                request.headers = text.substring (0, headerEnd);
                const auto firstLine = request.headers.upToFirstOccurrenceOf ("\r\n", false, false);
                request.method = firstLine.upToFirstOccurrenceOf (" ", false, false);
                request.path = firstLine.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);

                for (const auto& line : juce::StringArray::fromLines (request.headers))
                    if (line.startsWithIgnoreCase ("content-length:"))
                        contentLength = line.fromFirstOccurrenceOf (":", false, false).trim().getIntValue();
            }

            if (headerEnd >= 0 && (int) data.getSize() >= headerEnd + 4 + contentLength)
            {
                request.body = juce::MemoryBlock (static_cast<const char*> (data.getData()) + headerEnd + 4, (size_t) contentLength);
                break;
            }
        }

        return request;
    }

    juce::StreamingSocket listener;
    const int answerStatus;
    const juce::MemoryBlock answerBody;

    juce::CriticalSection lock;
    Request lastRequest;
    juce::WaitableEvent received { true }, release { true };
};
