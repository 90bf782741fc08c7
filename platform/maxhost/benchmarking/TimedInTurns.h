// Support for benchmarks that weigh a piece of work against an anchor in the same run: both are
// timed in alternating turns, so that a machine whose speed drifts (other work, frequency
// scaling) weighs on both alike, and the figure is the median of the turns' ratios.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace maxhostbench {

// Each iteration of `state` times one stretch of `perStretch` calls of `ours` and one of `anchor`
// (which goes first alternates). Counters: `ratioName`, the median over the turns of ours /
// anchor; "ns" and `anchorName` + "_ns", the medians of the time of one call (nanoseconds).
template <class Ours, class Anchor>
void timeInTurns(benchmark::State& state, Ours&& ours, Anchor&& anchor, int perStretch, const std::string& ratioName,
                 const std::string& anchorName) {
  auto timeStretch = [&](bool timeOurs) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < perStretch; ++i) {
      if (timeOurs)
        ours();
      else
        anchor();
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / perStretch;
  };
  std::vector<double> ratios, oursNs, anchorNs;
  bool oursFirst = true;
  for (auto _ : state) {
    double first = timeStretch(oursFirst);
    double second = timeStretch(!oursFirst);
    double mine = oursFirst ? first : second, theirs = oursFirst ? second : first;
    ratios.push_back(mine / theirs);
    oursNs.push_back(mine);
    anchorNs.push_back(theirs);
    oursFirst = !oursFirst;
  }
  auto median = [](std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
    return values[values.size() / 2];
  };
  state.counters[ratioName] = median(ratios);
  state.counters["ns"] = median(oursNs);
  state.counters[anchorName + "_ns"] = median(anchorNs);
}

} // namespace maxhostbench
