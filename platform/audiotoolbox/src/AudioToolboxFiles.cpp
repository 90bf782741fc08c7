/*
 * Serves the audio-file calls of AudioToolbox.h, for reading only, by decoding with libsndfile.
 * Opening hands libsndfile a set of virtual I/O functions that turn its seeks and reads into the
 * client's positioned read callback. A wrapper object then borrows the opened file, answers
 * property queries from the header data and splits decoded frames into one buffer per channel.
 * Callers open, wrap, set the client format and then read; the decoder's frame position is held by
 * the libsndfile handle, so wrappers of the same file share it.
 */
#include "AudioToolbox.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <vector>

struct OpaqueAudioFile
{
    // Passed back unchanged to each client callback; it has to stay valid until AudioFileClose.
    void* clientData = nullptr;
    AudioFile_ReadProc read = nullptr;
    AudioFile_GetSizeProc getSize = nullptr;
    // Byte offset of the next read in the client's data. The client callbacks are given absolute
    // positions, so the running offset that libsndfile expects is kept here.
    sf_count_t position = 0;
    SNDFILE* sndfile = nullptr;
    SF_INFO info{};
};

struct OpaqueExtAudioFile
{
    // Borrowed: the wrapper must not be used after AudioFileClose has deleted this object.
    OpaqueAudioFile* file = nullptr;
    // ExtAudioFileRead refuses to run until an accepted client format has set this.
    bool hasClientFormat = false;
    std::vector<float> interleaved; // one read of all channels
};

namespace
{
sf_count_t virtualLength(void* user)
{
    auto* const f = static_cast<OpaqueAudioFile*>(user);
    return f->getSize(f->clientData);
}

sf_count_t virtualSeek(sf_count_t offset, int whence, void* user)
{
    auto* const f = static_cast<OpaqueAudioFile*>(user);
    // SEEK_SET falls through to base 0. A result before the start is clamped: with 1000 bytes,
    // SEEK_END and offset -1200 give position 0.
    sf_count_t const base = whence == SEEK_CUR ? f->position : whence == SEEK_END ? virtualLength(user) : 0;
    f->position = std::max<sf_count_t>(0, base + offset);
    return f->position;
}

sf_count_t virtualRead(void* destination, sf_count_t count, void* user)
{
    auto* const f = static_cast<OpaqueAudioFile*>(user);
    sf_count_t done = 0;
    // The client may deliver less than asked, so reading goes on until the count is met. An error
    // or a delivery of 0 bytes ends it, and libsndfile sees a short count.
    while (done < count)
    {
        // The callback's count is 32 bits wide while sf_count_t has 64, so a 3 GiB request goes
        // out as three calls of 1 GiB.
        auto const chunk = static_cast<std::uint32_t>(std::min<sf_count_t>(count - done, 1 << 30));
        std::uint32_t delivered = 0;
        if (f->read(f->clientData, f->position, chunk, static_cast<char*>(destination) + done, &delivered) != 0
            || delivered == 0)
            break;
        f->position += delivered;
        done += delivered;
    }
    return done;
}

sf_count_t virtualWrite(void const*, sf_count_t, void*) { return 0; }

sf_count_t virtualTell(void* user) { return static_cast<OpaqueAudioFile*>(user)->position; }
} // namespace

OSStatus AudioFileOpenWithCallbacks(void* clientData, AudioFile_ReadProc read, AudioFile_WriteProc,
                                    AudioFile_GetSizeProc getSize, AudioFile_SetSizeProc, std::uint32_t,
                                    AudioFileID* audioFile)
{
    if (read == nullptr || getSize == nullptr || audioFile == nullptr)
        return kAudioFileParamError;
    auto* const f = new OpaqueAudioFile;
    f->clientData = clientData;
    f->read = read;
    f->getSize = getSize;
    SF_VIRTUAL_IO io{&virtualLength, &virtualSeek, &virtualRead, &virtualWrite, &virtualTell};
    // libsndfile calls back with f as user data during the open and later, so f lives on the heap
    // and must outlive the handle.
    f->sndfile = sf_open_virtual(&io, SFM_READ, &f->info, f);
    if (f->sndfile == nullptr || f->info.channels <= 0 || f->info.samplerate <= 0)
    {
        if (f->sndfile != nullptr)
            sf_close(f->sndfile);
        delete f;
        *audioFile = nullptr;
        // On failure the handle is closed before f is deleted, because closing may still use f.
        return kAudioFileUnsupportedFileTypeError;
    }
    *audioFile = f;
    return 0;
}

OSStatus AudioFileClose(AudioFileID audioFile)
{
    if (audioFile == nullptr)
        return kAudioFileParamError;
    sf_close(audioFile->sndfile);
    delete audioFile;
    return 0;
}

