// Named buffer~ objects for tests: the samples of a WAV file (any channel count and rate) become
// the buffer~ of that name, replacing one of the same name.
#pragma once

#include "AudioFiles.h"
#include "maxsdk_host.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace maxhosttest {

// The new buffer~, or null with `error` set (file unreadable, or a geometry buffer~ refuses).
inline t_object* loadBufferFromWav(const char* name, const std::string& path, std::string& error) {
  std::unique_ptr<maxhost::AudioReader> reader = maxhost::AudioReader::open(path, error);
  if (!reader) return nullptr;
  // The header's frame count is not trusted with memory: at most 2^28 samples (1 GiB).
  const std::int64_t channels = reader->channels(), frames = reader->frames();
  if (channels > 1024 || frames > (std::int64_t(1) << 28) / channels) {
    error = "cannot read " + path + ": too large for a buffer~";
    return nullptr;
  }
  std::vector<float> samples(size_t(channels) * size_t(frames));
  const std::int64_t read = reader->read(samples.data(), frames);
  return maxsdk::host::newBuffer(gensym(name), long(channels), long(read), reader->sampleRate(),
                                 samples.data(), error);
}

} // namespace maxhosttest
