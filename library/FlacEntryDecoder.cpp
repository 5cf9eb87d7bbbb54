/*
 * Decodes a FLAC entry held in memory through libFLAC's stream callbacks, which all share one
 * Decoding record passed as client data. decode first reads the metadata to get the channel count
 * and length, then asks for one frame at a time. takeFrame appends the first channel's samples,
 * scaled to floats, until the wanted count is reached. The result is copied into a zero-filled
 * single-channel buffer.
 */
#include "library/FlacEntryDecoder.h"

#include <FLAC/stream_decoder.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    // State shared by decode and the callbacks: the input bytes and read position, the first
    // STREAMINFO's values, and the collected samples, capped at wanted.
    struct Decoding
    {
        const unsigned char* data = nullptr;
        size_t size = 0;
        size_t position = 0;

        bool haveInformation = false;
        FLAC__uint64 totalSamples = 0;
        unsigned channels = 0;

        std::vector<float> samples;
        size_t wanted = 0;
    };

    Decoding& decodingOf (void* clientData) { return *static_cast<Decoding*> (clientData); }

    FLAC__StreamDecoderReadStatus readBytes (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* clientData)
    {
        auto& d = decodingOf (clientData);
        // Hands over at most what remains; with no bytes left it reports end of stream rather than
        // an error.
        const auto count = std::min (*bytes, d.size - d.position);
        std::memcpy (buffer, d.data + d.position, count);
        d.position += count;
        *bytes = count;
        return count == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }

    FLAC__StreamDecoderSeekStatus seekTo (const FLAC__StreamDecoder*, FLAC__uint64 offset, void* clientData)
    {
        auto& d = decodingOf (clientData);

        // An offset equal to the size is allowed and places the reader at the end.
        if (offset > d.size)
            return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;

        d.position = (size_t) offset;
        return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
    }

    FLAC__StreamDecoderTellStatus tellPosition (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* clientData)
    {
        *offset = decodingOf (clientData).position;
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    FLAC__StreamDecoderLengthStatus tellLength (const FLAC__StreamDecoder*, FLAC__uint64* length, void* clientData)
    {
        *length = decodingOf (clientData).size;
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }

    FLAC__bool isAtEnd (const FLAC__StreamDecoder*, void* clientData)
    {
        const auto& d = decodingOf (clientData);
        return d.position >= d.size;
    }

    // Samples are scaled by the bits of the frame that holds them, as a reader of the stream's
    // own width would.
    FLAC__StreamDecoderWriteStatus takeFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                              const FLAC__int32* const buffer[], void* clientData)
    {
        auto& d = decodingOf (clientData);
        const auto bits = frame->header.bits_per_sample;

        if (bits < 1 || bits > 32 || buffer[0] == nullptr)
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;

        // 2^-(bits-1) maps a full-scale sample into -1..1: at 16 bits, 16384 becomes 0.5 and
        // -32768 becomes -1.
        const auto scale = std::ldexp (1.0, -(int) (bits - 1));
        // Near the target a frame is only partly taken: with 1000 wanted, 900 held and a
        // 4096-sample frame, 100 are added.
        const auto count = std::min ((size_t) frame->header.blocksize, d.wanted - d.samples.size());

        for (size_t i = 0; i < count; ++i)
            d.samples.push_back ((float) (buffer[0][i] * scale));

        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    void takeMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* clientData)
    {
        auto& d = decodingOf (clientData);

        // Only the first STREAMINFO counts, so a later block cannot change the channel count or
        // length that decode checked.
        if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO && ! d.haveInformation)
        {
            d.haveInformation = true;
            d.totalSamples = metadata->data.stream_info.total_samples;
            d.channels = metadata->data.stream_info.channels;
        }
    }

    // A damaged frame is skipped by libFLAC, which then searches for the next one.
    void noteError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

    struct DecoderDeleter
    {
        void operator() (FLAC__StreamDecoder* decoder) const
        {
            // The unique_ptr runs this on every return once the decoder exists.
            FLAC__stream_decoder_finish (decoder);
            FLAC__stream_decoder_delete (decoder);
        }
    };
}

bool FlacEntryDecoder::decode (const void* data, size_t numBytes, juce::uint64 maximumFrames,
                               juce::AudioBuffer<float>& destination, int maxSamples)
{
    if (data == nullptr || maxSamples < 0)
        return false;

    std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder (FLAC__stream_decoder_new());

    if (decoder == nullptr)
        return false;

    Decoding d;
    d.data = static_cast<const unsigned char*> (data);
    d.size = numBytes;

    if (FLAC__stream_decoder_init_stream (decoder.get(), readBytes, seekTo, tellPosition, tellLength, isAtEnd,
                                          takeFrame, takeMetadata, noteError, &d) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return false;

    // The buffer is still untouched on each of these failures, since it is only resized after the
    // decode loop.
    if (! FLAC__stream_decoder_process_until_end_of_metadata (decoder.get()) || ! d.haveInformation
        || (d.channels != 1 && d.channels != 2) || d.totalSamples < 1 || d.totalSamples > maximumFrames)
        return false;

    // The smaller of the asked and stream sample counts: maxSamples 4096 with 1000 samples gives
    // 1000.
    d.wanted = (size_t) std::min<FLAC__uint64> ((FLAC__uint64) maxSamples, d.totalSamples);
    d.samples.reserve (d.wanted);

    // Every step either consumes input or adds samples; one that does neither ends the decode.
    while (d.samples.size() < d.wanted)
    {
        const auto position = d.position;
        const auto decoded = d.samples.size();

        // A failed step ends the loop, but decode still returns true with the samples gathered so
        // far.
        if (! FLAC__stream_decoder_process_single (decoder.get()))
            break;

        const auto state = FLAC__stream_decoder_get_state (decoder.get());

        if (state == FLAC__STREAM_DECODER_END_OF_STREAM || state == FLAC__STREAM_DECODER_ABORTED
            || (d.position == position && d.samples.size() == decoded))
            break;
    }

    // Sized to maxSamples rather than to what was decoded, and cleared, so every sample past the
    // decoded ones is zero.
    destination.setSize (1, maxSamples, false, true, true);
    destination.clear();

    if (! d.samples.empty())
        destination.copyFrom (0, 0, d.samples.data(), (int) d.samples.size());

    return true;
}
