// The platform's audio-file service as the platform audio-file reader uses it: an audio file read
// through client callbacks, wrapped by an "extended" file that converts to a client format of
// non-interleaved 32-bit floats. Every call returns 0 on success.
#pragma once

#include <cstdint>

using OSStatus = std::int32_t;

struct OpaqueAudioFile;
struct OpaqueExtAudioFile;
using AudioFileID = OpaqueAudioFile*;
using ExtAudioFileRef = OpaqueExtAudioFile*;

// 40 bytes: one stream's sample layout.
struct AudioStreamBasicDescription
{
    double sampleRate;
    std::uint32_t formatID;
    std::uint32_t formatFlags;
    std::uint32_t bytesPerPacket;
    std::uint32_t framesPerPacket;
    std::uint32_t bytesPerFrame;
    std::uint32_t channelsPerFrame;
    std::uint32_t bitsPerChannel;
    std::uint32_t reserved;
};
static_assert(sizeof(AudioStreamBasicDescription) == 40);

// One channel's region in a read.
struct AudioBuffer
{
    std::uint32_t numberChannels;
    std::uint32_t dataByteSize;
    void* data;
};
static_assert(sizeof(AudioBuffer) == 16);

// A count followed by that many buffers; allocated as count × 16 + 24 bytes.
struct AudioBufferList
{
    std::uint32_t numberBuffers;
    AudioBuffer firstBuffer;
};

// Buffer i of a list allocated for its count.
inline AudioBuffer* AudioBufferListGetBuffer(AudioBufferList* list, std::uint32_t i)
{
    return reinterpret_cast<AudioBuffer*>(reinterpret_cast<unsigned char*>(&list->firstBuffer) + i * sizeof(AudioBuffer));
}

constexpr std::uint32_t AudioFourCC(char const (&c)[5])
{
    return std::uint32_t(std::uint8_t(c[0])) << 24 | std::uint32_t(std::uint8_t(c[1])) << 16
         | std::uint32_t(std::uint8_t(c[2])) << 8 | std::uint32_t(std::uint8_t(c[3]));
}

constexpr std::uint32_t kAudioFormatLinearPCM = AudioFourCC("lpcm");
constexpr std::uint32_t kAudioFormatFlagIsFloat = 0x1;
constexpr std::uint32_t kAudioFormatFlagIsNonInterleaved = 0x20;
constexpr std::uint32_t kExtAudioFileProperty_FileDataFormat = AudioFourCC("ffmt");
constexpr std::uint32_t kExtAudioFileProperty_FileLengthFrames = AudioFourCC("#frm");
constexpr std::uint32_t kExtAudioFileProperty_ClientDataFormat = AudioFourCC("cfmt");

// Error codes of the stand-in.
constexpr OSStatus kAudioFileUnsupportedFileTypeError = AudioFourCC("typ?");
constexpr OSStatus kAudioFileInvalidFileError = AudioFourCC("dta?");
constexpr OSStatus kExtAudioFileError_InvalidProperty = -66561;
constexpr OSStatus kExtAudioFileError_InvalidDataFormat = -66566;
constexpr OSStatus kExtAudioFileError_InvalidSeek = -66568;
constexpr OSStatus kAudioFileParamError = -50;

// Reads `requested` bytes at `position` into buffer; stores the count read in *delivered.
using AudioFile_ReadProc = OSStatus (*)(void* clientData, std::int64_t position, std::uint32_t requested,
                                        void* buffer, std::uint32_t* delivered);
using AudioFile_WriteProc = OSStatus (*)(void* clientData, std::int64_t position, std::uint32_t requested,
                                         void const* buffer, std::uint32_t* written);
using AudioFile_GetSizeProc = std::int64_t (*)(void* clientData);
using AudioFile_SetSizeProc = OSStatus (*)(void* clientData, std::int64_t size);

OSStatus AudioFileOpenWithCallbacks(void* clientData, AudioFile_ReadProc read, AudioFile_WriteProc write,
                                    AudioFile_GetSizeProc getSize, AudioFile_SetSizeProc setSize,
                                    std::uint32_t fileTypeHint, AudioFileID* audioFile);
OSStatus AudioFileClose(AudioFileID audioFile);

OSStatus ExtAudioFileWrapAudioFileID(AudioFileID audioFile, bool forWriting, ExtAudioFileRef* extAudioFile);
OSStatus ExtAudioFileGetProperty(ExtAudioFileRef file, std::uint32_t property, std::uint32_t* size, void* value);
OSStatus ExtAudioFileSetProperty(ExtAudioFileRef file, std::uint32_t property, std::uint32_t size, void const* value);
OSStatus ExtAudioFileSeek(ExtAudioFileRef file, std::int64_t frame);
// *frames: asked in, delivered out (fewer at the end of the file).
OSStatus ExtAudioFileRead(ExtAudioFileRef file, std::uint32_t* frames, AudioBufferList* buffers);
OSStatus ExtAudioFileDispose(ExtAudioFileRef file);
