#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <sys/socket.h>
#include <thread>
#include <vector>

//==============================================================================
/** A small HTTP server on 127.0.0.1 for the update check: it records each request and answers it
    with a fixed status and body, after a delay when asked to, or holds the connection open without
    a word until it stops, or streams a long answer for as long as the client takes it. Each
    connection is served on a thread of its own, so a slow answer never keeps the next request
    waiting. Started by its constructor on a free port, stopped by its destructor (which ends every
    held, delayed or streaming answer at once).
*/
class LoopbackServer : private juce::Thread
{
public:
    struct Request
    {
        juce::String method, path, headers;
        juce::MemoryBlock body;
    };

    /** @param status        the status code to answer with, or 0 to answer nothing at all.
        @param answerDelayMs how long each answer waits after its request has arrived.
    */
    LoopbackServer (int status, juce::MemoryBlock body, int answerDelayMs = 0)
        : LoopbackServer (LongAnswer { std::move (body), 0, true }, status, answerDelayMs)
    {
    }

    /** An answer of start followed by paddingBytes filler bytes: with its length announced, or
        without, when it ends only with the connection.
    */
    struct LongAnswer
    {
        juce::MemoryBlock start;
        size_t paddingBytes = 0;
        bool announceLength = true;
    };

    LoopbackServer (LongAnswer answer, int status, int answerDelayMs = 0)
        : juce::Thread ("Loopback HTTP server"),
          answerStatus (status),
          answerBody (std::move (answer.start)),
          answerPadding (answer.paddingBytes),
          announceLength (answer.announceLength),
          answerDelay (answerDelayMs)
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

        for (auto& connection : connections)
            connection.join();
    }

    juce::String baseUrl() const { return "http://127.0.0.1:" + juce::String (listener.getBoundPort()) + "/"; }

    /** Waits until a request has arrived (or the wait runs out) and returns the last one. */
    std::unique_ptr<Request> waitForRequest (int timeoutMs = 10000)
    {
        if (! received.wait (timeoutMs))
            return {};

        const juce::ScopedLock sl (lock);
        return std::make_unique<Request> (lastRequest);
    }

    /** Waits until at least count requests have arrived in all; false when the wait runs out. */
    bool waitForRequests (int count, int timeoutMs = 10000)
    {
        return waitForCount (numRequests, anotherRequest, count, timeoutMs);
    }

    /** Waits until at least count answers have ended, sent in full or cut short by the client;
        false when the wait runs out.
    */
    bool waitForAnswersToEnd (int count, int timeoutMs = 10000)
    {
        return waitForCount (numAnswersEnded, answerEnded, count, timeoutMs);
    }

    /** How many answers went out to their last byte. */
    int getNumAnswersSentInFull() const
    {
        const juce::ScopedLock sl (lock);
        return numAnswersInFull;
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
    /** Waits until the counter, guarded by the lock and signalled by the event, reaches count. */
    bool waitForCount (const int& counter, juce::WaitableEvent& signalled, int count, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        for (;;)
        {
            {
                const juce::ScopedLock sl (lock);

                if (counter >= count)
                    return true;
            }

            const auto now = juce::Time::getMillisecondCounter();

            if (now >= end || ! signalled.wait ((int) (end - now)))
                return false;
        }
    }

    void run() override
    {
        while (! threadShouldExit())
        {
            std::shared_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());

            if (connection == nullptr)
                return;

            connections.emplace_back ([this, connection] { serve (*connection); });
        }
    }

    void serve (juce::StreamingSocket& connection)
    {
        auto request = readRequest (connection);

        {
            const juce::ScopedLock sl (lock);
            lastRequest = request;
            ++numRequests;
        }

        received.signal();
        anotherRequest.signal();

        if (answerStatus == 0)
        {
            release.wait (-1);
            return;
        }

        if (answerDelay > 0 && release.wait (answerDelay))
            return;

        juce::MemoryOutputStream reply;
        reply << "HTTP/1.1 " << answerStatus << " Answer\r\n";

        if (announceLength)
            reply << "Content-Length: " << (juce::int64) (answerBody.getSize() + answerPadding) << "\r\n";

        reply << "Connection: close\r\n\r\n";
        reply.write (answerBody.getData(), answerBody.getSize());

        auto sentInFull = send (connection, reply.getData(), reply.getDataSize());

        if (answerPadding > 0)
        {
            const std::vector<char> filler (65536, 'x');

            for (auto left = answerPadding; sentInFull && left > 0;)
            {
                const auto size = std::min (left, filler.size());
                sentInFull = send (connection, filler.data(), size);
                left -= size;
            }
        }

        {
            const juce::ScopedLock sl (lock);
            ++numAnswersEnded;
            numAnswersInFull += sentInFull ? 1 : 0;
        }

        answerEnded.signal();
    }

    /** Sends all of the data unless the client goes first or the server stops; a client that has
        closed its end makes the send fail rather than raise SIGPIPE.
    */
    bool send (juce::StreamingSocket& connection, const void* data, size_t size)
    {
        auto* next = static_cast<const char*> (data);

        while (size > 0)
        {
            if (release.wait (0))
                return false;

            const auto ready = connection.waitUntilReady (false, 100);

            if (ready < 0)
                return false;

            if (ready == 0)
                continue;

            const auto sent = ::send (connection.getRawSocketHandle(), next, size, MSG_NOSIGNAL | MSG_DONTWAIT);

            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;

            if (sent <= 0)
                return false;

            next += sent;
            size -= (size_t) sent;
        }

        return true;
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
    const size_t answerPadding;
    const bool announceLength;
    const int answerDelay;

    std::vector<std::thread> connections;   // touched by the accepting thread, then by the destructor

    juce::CriticalSection lock;
    Request lastRequest;
    int numRequests = 0, numAnswersEnded = 0, numAnswersInFull = 0;
    juce::WaitableEvent received { true }, release { true }, anotherRequest, answerEnded;
};
