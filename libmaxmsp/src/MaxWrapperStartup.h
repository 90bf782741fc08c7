// One-time start-up of the layers an external needs (library, host symbols, GUI runtime), the
// tests of the host (Max version, Ableton Live) and the count of live objects that starts the
// GUI runtime's message manager.
#pragma once

namespace maxmsp
{

// Called once per process by an external's main before anything else; never throws. A failure
// in a later step ends the start-up and is posted as one error line without an object.
void InitializeEverything();

// Runs start-up steps; the first exception ends them and is posted as one error line without an
// object ("initialization failed: " and its text). Never throws.
void RunStartUpSteps(void (*steps)()) noexcept;

// False until InitializeEverything has set them.
bool IsRunningInMax8OrHigher() noexcept;
bool IsRunningInAbletonLive() noexcept;

// The major version of a host version word (0x812 gives 8, 0x735 gives 7): bit 0x4000 removed,
// then the first digit of exactly three upper-case hexadecimal digits; 0 otherwise.
int GetMajorVersion(short versionWord) noexcept;

// Starts the GUI runtime when count is 0; increments count in every case.
void InitializeMessageManager(int& count);
// Decrements count; the GUI runtime is never shut down.
void StopMessageManager(int& count) noexcept;

} // namespace maxmsp