OSStatus ExtAudioFileWrapAudioFileID(AudioFileID audioFile, bool forWriting, ExtAudioFileRef* extAudioFile)
{
    if (audioFile == nullptr || extAudioFile == nullptr || forWriting)
        return kAudioFileParamError;
    auto* const e = new OpaqueExtAudioFile;
    e->file = audioFile;
    *extAudioFile = e;
    return 0;
}

OSStatus ExtAudioFileGetProperty(ExtAudioFileRef file, std::uint32_t property, std::uint32_t* size, void* value)
{
    if (file == nullptr || size == nullptr || value == nullptr)
        return kAudioFileParamError;
    SF_INFO const& info = file->file->info;
    if (property == kExtAudioFileProperty_FileDataFormat && *size >= sizeof(AudioStreamBasicDescription))
    {
        AudioStreamBasicDescription d{};
        d.sampleRate = info.samplerate;
        d.formatID = kAudioFormatLinearPCM;
        d.framesPerPacket = 1;
        d.channelsPerFrame = static_cast<std::uint32_t>(info.channels);
        // The caller's size is checked as capacity first, then replaced by the bytes written.
        // Copying bytewise asks no alignment of value.
        std::memcpy(value, &d, sizeof d);
        *size = sizeof d;
        return 0;
    }
    if (property == kExtAudioFileProperty_FileLengthFrames && *size >= sizeof(std::int64_t))
    {
        std::int64_t const frames = info.frames;
        std::memcpy(value, &frames, sizeof frames);
        *size = sizeof frames;
        return 0;
    }
    return kExtAudioFileError_InvalidProperty;
}

OSStatus ExtAudioFileSetProperty(ExtAudioFileRef file, std::uint32_t property, std::uint32_t size, void const* value)
{
    if (file == nullptr || value == nullptr)
        return kAudioFileParamError;
    if (property != kExtAudioFileProperty_ClientDataFormat || size != sizeof(AudioStreamBasicDescription))
        return kExtAudioFileError_InvalidProperty;
    AudioStreamBasicDescription d;
    std::memcpy(&d, value, sizeof d);
    // This stand-in converts to non-interleaved 32-bit floats of the file's own channels only.
    if (d.formatID != kAudioFormatLinearPCM || d.formatFlags != (kAudioFormatFlagIsFloat | kAudioFormatFlagIsNonInterleaved)
        || d.bitsPerChannel != 32 || d.bytesPerFrame != 4
        || d.channelsPerFrame != static_cast<std::uint32_t>(file->file->info.channels))
        return kExtAudioFileError_InvalidDataFormat;
    // Only the flag is kept: the check above admits a single sample layout, the one
    // ExtAudioFileRead writes.
    file->hasClientFormat = true;
    return 0;
}

OSStatus ExtAudioFileSeek(ExtAudioFileRef file, std::int64_t frame)
{
    if (file == nullptr || frame < 0)
        return kExtAudioFileError_InvalidSeek;
    if (frame >= file->file->info.frames)
        return frame == file->file->info.frames ? 0 : kExtAudioFileError_InvalidSeek;
    return sf_seek(file->file->sndfile, frame, SEEK_SET) < 0 ? kExtAudioFileError_InvalidSeek : 0;
}

OSStatus ExtAudioFileRead(ExtAudioFileRef file, std::uint32_t* frames, AudioBufferList* buffers)
{
    if (file == nullptr || frames == nullptr || buffers == nullptr || !file->hasClientFormat)
        return kAudioFileParamError;
    auto const channels = static_cast<std::uint32_t>(file->file->info.channels);
    // The buffer checks come before decoding, so a refused call consumes no frames.
    if (buffers->numberBuffers != channels)
        return kAudioFileParamError;
    std::uint32_t const wanted = *frames;
    for (std::uint32_t c = 0; c < channels; ++c)
        if (AudioBufferListGetBuffer(buffers, c)->dataByteSize < wanted * 4u)
            return kAudioFileParamError;
    file->interleaved.resize(static_cast<size_t>(wanted) * channels);
    // Counts are in frames, not samples. At the end of the file got is smaller than wanted, down
    // to 0, and the call still succeeds.
    sf_count_t const got = sf_readf_float(file->file->sndfile, file->interleaved.data(), wanted);
    if (got < 0)
        return kAudioFileInvalidFileError;
    for (std::uint32_t c = 0; c < channels; ++c)
    {
        // Frame k of channel c sits at k * channels + c: in stereo, frame 3 of channel 1 is sample
        // 7.
        auto* const out = static_cast<float*>(AudioBufferListGetBuffer(buffers, c)->data);
        for (sf_count_t k = 0; k < got; ++k)
            out[k] = file->interleaved[static_cast<size_t>(k) * channels + c];
    }
    *frames = static_cast<std::uint32_t>(got);
    return 0;
}

OSStatus ExtAudioFileDispose(ExtAudioFileRef file)
{
    // Frees the wrapper alone; the caller still has to pass the AudioFileID to AudioFileClose.
    delete file;
    return 0;
}
