#include "AudioFiles.h"

#include "InputFiles.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace maxhost {

std::unique_ptr<AudioReader> AudioReader::open(const std::string& path, std::string& error) {
  outside::File descriptor;
  if (!openInputFile(path, outside::formats::HostSound, "input sound", descriptor, error)) return nullptr;
  SF_INFO info{};
  // The descriptor stays ours (SF_FALSE): closed by the reader, or here on a failure.
  SNDFILE* file = sf_open_fd(descriptor.Descriptor(), SFM_READ, &info, SF_FALSE);
  if (file == nullptr) {
    error = "cannot read " + path + ": " + sf_strerror(nullptr);
    return nullptr;
  }
  if (info.channels < 1 || info.samplerate < 1 || info.frames < 0) {
    sf_close(file);
    error = "cannot read " + path + ": no audio channels";
    return nullptr;
  }
  std::unique_ptr<AudioReader> reader(new AudioReader);
  reader->descriptor_ = std::move(descriptor);
  reader->file_ = file;
  reader->channels_ = info.channels;
  reader->sampleRate_ = info.samplerate;
  reader->frames_ = info.frames;
  return reader;
}

AudioReader::~AudioReader() {
  if (file_) sf_close(static_cast<SNDFILE*>(file_));
}

std::int64_t AudioReader::read(float* interleaved, std::int64_t frames) {
  sf_count_t got = sf_readf_float(static_cast<SNDFILE*>(file_), interleaved, frames);
  if (got < 0) got = 0;
  framesRead_ += got;
  if (got < frames) {
    std::memset(interleaved + got * channels_, 0, size_t((frames - got) * channels_) * sizeof(float));
  }
  return got;
}

std::unique_ptr<AudioWriter> AudioWriter::create(const std::string& path, int channels, double sampleRate,
                                                 std::string& error) {
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = int(std::lround(sampleRate));
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  // Checked first: libsndfile makes the file before it refuses the format, and leaves it empty.
  if (channels > kMaxChannels) {
    error = "cannot write " + path + ": " + std::to_string(channels) + " channels; a WAV file holds at most " +
            std::to_string(kMaxChannels);
    return nullptr;
  }
  if (!sf_format_check(&info)) {
    error = "cannot write " + path + ": " + std::to_string(channels) + " channels at " +
            std::to_string(info.samplerate) + " Hz is no valid 32-bit float WAV format";
    return nullptr;
  }
  // libsndfile's open of a named pipe that no program reads would wait for one for ever: the pipe
  // is opened here without waiting, and that descriptor handed over (closing it and opening
  // again would end the stream of a program that does read it).
  SNDFILE* file = nullptr;
  struct stat status;
  if (::stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) {
    const int pipe = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (pipe < 0) {
      error = "cannot write " + path + ": it is a named pipe (fifo) that no program reads";
      return nullptr;
    }
    const int flags = ::fcntl(pipe, F_GETFL);
    if (flags < 0 || ::fcntl(pipe, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      error = "cannot write " + path + ": " + std::strerror(errno);
      ::close(pipe);
      return nullptr;
    }
    file = sf_open_fd(pipe, SFM_WRITE, &info, SF_TRUE); // closes the descriptor, also on failure
  } else {
    file = sf_open(path.c_str(), SFM_WRITE, &info);
  }
  if (file == nullptr) {
    error = "cannot write " + path + ": " + sf_strerror(nullptr);
    return nullptr;
  }
  sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE); // plain fmt and data chunks
  std::unique_ptr<AudioWriter> writer(new AudioWriter);
  writer->file_ = file;
  writer->channels_ = channels;
  return writer;
}

AudioWriter::~AudioWriter() {
  if (file_) sf_close(static_cast<SNDFILE*>(file_));
}

bool AudioWriter::write(const float* interleaved, std::int64_t frames, std::string& error) {
  if (frames <= 0) return true;
  sf_count_t put = sf_writef_float(static_cast<SNDFILE*>(file_), interleaved, frames);
  if (put != frames) {
    error = std::string("cannot write audio: ") + sf_strerror(static_cast<SNDFILE*>(file_));
    return false;
  }
  return true;
}

} // namespace maxhost
