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

// A 32-bit float WAV file (WavHeader.h: RIFF below 4 GiB, RF64 beyond), written under a
// temporary name in the target's folder and renamed over the target by commit() (the outside-file
// replacement: links written through, modes kept; a render replaces the earlier file outright):
// until then, and when a write fails, the file at the path stays as it was. The temporary's header
// is completed after every write, so that a run ended where nothing can complete it (SIGKILL, a
// crash) leaves a temporary that reads as a WAV file of the frames written.
// The null device (/dev/null, or a link to it) takes the render and discards it: nothing is
// written, nothing replaced.
class AudioWriter {
public:
  // The most channels a file holds.
  static constexpr int kMaxChannels = 1024;
  // More than kMaxChannels channels, a rate of no whole hertz, or a target the replacement
  // refuses (no regular file, not writable: its texts) are refused before any file is made.
  static std::unique_ptr<AudioWriter> create(const std::string& path, int channels, double sampleRate,
                                             std::string& error);
  // Commits what was written, unless a write or the commit failed (call commit to hear how it went).
  ~AudioWriter();
  int channels() const { return channels_; }
  std::int64_t frames() const { return frames_; }
  // A file stood at the target when the writer was made.
  bool replacesAFile() const { return file_.ReplacesAFile(); }
  bool write(const float* interleaved, std::int64_t frames, std::string& error);
  // Completes the header over the frames written, flushes and puts the file at its path.
  bool commit(std::string& error);
  // Removes the temporary file: nothing is put at the path, which stays as it was.
  void abandon();

private:
  AudioWriter() = default;
  bool writeHeader(std::string& error);

  std::string path_;
  outside::Replacement file_;
  int channels_ = 0;
  std::uint32_t rate_ = 0;
  std::int64_t frames_ = 0;
  bool discard_ = false;
  bool failed_ = false;
  bool committed_ = false;
};

} // namespace maxhost
