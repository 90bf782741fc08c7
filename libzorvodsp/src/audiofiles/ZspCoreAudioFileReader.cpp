/*
 * Hands decoding to the platform's audio-file service, which pulls the bytes back through
 * callbacks on the reader's own input stream. The constructor opens the file and, on success, has
 * the metadata filled and a client format of separate 32-bit float channels set. Reads then fetch
 * up to 8192 frames at a time into a scratch block and copy them to the caller's int arrays as raw
 * float bits. A failed open leaves isOpen false, and every later read returns false.
 */
#include "audiofiles/ZspCoreAudioFileReader.h"

#include "memory/ZspHeapBlock.h"
#include "memory/ZspMemoryBlock.h"

#include <AudioToolbox.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace zsp
{

struct CoreAudioFileReader::Pimpl
{
    bool open(AudioFilesMetadata& metadata);
    bool readSamples(AudioFilesMetadata const& metadata, int** dest, unsigned long long n, unsigned long long start);

    // Platform callbacks over the reader's input.
    static OSStatus readCallback(void* client, std::int64_t position, std::uint32_t requested, void* buffer,
                                 std::uint32_t* delivered);
    static std::int64_t getSizeCallback(void* client);

    bool isOpen = false;
    AudioFileID audioFile = nullptr;
    ExtAudioFileRef extAudioFile = nullptr;
    AudioStreamBasicDescription clientFormat{};
    MemoryBlock sampleBlock;
    HeapBlock<unsigned char> bufferList; // an AudioBufferList of numChannels buffers
    // Frame the next platform read is expected to start at; a request for another frame seeks
    // first.
    long long readPosition = 0;
};

OSStatus CoreAudioFileReader::Pimpl::readCallback(void* client, std::int64_t position, std::uint32_t requested,
                                                  void* buffer, std::uint32_t* delivered)
{
    // The client pointer is the inputStream given at opening, so that stream must outlive both
    // platform handles.
    auto* const input = static_cast<FileReader*>(client);
    // Each request names its own absolute position, so the stream is moved every time and no order
    // of requests is assumed.
    input->SetPosition(position);
    *delivered = static_cast<std::uint32_t>(std::max(0LL, input->Read(buffer, requested)));
    // A short read shows only in the delivered count, where a negative result becomes 0; the
    // status stays 0.
    return 0;
}

std::int64_t CoreAudioFileReader::Pimpl::getSizeCallback(void* client)
{
    return static_cast<FileReader*>(client)->GetTotalLength();
}

CoreAudioFileReader::CoreAudioFileReader(File const& file) : AudioFileReader(file), pimpl(std::make_unique<Pimpl>())
{
    // These describe what readSamples delivers, not what the file stores, and are set even if the
    // platform then refuses the file.
    metadata.usesFloatingPointData = true;
    metadata.bitsPerSample = 32;
    metadata.formatName = getFormat();
    // The null write and set-size callbacks make this read-only, and type hint 0 leaves the
    // platform to recognise the format.
    if (AudioFileOpenWithCallbacks(inputStream.get(), &Pimpl::readCallback, nullptr, &Pimpl::getSizeCallback, nullptr, 0,
                                   &pimpl->audioFile)
        == 0)
        pimpl->open(metadata);
}

CoreAudioFileReader::~CoreAudioFileReader()
{
    // The platform reads through inputStream: release its handles first.
    if (pimpl->extAudioFile != nullptr)
        ExtAudioFileDispose(pimpl->extAudioFile);
    // Disposing of the wrapper does not close the file ID it wraps, so that takes a second call.
    // Either handle may be null after a refused open.
    if (pimpl->audioFile != nullptr)
        AudioFileClose(pimpl->audioFile);
    pimpl.reset();
}

bool CoreAudioFileReader::IsOpen() const noexcept { return pimpl->isOpen; }

String CoreAudioFileReader::getFormat() const
{
    std::string const name = inputStream->GetFile().GetFileName().GetStdString();
    std::string extension;
    auto const dot = name.rfind('.');
    // A leading dot does not start an extension: "take.flac" gives "FLAC File", while ".flac"
    // gives just " File".
    if (dot != std::string::npos && dot != 0)
        extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return String(extension + " File");
}

bool CoreAudioFileReader::readSamples(int** destChannels, unsigned long long numSamples,
                                      unsigned long long startSampleInFile)
{
    return pimpl->isOpen && pimpl->readSamples(metadata, destChannels, numSamples, startSampleInFile);
}

bool CoreAudioFileReader::Pimpl::open(AudioFilesMetadata& metadata)
{
    if (ExtAudioFileWrapAudioFileID(audioFile, false, &extAudioFile) != 0)
        return false;
    AudioStreamBasicDescription fileFormat{};
    std::uint32_t size = sizeof fileFormat;
    if (ExtAudioFileGetProperty(extAudioFile, kExtAudioFileProperty_FileDataFormat, &size, &fileFormat) != 0)
        return false;
    metadata.numChannels = static_cast<int>(fileFormat.channelsPerFrame);
    metadata.samplerate = fileFormat.sampleRate;
    std::int64_t frames = 0;
    size = sizeof frames;
    // A missing length does not fail the open; lengthInSamples then stays 0.
    if (ExtAudioFileGetProperty(extAudioFile, kExtAudioFileProperty_FileLengthFrames, &size, &frames) == 0)
        metadata.lengthInSamples = frames;

    // Keeping the file's own rate avoids resampling, so frame positions mean the same on both
    // sides. In a non-interleaved format the byte sizes describe one channel, hence 4 whatever the
    // channel count.
    clientFormat.sampleRate = fileFormat.sampleRate;
    clientFormat.formatID = kAudioFormatLinearPCM;
    clientFormat.formatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsNonInterleaved;
    clientFormat.bytesPerPacket = 4;
    clientFormat.framesPerPacket = 1;
    clientFormat.bytesPerFrame = 4;
    clientFormat.channelsPerFrame = static_cast<std::uint32_t>(metadata.numChannels);
    clientFormat.bitsPerChannel = 32;
    if (ExtAudioFileSetProperty(extAudioFile, kExtAudioFileProperty_ClientDataFormat, sizeof clientFormat,
                                &clientFormat)
        != 0)
        return false;
    // A count of 0 or below must stop here, before the cast to unsigned in the allocation size.
    if (metadata.numChannels <= 0)
        return false;
    // With 64-bit pointers an AudioBuffer takes 16 bytes and the list's header 8, so two channels
    // use 40 of the 56 bytes allocated.
    bufferList.Allocate(static_cast<unsigned long>(metadata.numChannels) * 16 + 24, true);
    reinterpret_cast<AudioBufferList*>(bufferList.GetData())->numberBuffers =
        static_cast<std::uint32_t>(metadata.numChannels);
    isOpen = true;
    return true;
}

bool CoreAudioFileReader::Pimpl::readSamples(AudioFilesMetadata const& metadata, int** dest, unsigned long long n,
                                             unsigned long long start)
{
    if (n == 0)
        return true;
    if (static_cast<long long>(start) != readPosition)
    {
        if (ExtAudioFileSeek(extAudioFile, static_cast<std::int64_t>(start)) != 0)
            return false;
        readPosition = static_cast<long long>(start);
    }
    auto const channels = static_cast<unsigned int>(metadata.numChannels);
    auto* const list = reinterpret_cast<AudioBufferList*>(bufferList.GetData());
    for (unsigned long long offset = 0; offset < n;)
    {
        // A request for 20000 frames runs as 8192, 8192 and 3616.
        auto const m = static_cast<std::uint32_t>(std::min<unsigned long long>(n - offset, 8192));
        unsigned long const bytes = static_cast<unsigned long>(channels) * m * 4;
        if (sampleBlock.GetSize() < bytes)
            sampleBlock.SetSize(bytes);
        auto* const samples = reinterpret_cast<float*>(sampleBlock.GetData());
        // The list is refilled for every block because the platform overwrites the byte sizes with
        // what it delivered. Channel c starts c * m floats into the scratch block.
        for (unsigned int c = 0; c < channels; ++c)
        {
            ::AudioBuffer* const b = AudioBufferListGetBuffer(list, c);
            b->numberChannels = 1;
            b->dataByteSize = m * 4;
            b->data = samples + static_cast<size_t>(c) * m;
        }
        std::uint32_t delivered = m;
        if (ExtAudioFileRead(extAudioFile, &delivered, list) != 0)
            return false;
        delivered = std::min(delivered, m);
        readPosition += m;
        for (unsigned int c = 0; c < channels; ++c)
        {
            // A null destination marks a channel the caller does not want; it is decoded but not
            // copied.
            if (dest[c] == nullptr)
                continue;
            std::memcpy(dest[c] + offset, samples + static_cast<size_t>(c) * m, delivered * sizeof(float));
            // Frames the platform did not deliver, as past the end of the file, become silence:
            // integer 0 has the same bits as 0.0f.
            std::fill(dest[c] + offset + delivered, dest[c] + offset + m, 0);
        }
        offset += m;
    }
    return true;
}

} // namespace zsp
