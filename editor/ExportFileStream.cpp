/*
 * Supplies the real export stream: a private subclass forwards every call to a buffered
 * juce::FileOutputStream, and open() hands it out only once the file has opened. The caller
 * therefore gets either null or a stream whose status reveals failures of buffered writes.
 */
#include "editor/ExportFileStream.h"

namespace
{
    class FileExportStream final : public ExportFileStream
    {
    public:
        explicit FileExportStream (const juce::File& file) : stream (file, 32768) {}

        bool openedOk() const noexcept                 { return stream.openedOk(); }

        // A write that failed at a later flush shows only here, not in the bool results of
        // write().
        juce::Result getStatus() const override          { return stream.getStatus(); }
        void flush() override                            { stream.flush(); }
        bool setPosition (juce::int64 position) override { return stream.setPosition (position); }
        juce::int64 getPosition() override               { return stream.getPosition(); }
        bool write (const void* data, size_t bytes) override { return stream.write (data, bytes); }
        bool writeRepeatedByte (juce::uint8 byte, size_t count) override { return stream.writeRepeatedByte (byte, count); }

    private:
        juce::FileOutputStream stream;
    };
}

std::unique_ptr<ExportFileStream> ExportFileStream::open (const juce::File& file)
{
    auto stream = std::make_unique<FileExportStream> (file);

    // A file that cannot be opened yields null rather than a stream whose every write would fail.
    if (! stream->openedOk())
        return {};

    return stream;
}
