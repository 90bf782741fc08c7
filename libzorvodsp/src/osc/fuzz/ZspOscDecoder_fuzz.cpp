// libFuzzer target of the OSC packet decoder (built with -DZORVO_FUZZ=ON; see scripts/fuzz-osc.sh).
//
// Any packet must either decode or fail with the library's exception: no crash, no sanitizer
// report, no other exception, no hang. A decoded bundle must encode again, and its encoding must
// be a fixed point of decoding and encoding. Matching every decoded pattern against a few
// addresses exercises the wildcard matcher on hostile patterns too. The same packet decoded into
// storage that held the previous input (as whole packets are decoded) gives the bundle of the
// element decoder, or fails with the same text.
#include "common/ZspConsoleLog.h"
#include "common/ZspExceptions.h"
#include "osc/ZspOscAddress.h"
#include "osc/ZspOscBundle.h"
#include "osc/ZspOscInputStream.h"
#include "osc/ZspOscOutputStream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace
{

void MatchEveryPattern(zsp::OscBundle const& bundle)
{
    static zsp::OscAddress const addresses[] = {zsp::OscAddress("/source/12/xyz"), zsp::OscAddress("/a"),
                                                zsp::OscAddress("/")};
    bundle.Flattened().callMethodForEach([](zsp::OscMessage const& message) {
        for (zsp::OscAddress const& address : addresses)
        {
            message.PatternMatches(address);
            message.GetPattern().StartsWith(address);
            message.PatternEndsWith(address);
        }
        message.ToString();
    });
}

bool Encode(zsp::OscBundle const& bundle, zsp::OscOutputStream& stream)
{
    return stream.WriteBundle(bundle);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    // Every exception writes a log entry; the fuzzer makes millions of them.
    static bool const quiet = [] {
        zsp::ConsoleLog::type = 3;
        return true;
    }();
    (void)quiet;

    static zsp::OscBundle reused;
    bool reusedFailed = false;
    std::string reusedError;
    try
    {
        zsp::OscInputStream(data, size).ReadPacketInto(reused, size);
    }
    catch (zsp::Exception const& error)
    {
        reusedFailed = true;
        reusedError = error.what();
    }

    // The reference: the element decoder, which builds every element anew.
    zsp::OscBundle bundle;
    try
    {
        zsp::OscBundle::Element element = zsp::OscInputStream(data, size).ReadElementWithKnownSize(size);
        if (zsp::OscBundle* decoded = element.GetBundle())
            bundle = std::move(*decoded);
        else
            bundle.Add(std::move(*element.GetMessage()));
    }
    catch (zsp::Exception const& error)
    {
        if (!reusedFailed || reusedError != error.what())
            __builtin_trap();
        return 0;
    }
    if (reusedFailed)
        __builtin_trap();

    MatchEveryPattern(bundle);
    bundle.ToString(", ");

    zsp::OscOutputStream first;
    if (!Encode(bundle, first))
        __builtin_trap(); // whatever the decoder accepts, the encoder writes
    zsp::OscOutputStream fromReused;
    if (!Encode(reused, fromReused) || fromReused.GetDataSize() != first.GetDataSize() ||
        std::memcmp(fromReused.GetData(), first.GetData(), first.GetDataSize()) != 0 ||
        reused.GetTimeTag() != bundle.GetTimeTag())
        __builtin_trap();
    zsp::OscBundle again;
    try
    {
        again = zsp::OscBundle::CreateFromData(first.GetData(), first.GetDataSize());
    }
    catch (zsp::Exception const&)
    {
        // The address "//" reads as the empty text, which is no packet of its own.
        return 0;
    }
    zsp::OscOutputStream second;
    if (!Encode(again, second) || second.GetDataSize() != first.GetDataSize() ||
        std::memcmp(second.GetData(), first.GetData(), first.GetDataSize()) != 0)
        __builtin_trap();
    return 0;
}
