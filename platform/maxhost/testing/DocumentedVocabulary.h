// An external's documented vocabulary sent to it while its blocks run in this process, each
// block's perform counted by the test program's allocation counter: the names come from the
// external's documentation page (docs/<class>.md), so a message added there is sent too, and
// fails the test until the test gives it valid values.
#pragma once

#include "DocumentedNames.h"
#include "maxsdk_host.h"
#include "memory/ZspAllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace maxhosttest {

// What the calling thread allocated and freed while `perform` ran (the program's counter):
// operator new and delete, and C's malloc and free (sanitizer builds).
using Counts = zsp::testing::HeapUse;
using CountingRun = std::function<Counts(const std::function<void()>& perform)>;

// One object of an external, its DSP chain started at 48 kHz and 64 frames, every signal inlet
// fed one channel of a harmonic tone; blocks run on this thread marked as the audio thread, the
// main thread's due work after each.
class InProcessBlocks {
public:
  static constexpr long kBlock = 64;
  static constexpr double kRate = 48000.0;

  InProcessBlocks(const std::string& external, const std::string& box, CountingRun counting)
      : counting_(std::move(counting)) {
    maxsdk::host::Settings settings;
    settings.sampleRate = kRate;
    settings.blockSize = kBlock;
    maxsdk::host::configure(settings);
    maxsdk::host::setLineSink([this](std::string_view line) { lines.emplace_back(line); });
    const maxsdk::host::LoadedClass loaded = maxsdk::host::loadExternal(external, ZORVO_BINARY_DIR "/externals");
    if (loaded.cls == nullptr) {
      error = loaded.error;
      return;
    }
    std::vector<t_atom> atoms;
    if (!maxsdk::host::parseText(box, atoms, error)) return;
    object_ = maxsdk::host::newObject(loaded.cls, atoms, error);
    if (object_ == nullptr) return;
    maxsdk::host::DspRequest request;
    request.inletCordChannels.assign(size_t(maxsdk::host::dspLayout(object_).signalInlets), 1);
    request.outletsConnected = true;
    chain_ = maxsdk::host::startDsp(object_, request, error);
    if (!chain_) return;
    ins_.assign(size_t(chain_->numInputs()), std::vector<double>(size_t(kBlock), 0.0));
    outs_.assign(size_t(chain_->numOutputs()), std::vector<double>(size_t(kBlock), 0.0));
    for (auto& channel : ins_) inPointers_.push_back(channel.data());
    for (auto& channel : outs_) outPointers_.push_back(channel.data());
  }

  ~InProcessBlocks() {
    maxsdk::host::setAudioThread(false);
    chain_.reset();
    if (object_ != nullptr) {
      maxsdk::host::stopDsp(object_);
      maxsdk::host::freeObject(object_);
    }
    maxsdk::host::setLineSink([](std::string_view) {});
  }

  bool ready() const { return chain_ != nullptr; }

  // A message to the left inlet from this thread, in message-box syntax.
  bool send(const std::string& text) {
    std::vector<t_atom> atoms;
    std::string parseError;
    return maxsdk::host::parseText(text, atoms, parseError) && maxsdk::host::sendAtoms(object_, 0, atoms);
  }

  // `n` blocks of a 220 Hz tone with 8 harmonics; what their performs allocated and freed.
  Counts blocks(int n) {
    Counts total;
    for (int b = 0; b < n; ++b) {
      for (auto& channel : ins_)
        for (long i = 0; i < kBlock; ++i) {
          double s = 0.0;
          for (int h = 1; h <= 8; ++h) s += 0.3 / h * std::sin(2.0 * M_PI * 220.0 * h * double(frame_ + i) / kRate);
          channel[size_t(i)] = s;
        }
      frame_ += kBlock;
      maxsdk::host::setAudioThread(true);
      const Counts counts = counting_([this] { chain_->perform(inPointers_.data(), outPointers_.data()); });
      maxsdk::host::setAudioThread(false);
      total += counts;
      maxsdk::host::advanceSamples(kBlock);
      if (maxsdk::host::mainThreadWorkDue()) maxsdk::host::serviceMainThread();
    }
    return total;
  }

  const std::vector<std::vector<double>>& outputs() const { return outs_; }

  std::string error;
  std::vector<std::string> lines; // console and outlet lines

private:
  CountingRun counting_;
  t_object* object_ = nullptr;
  std::unique_ptr<maxsdk::host::DspChain> chain_;
  std::vector<std::vector<double>> ins_, outs_;
  std::vector<double*> inPointers_, outPointers_;
  long frame_ = 0;
};

// An external whose processing allocates in perform for a while after some changes (a rebuild
// on the main thread that then runs its first frames, a state first reached): the outlet or
// console lines that show such a change (a line holding one of `lines`), the messages that make
// one (a sent line starting with one of `messages`), and how many blocks after it are not
// counted (0: every block counts).
struct StartUps {
  std::vector<std::string> lines;
  std::vector<std::string> messages;
  int blocks = 0;
};

// Sends every documented name with the values `examples` gives it (one or more message lines,
// each followed by `blocks` blocks while the tone runs), after `warmUp` blocks: no perform may
// allocate or free, except within a start-up (`startUps`; the warm-up is one when they give
// blocks). A documented name without an example fails (the test is to give it
// one).
inline void expectVocabularyAllocatesNothingInPerform(InProcessBlocks& host, const std::vector<std::string>& names,
                                                      const std::map<std::string, std::vector<std::string>>& examples,
                                                      int blocks = 4, int warmUp = 8, const StartUps& startUps = {}) {
  ASSERT_TRUE(host.ready()) << host.error;
  ASSERT_FALSE(names.empty()) << "no documented names found";
  const Counts start = host.blocks(warmUp);
  if (startUps.blocks == 0) {
    ZSP_EXPECT_NO_HEAP_USE(start) << "the first blocks";
  }
  int exempt = 0; // blocks left in a start-up
  for (const std::string& name : names) {
    const auto example = examples.find(name);
    if (example == examples.end()) {
      ADD_FAILURE() << "\"" << name << "\" is documented but the test sends no example of it";
      continue;
    }
    for (const std::string& line : example->second) {
      ASSERT_TRUE(host.send(line)) << line;
      for (const std::string& message : startUps.messages)
        if (line.rfind(message, 0) == 0) exempt = startUps.blocks;
      for (int b = 0; b < blocks || exempt > 0; ++b) {
        const size_t seen = host.lines.size();
        const Counts counts = host.blocks(1);
        if (exempt > 0) {
          --exempt;
        } else {
          ZSP_EXPECT_NO_HEAP_USE(counts) << line;
        }
        for (size_t k = seen; k < host.lines.size(); ++k)
          for (const std::string& shows : startUps.lines)
            if (host.lines[k].find(shows) != std::string::npos) exempt = startUps.blocks;
      }
    }
  }
  for (const auto& channel : host.outputs())
    for (double s : channel) ASSERT_TRUE(std::isfinite(s));
}

}  // namespace maxhosttest
