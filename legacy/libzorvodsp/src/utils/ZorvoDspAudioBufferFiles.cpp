// The buffer's links to matrices, MAT-files, sound files and the matrix printers.
#include <algorithm>
#include <cstring>

#include "audiofiles/ZorvoDspAudioFileReader.h"
#include "audiofiles/ZorvoDspAudioFileWriter.h"
#include "math/ZorvoDspExceptions.h"
#include "matrix/ZorvoDspMatrix.h"
#include "utils/ZorvoDspAudioBuffer.h"

namespace legacy {
namespace zorvodsp {

// Resize comes first because it sets the channels that GetChannel then hands out, and a throw from
// it happens before a sample is copied.
void AudioBuffer::CopyFromMatrix(const Matrix<float>& matrix) {
    Resize(matrix.GetNumRows(), matrix.GetNumColumns());
    // Row r starts at r * columns in the matrix data. The index is widened to size_t before the
    // product: row 3 of a matrix with 2^31 columns starts at 6442450944, which 32 bits cannot
    // hold.
    for (uint32_t r = 0; r < matrix.GetNumRows(); ++r)
        std::copy_n(matrix.Data() + std::size_t(r) * matrix.GetNumColumns(), matrix.GetNumColumns(), GetChannel(r));
}

void AudioBuffer::CopyToMatrix(Matrix<float>& matrix) const {
    // A matrix that already has the right shape is written in place; another shape, such as the
    // default-built one the savers and printers pass, is replaced before the copy.
    if (matrix.GetNumRows() != numChannels_ || matrix.GetNumColumns() != numFrames_)
        matrix = Matrix<float>(numChannels_, numFrames_);
    for (uint32_t r = 0; r < numChannels_; ++r)
        std::copy_n(GetChannel(r), numFrames_, matrix.Data() + std::size_t(r) * numFrames_);
}

bool AudioBuffer::SaveAsMatFile(const String& path, const String& name) const {
    Matrix<float> matrix;
    CopyToMatrix(matrix);
    return matrix.SaveAsMatFile(path, name, true);
}

bool AudioBuffer::SaveAsAudioFile(const String& path, double sampleRate, bool overwrite) const {
    auto writer = AudioFileWriter::CreateWriterFor(path, sampleRate, numChannels_, overwrite);
    String ignored;
    // The && chain sets the order: no writer means false at once, and Complete runs only after the
    // samples were written. Its message is dropped, so the caller learns of a failure only from
    // the result.
    return writer != nullptr && writer->WriteFromAudioBuffer(*this, 0, numFrames_) && writer->Complete(ignored);
}

bool AudioBuffer::SaveAsAudioFile(const String& path, double sampleRate, uint32_t bitsPerSample,
                                  bool overwrite) const {
    auto writer = AudioFileWriter::CreateWriterFor(path, sampleRate, numChannels_, bitsPerSample, overwrite);
    String ignored;
    return writer != nullptr && writer->WriteFromAudioBuffer(*this, 0, numFrames_) && writer->Complete(ignored);
}

namespace {
// A buffer holds at most 2^32 - 1 frames: longer files are refused rather than cut.
bool fitsBuffer(const AudioFileReader& reader) { return reader.GetLengthInSamples() <= INT64_C(0xFFFFFFFF); }
}  // namespace

// The result is a one-channel buffer: file channel `channel` lands in channel 0. The refusals all
// come before Resize and leave the buffer as it was, while a failed read leaves it already
// resized.
bool AudioBuffer::LoadChannelFromAudioFile(const String& path, uint32_t channel) {
    auto reader = AudioFileReader::CreateReaderFor(path);
    if (reader == nullptr) return false;
    if (channel >= reader->GetNumChannels())
        throw Exception(String("Invalid channel index ") + String(channel) + " for file " + path, __FILE__, __LINE__,
                        true, false);
    // Must precede the cast below: a length of 4294967296 would turn into 0 frames.
    if (!fitsBuffer(*reader)) return false;
    Resize(1, uint32_t(reader->GetLengthInSamples()));
    return reader->ReadChannel(*this, 0, 0, numFrames_, channel, 0);
}

bool AudioBuffer::LoadFromAudioFile(const String& path) {
    auto reader = AudioFileReader::CreateReaderFor(path);
    if (reader == nullptr || !fitsBuffer(*reader)) return false;
    Resize(reader->GetNumChannels(), uint32_t(reader->GetLengthInSamples()));
    return reader->Read(*this, 0, numFrames_, 0);
}

// The printers work on a temporary matrix, so each call needs memory for a second copy of the
// samples.
void AudioBuffer::Print(std::ostream& os, int decimals) const {
    Matrix<float> matrix;
    CopyToMatrix(matrix);
    matrix.Print(os, decimals, "");
}

void AudioBuffer::PrintMatlabLike(std::ostream& os, int decimals) const {
    Matrix<float> matrix;
    CopyToMatrix(matrix);
    matrix.PrintMatlabLike(os, decimals, "");
}

void AudioBuffer::PrintLatexLike(std::ostream& os, int decimals) const {
    Matrix<float> matrix;
    CopyToMatrix(matrix);
    matrix.PrintLatexLike(os, decimals, "");
}

}  // namespace zorvodsp
}  // namespace legacy
