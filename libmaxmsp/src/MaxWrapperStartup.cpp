/*
 * Starts the layers an external depends on, keeps what it learns about the host in two flags, and
 * turns a failed step into a console line.
 */
#include "MaxWrapperStartup.h"

#include "MaxWrapperCommonSymbols.h"
#include "MaxWrapperConsole.h"

#include "common/ZguiGuiRuntime.h"
#include "common/ZspString.h"
#include "common/ZspSystemInfos.h"
#include "utils/KaleidorStrips.h"
#include "utils/VortaApiInfos.h"

#include <maxsdk.h>

#include <exception>
#include <new>

namespace maxmsp
{

namespace
{

// Written only by startLayers: a step that throws before the assignment leaves the flag false.
bool isRunningInMax8 = false;
bool isRunningInAbletonLive = false;

void startLayers()
{
    common_symbols_init();
    CommonSymbols::Initialize();
    juce::initialiseJuce_GUI();
    // 0x735 gives 7 and so false, 0x812 gives 8 and so true.
    isRunningInMax8 = GetMajorVersion(maxversion()) > 7;
    isRunningInAbletonLive = zsp::SystemInfos::IsRunningInsideAbletonLive();
    // Inside Live every message runs on the audio thread: its addresses must already be known.
    if (isRunningInAbletonLive)
        Kaleidor::Strips::InitializeSymbolList();
}

} // namespace

void InitializeEverything()
{
    Vorta::ApiInfos::InitializeLibrary();
    RunStartUpSteps(&startLayers);
}

void RunStartUpSteps(void (*steps)()) noexcept
{
    // A half-started library must be visible: the first failure ends the start-up with one line.
    try
    {
        // The handlers build strings and post, which can throw in turn; the outer try keeps that
        // from ending the process through noexcept.
        try
        {
            steps();
        }
        catch (std::bad_alloc const& error)
        {
            Console::postError(nullptr, zsp::String("initialization failed: out of memory : ") + error.what());
        }
        catch (std::exception const& error)
        {
            Console::postError(nullptr, zsp::String("initialization failed: ") + error.what());
            zsp::MarkReported(error);
        }
        catch (...)
        {
            Console::postError(nullptr, "initialization failed: unknown exception");
        }
    }
    catch (...)
    {
        // Posting failed too: nothing more can be said.
    }
}

bool IsRunningInMax8OrHigher() noexcept { return isRunningInMax8; }

bool IsRunningInAbletonLive() noexcept { return isRunningInAbletonLive; }

int GetMajorVersion(short versionWord) noexcept
{
    // 0x4812 becomes 0x812, whose text "812" gives 8; 0x81 has two digits and gives 0.
    int const word = versionWord & ~0x4000;
    zsp::String const hexadecimal = zsp::String::Int2Hexa(word, true);
    if (hexadecimal.Length() == 3 && hexadecimal[0] >= '0' && hexadecimal[0] <= '9')
        return hexadecimal[0] - '0';
    return 0;
}

void InitializeMessageManager(int& count)
{
    if (count == 0)
        juce::initialiseJuce_GUI();
    ++count;
}

// Pair each call with an earlier InitializeMessageManager: from a count of -1, the next one
// wouldn't start the runtime.
void StopMessageManager(int& count) noexcept { --count; }

} // namespace maxmsp
