// Writes the fuzzers' seed corpus: small valid inputs of every kind, made by the system's own
// writers (JUCE's audio writers, the archive writer, the processor's state and the preset store's
// index), plus entries that carry the chunks a decoder must skip and Ogg Vorbis entries of two
// logical streams (chained and multiplexed) that the entry check refuses. Usage:
//     tarnwick_fuzz_seeds [seeds folder]      (default: tools/fuzz/seeds in the sources)
#include "archive/IrArchiveWriter.h"
#include "common/OggStreams.h"
#include "common/TestFolders.h"
#include "library/CabinetTables.h"
#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

namespace
{
    // A decaying sine, never above 0.5, whose frequency rises with the channel (0.3·(c+1) radians
    // per sample) so channels differ; e.g. channel 0 at sample 16 is 0.5·e^-1·sin(4.8) ≈ -0.18.
    juce::AudioBuffer<float> tone (int channels, int length)
    {
        juce::AudioBuffer<float> audio (channels, length);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                audio.setSample (c, i, (float) (0.5 * std::exp (-i / 16.0) * std::sin (0.3 * (c + 1) * i)));

        return audio;
    }

    // Encodes the buffer at 48 kHz with the format's writer; the result is empty when the format
    // gives no writer for this channel count, bit depth or quality, and write reports that as a
    // failure.
    juce::MemoryBlock encode (juce::AudioFormat& format, const juce::AudioBuffer<float>& audio, int bits, int quality = 0)
    {
        juce::MemoryBlock bytes;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (bytes, false), 48000.0,
                                                                                (unsigned int) audio.getNumChannels(), bits, {}, quality));

        if (writer == nullptr)
            return {};

        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        // Destroying the writer finishes the stream, headers included, before the bytes are
        // returned; returning first would give an unfinished file.
        writer.reset();
        return bytes;
    }

    // A RIFF chunk: four-character tag, little-endian body length, body, and one zero pad byte
    // after an odd body so the next chunk starts on an even offset; e.g. a 5-byte body gives 4 + 4
    // + 5 + 1 = 14 bytes.
    juce::MemoryBlock chunk (const char* tag, const juce::MemoryBlock& body)
    {
        juce::MemoryOutputStream out;
        out.write (tag, 4);
        out.writeInt ((int) body.getSize());
        out << body;

        if ((body.getSize() & 1) != 0)
            out.writeByte (0);

        return out.getMemoryBlock();
    }

    juce::MemoryBlock text (const char* t) { return juce::MemoryBlock (t, std::strlen (t)); }

    /** The WAV file with the chunks placed right after "WAVE". */
    juce::MemoryBlock withChunks (const juce::MemoryBlock& wav, const juce::MemoryBlock& chunks)
    {
        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        // The RIFF size counts everything after its own field, so it grows by the chunks; e.g. a
        // 172-byte WAV with 60 bytes of chunks gets 172 - 8 + 60 = 224.
        out.writeInt ((int) (wav.getSize() - 8 + chunks.getSize()));
        // The form type at bytes 8..11 is kept, and the new chunks go in ahead of everything the
        // writer put after it.
        out.write (static_cast<const char*> (wav.getData()) + 8, 4);
        out << chunks;
        out.write (static_cast<const char*> (wav.getData()) + 12, wav.getSize() - 12);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock metadataChunks()
    {
        // An associated-data list holding a label, a note and a labelled-text chunk.
        juce::MemoryOutputStream adtl;
        adtl.write ("adtl", 4);
        adtl << chunk ("labl", text ("\1\0\0\0a"));
        adtl << chunk ("note", text ("\2\0\0\0b"));
        juce::MemoryOutputStream ltxt;
        // Labelled text: cue id 1, length 8 samples, purpose "rgn ", eight zero bytes for country,
        // language, dialect and code page, then the text.
        ltxt.writeInt (1); ltxt.writeInt (8); ltxt.write ("rgn ", 4); ltxt.writeRepeatedByte (0, 8); ltxt.write ("c", 1);
        adtl << chunk ("ltxt", ltxt.getMemoryBlock());

        // Two cue points of 24 bytes each (id, sample position, "data", chunk start, block start,
        // sample offset), at samples 0 and 8.
        juce::MemoryOutputStream cue;
        cue.writeInt (2);

        for (int i = 0; i < 2; ++i)
        {
            cue.writeInt (i + 1); cue.writeInt (i * 8); cue.write ("data", 4); cue.writeInt (0); cue.writeInt (0); cue.writeInt (i * 8);
        }

        juce::MemoryOutputStream smpl;
        // Sampler chunk: seven zeroed header fields, one loop and no sampler data, then that loop:
        // cue id 1, type 0, samples 0 to 31, no fraction, play count 0.
        smpl.writeRepeatedByte (0, 28);
        smpl.writeInt (1); smpl.writeInt (0);
        smpl.writeInt (1); smpl.writeInt (0); smpl.writeInt (0); smpl.writeInt (31); smpl.writeInt (0); smpl.writeInt (0);

        juce::MemoryOutputStream all;
        all << chunk ("LIST", adtl.getMemoryBlock());
        all << chunk ("cue ", cue.getMemoryBlock());
        all << chunk ("smpl", smpl.getMemoryBlock());
        all << chunk ("iXML", text ("<?xml version=\"1.0\"?><BWFXML><NOTE>x</NOTE></BWFXML>"));
        all << chunk ("axml", text ("<ebuCoreMain><coreMetadata/></ebuCoreMain>"));
        return all.getMemoryBlock();
    }

    bool write (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        file.getParentDirectory().createDirectory();
        // An empty block counts as a failure, so a failed encode or an archive that did not load
        // shows up as FAILED; the callers' && chains then stop at the first failure and main
        // returns 1.
        const auto ok = bytes.getSize() > 0 && file.replaceWithData (bytes.getData(), bytes.getSize());
        std::cout << (ok ? "wrote " : "FAILED ") << file.getFullPathName() << " (" << bytes.getSize() << " bytes)" << std::endl;
        return ok;
    }

    bool writeEntrySeeds (const juce::File& folder)
    {
        juce::WavAudioFormat wav;
        juce::AiffAudioFormat aiff;
        juce::FlacAudioFormat flac;
        juce::OggVorbisAudioFormat ogg;
        const auto mono = tone (1, 64), stereo = tone (2, 48);

        return write (folder.getChildFile ("wav-mono-16"), encode (wav, mono, 16))
            && write (folder.getChildFile ("wav-stereo-24"), encode (wav, stereo, 24))
            && write (folder.getChildFile ("wav-float"), encode (wav, mono, 32))
            && write (folder.getChildFile ("wav-metadata-chunks"), withChunks (encode (wav, mono, 16), metadataChunks()))
            && write (folder.getChildFile ("aiff-stereo-16"), encode (aiff, stereo, 16))
            && write (folder.getChildFile ("flac-mono-16"), encode (flac, mono, 16))
            && write (folder.getChildFile ("ogg-mono"), encode (ogg, tone (1, 256), 16, 0))
            && write (folder.getChildFile ("ogg-chained-stereo-mono"), OggStreams::chained (encode (ogg, tone (2, 64), 16, 0), encode (ogg, tone (1, 64), 16, 0)))
            && write (folder.getChildFile ("ogg-chained-mono-stereo"), OggStreams::chained (encode (ogg, tone (1, 64), 16, 0), encode (ogg, tone (2, 64), 16, 0)))
            && write (folder.getChildFile ("ogg-multiplexed"), OggStreams::multiplexed (encode (ogg, tone (2, 64), 16, 0), encode (ogg, tone (1, 64), 16, 0)));
    }

    /** One library archive, the same bytes for both readers of archives. */
    bool writeArchiveSeeds (const juce::File& seeds)
    {
        IrArchiveWriter::Microphone mic;
        mic.name = "57";

        IrArchiveWriter::Cabinet cab;
        cab.folderName = getCabinetFileName (18);
        cab.microphones.push_back (mic);

        IrArchiveWriter::Options options;
        options.bitsPerSample = 16;
        options.compressionLevel = 9;

        // TemporaryFile deletes its file when it goes out of scope, so only the copy in bytes
        // remains.
        const juce::TemporaryFile archive;
        juce::MemoryBlock bytes;

        // When the writer fails, bytes stays empty and both writes below report FAILED.
        if (IrArchiveWriter::writeOwnArchive (archive.getFile(), cab, options))
            archive.getFile().loadFileAsData (bytes);

        return write (seeds.getChildFile ("catalogue/own-archive"), bytes)
            && write (seeds.getChildFile ("zipnames/own-archive"), bytes);
    }

    bool writeStateSeeds (const juce::File& seeds)
    {
        // A processor with its defaults; its state block seeds both the state fuzzer and the
        // preset fuzzer, since the preset seed is written with the same bytes.
        PluginAudioProcessor processor;

        juce::MemoryBlock state;
        processor.getStateInformation (state);

        // Two factory presets and one in a user folder, indexed by the store as it always does.
        for (const auto& preset : { processor.presetManager->getPresetFolder (PresetManager::factoryFolderNumber).getChildFile ("Vantreli.preset"),
                                    processor.presetManager->getPresetFolder (PresetManager::factoryFolderNumber).getChildFile ("Clean 2.preset"),
                                    processor.presetManager->getPresetFolder (PresetManager::userFolderNumber).getChildFile ("Mine/Lead.preset") })
        {
            // The preset files must exist before refreshIndex so the index read back below has
            // entries to list.
            preset.getParentDirectory().createDirectory();
            preset.replaceWithData (state.getData(), state.getSize());
        }

        processor.presetManager->refreshIndex();

        juce::MemoryBlock index;
        processor.presetManager->getPresetFolder (PresetManager::settingsFolderNumber).getChildFile ("files.xml").loadFileAsData (index);

        return write (seeds.getChildFile ("state/default-state"), state)
            && write (seeds.getChildFile ("preset/default.preset"), state)
            && write (seeds.getChildFile ("index/files.xml"), index);
    }
}

int main (int argc, char* argv[])
{
    // A folder given on the command line is resolved against the working directory; otherwise the
    // sources' seeds folder fixed at build time is used.
    const juce::File seeds (argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                     : juce::File (TARNWICK_FUZZ_SEEDS_DIR));

    // The processor's folders go to a scratch folder, never the user's own.
    const TestFolders scratch;
    // Declared after scratch, so the scratch folders exist before any processor is built and are
    // torn down only after JUCE shuts down.
    const juce::ScopedJuceInitialiser_GUI juce;

    // Entry seeds go to "entry"; the other writers pick their own subfolders under seeds, one per
    // fuzzer.
    const auto ok = writeEntrySeeds (seeds.getChildFile ("entry"))
                 && writeArchiveSeeds (seeds)
                 && writeStateSeeds (seeds);

    return ok ? 0 : 1;
}
