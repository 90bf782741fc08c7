#pragma once
// The older library's one process-wide random generator, with the range and seeding of the C
// runtime's rand on the platform the older externals were made for: 0 to 32767, seeded like srand
// (the same seed gives the same sequence; seed 1 is the start-up state). Any thread.

namespace legacy {
namespace zorvodsp {

inline constexpr int kRandomMaximum = 32767;

void SeedRandom(unsigned seed);
int Random();  // 0 .. kRandomMaximum

}  // namespace zorvodsp
}  // namespace legacy
