// WAV input and output through libsndfile, as interleaved 32-bit floats.
#pragma once

#include "outsidefiles.h"

#include <cstdint>
#include <memory>
#include <string>

namespace maxhost {

class AudioReader {
public:
  // The file is opened through the outside-file gate with the input-sound limit (InputFiles.h)
  // and read by libsndfile through that descriptor. Null with `error` set when the gate refuses
  // it ("cannot read input sound: \"PATH\" is a named pipe (fifo), not a file") or libsndfile
  // cannot read it ("cannot read PATH: <libsndfile's reason>").
  static std::unique_ptr<AudioReader> open(const std::string& path, std::string& error);
  ~AudioReader();
  int channels() const { return channels_; }
  double sampleRate() const { return sampleRate_; }
  std::int64_t frames() const { return frames_; }
  // Reads up to `frames` frames; the rest of the buffer (past the end of the file) is zeroed.
  // Returns the frames read from the file.
  std::int64_t read(float* interleaved, std::int64_t frames);
  // Frames read from the file so far.
  std::int64_t framesRead() const { return framesRead_; }

private:
  AudioReader() = default;
  outside::File descriptor_; // closed after libsndfile's handle
  void* file_ = nullptr;
  int channels_ = 0;
  double sampleRate_ = 0;
  std::int64_t frames_ = 0;
  std::int64_t framesRead_ = 0;
};

class AudioWriter {
public:
  // The most channels a file holds.
  static constexpr int kMaxChannels = 1024;
  // A 32-bit float WAV file. More than kMaxChannels channels are refused before any file is made.
  static std::unique_ptr<AudioWriter> create(const std::string& path, int channels, double sampleRate,
                                             std::string& error);
  ~AudioWriter(); // closes the file (writes the header sizes)
  int channels() const { return channels_; }
  bool write(const float* interleaved, std::int64_t frames, std::string& error);

private:
  AudioWriter() = default;
  void* file_ = nullptr;
  int channels_ = 0;
};

} // namespace maxhost
