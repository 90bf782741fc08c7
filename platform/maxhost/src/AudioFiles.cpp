/*
 * Reads sound files through libsndfile and writes float WAV files with a header built here. A
 * reader is handed out only after its file has opened and its format has passed the checks, so
 * read can work without testing them again. A writer begins with a header for zero frames, appends
 * samples and rewrites that header in place after every block; commit then puts the file at its
 * path. The failed_ and committed_ flags keep later writes and the destructor from acting on a
 * file that is finished or given up.
 */
#include "AudioFiles.h"

#include "InputFiles.h"
#include "WavHeader.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace maxhost {

namespace {

// The whole of `bytes`, retried after a signal and a short write.
bool writeAll(int descriptor, const void* bytes, std::size_t size) {
  const char* at = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t put = ::write(descriptor, at, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // A write that takes nothing sets no errno, yet the callers build their message from it.
      if (put == 0) errno = EIO;
      return false;
    }
    // After a short write, say 300 of 1000 bytes, the loop goes on with the remaining 700.
    at += put;
    size -= std::size_t(put);
  }
  return true;
}

// The path names the null device, through links or not: what is written there is dropped.
bool isNullDevice(const std::string& path) {
  struct stat there {}, null {};
  // stat follows links, and the device numbers are compared rather than the names. A path that
  // does not exist yet fails the first stat and counts as an ordinary file.
  return ::stat(path.c_str(), &there) == 0 && S_ISCHR(there.st_mode) && ::stat("/dev/null", &null) == 0 &&
         S_ISCHR(null.st_mode) && there.st_rdev == null.st_rdev;
}

} // namespace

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
  // read multiplies by the channel count, so it must be at least 1 from here on. A file of zero
  // frames is accepted.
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
  // This body runs before the members are destroyed, so libsndfile's handle is closed while its
  // descriptor is still open.
  if (file_) sf_close(static_cast<SNDFILE*>(file_));
}

std::int64_t AudioReader::read(float* interleaved, std::int64_t frames) {
  sf_count_t got = sf_readf_float(static_cast<SNDFILE*>(file_), interleaved, frames);
  if (got < 0) got = 0;
  framesRead_ += got;
  // With 2 channels, 64 frames asked for and 40 read, zeroing starts at float 80 and covers the 48
  // floats left.
  if (got < frames) {
    std::memset(interleaved + got * channels_, 0, size_t((frames - got) * channels_) * sizeof(float));
  }
  return got;
}

std::unique_ptr<AudioWriter> AudioWriter::create(const std::string& path, int channels, double sampleRate,
                                                 std::string& error) {
  if (channels > kMaxChannels) {
    error = "cannot write " + path + ": " + std::to_string(channels) + " channels; a WAV file holds at most " +
            std::to_string(kMaxChannels);
    return nullptr;
  }
  // The negated range also refuses NaN, and the whole-number test makes the conversion to 32 bits
  // below exact.
  if (channels < 1 || !(sampleRate >= 1 && sampleRate <= 4294967295.0) || sampleRate != std::floor(sampleRate)) {
    error = "cannot write " + path + ": " + std::to_string(channels) + " channels at " + std::to_string(sampleRate) +
            " Hz is no 32-bit float WAV format";
    return nullptr;
  }
  std::unique_ptr<AudioWriter> writer(new AudioWriter);
  writer->path_ = path;
  writer->channels_ = channels;
  writer->rate_ = std::uint32_t(sampleRate);
  if (isNullDevice(path)) {
    writer->discard_ = true;
    return writer;
  }
  if (!writer->file_.Begin(path, error, outside::Earlier::Replaced)) return nullptr;
  // The samples follow directly behind this header, so writeHeader can replace it in place only as
  // long as its length does not depend on the frame count.
  const auto header = wav::floatHeader(channels, writer->rate_, 0);
  if (!writeAll(writer->file_.Descriptor(), header.data(), header.size())) {
    error = writer->file_.Failure(errno);
    return nullptr;
  }
  return writer;
}

AudioWriter::~AudioWriter() {
  std::string ignored;
  if (!committed_ && !failed_) commit(ignored);
}

bool AudioWriter::writeHeader(std::string& error) {
  const auto header = wav::floatHeader(channels_, rate_, std::uint64_t(frames_));
  // pwrite leaves the file position at the end of the samples, where the next block is appended.
  if (::pwrite(file_.Descriptor(), header.data(), header.size(), 0) != ssize_t(header.size())) {
    failed_ = true;
    error = file_.Failure(errno);
    return false;
  }
  return true;
}

bool AudioWriter::write(const float* interleaved, std::int64_t frames, std::string& error) {
  if (frames <= 0) return true;
  if (failed_) return false;
  if (discard_) {
    frames_ += frames;
    return true;
  }
  // Samples are written as the machine holds them: little-endian IEEE floats on every target.
  static_assert(sizeof(float) == wav::kBytesPerSample);
  if (!writeAll(file_.Descriptor(), interleaved, std::size_t(frames) * std::size_t(channels_) * sizeof(float))) {
    failed_ = true;
    error = file_.Failure(errno);
    return false;
  }
  frames_ += frames;
  // After the samples, so that the header never counts a frame the file does not hold yet.
  return writeHeader(error);
}

bool AudioWriter::commit(std::string& error) {
  if (failed_) return false;
  if (discard_) {
    committed_ = true;
    return true;
  }
  if (!writeHeader(error)) return false;
  failed_ = true; // one commit; the file is no longer ours after it
  if (!file_.Commit(error)) return false;
  committed_ = true;
  return true;
}

void AudioWriter::abandon() {
  file_.Abandon();
  // Keeps the destructor from committing, and makes later writes of samples fail.
  failed_ = true;
}

} // namespace maxhost
