// maxmsp.test~: a small processor wrapped by maxmsp::MspObject, built only for the tests of the
// wrapper. It multiplies each input by a gain, reports its state, latency and failures on
// request, and has a test method that posts what its help, status and snapshot windows show.
#include "maxmsp.h"

#include "common/ZguiGuiRuntime.h"
#include "widgets/ZguiWidgetsOscInformation.h"

#include <string>
#include "osc/ZspOscDocumentation.h"
#include "utils/ZspBibliography.h"

#include <maxsdk.h>

#include <algorithm>
#include <exception>

namespace
{

// The text starts with a space so that it can be appended straight to a message. A zero from isr()
// is reported as the main thread.
char const* ThreadText() { return isr() != 0 ? " on the audio thread" : " on the main thread"; }

// A failure whose throw takes nothing from the heap but the exception object: tests tell what
// reporting it costs from what throwing it does.
struct PlainFailure : std::exception
{
    // Returns a literal, so asking for the text allocates nothing either.
    char const* what() const noexcept override { return "the test processor throws"; }
};

// Messages change the gain, name and latency held here, and Process, the text infos and the state
// bundle read them back. The failure addresses throw different exception types out of
// ProcessMessage or, for "/throw/block", out of a later Process, so that each path of the
// wrapper's error reporting can be set off on request.
class TestProcessor : public zsp::AudioProcessorWithOscInAudioInterrupt
{
public:
    // Both counts are unsigned: test_new refuses negative attribute values before it converts
    // them.
    TestProcessor(unsigned int numInputs, unsigned int numOutputs)
        : zsp::AudioProcessorWithOscInAudioInterrupt(numInputs, numOutputs)
    {
    }

    // Output channels are paired with inputs by index. With 1 input and 2 outputs, output 0 is
    // input 0 times the gain and output 1 is silent; inputs beyond the last output are not read.
    void Process(zsp::AudioBufferBase<float>& outs, zsp::AudioBufferBase<float> const& ins) override
    {
        if (throwInBlock)
        {
            // Cleared before the throw, so one "/throw/block" costs one block. Were it left set,
            // each later block would throw as well and the object would never sound again.
            throwInBlock = false;
            throw PlainFailure();
        }
        unsigned int const numSamples = outs.GetNumSamples();
        for (unsigned int channel = 0; channel < outs.GetNumChannels(); ++channel)
        {
            float* const out = outs.GetChannel(channel);
            if (channel < ins.GetNumChannels())
            {
                float const* const in = ins.GetChannel(channel);
                for (unsigned int i = 0; i < numSamples; ++i)
                    out[i] = in[i] * gain;
            }
            else
                std::fill(out, out + numSamples, 0.0f);
        }
    }

    // Returns true for a message that was taken and false for one that nobody here knows. A test
    // of the arguments that yields false lets the message fall through to the final return.
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override
    {
        // The common and DSP messages go first: an address handled there never reaches the tests
        // below.
        if (processCommonAndDspMessage(message, flag))
            return true;
        if (message.PatternMatches("/gain") && message.CheckArgumentsFormat("n", true))
        {
            gain = static_cast<float>(message.GetArgument(0).GetValueAsDouble());
            return true;
        }
        if (message.PatternMatches("/name") && message.CheckArgumentsFormat("s", true))
        {
            name = message.GetArgument(0).GetValueAsString();
            return true;
        }
        if (message.PatternMatches("/latency") && message.CheckArgumentsFormat("i", true))
        {
            // Negative values become 0 before the conversion, since a negative double has no
            // defined unsigned value: -64 gives 0, 64 stays 64.
            latency = static_cast<unsigned int>(std::max(0.0, message.GetArgument(0).GetValueAsDouble()));
            // Comes after the store, because getLatencyInSamples answers from the member and must
            // already give the new figure to whoever asks in response.
            notifyLatencyChanged();
            return true;
        }
        // Three ways to fail inside a message: the library's exception, its warning type, and a
        // plain std::exception that does not carry a source position.
        if (message.PatternMatches("/fail"))
            throw zsp::Exception("the test processor refuses this", ZSP_HERE);
        if (message.PatternMatches("/warn"))
            throw zsp::exceptions::ExceptionalWarning("only a warning", ZSP_HERE);
        if (message.PatternMatches("/throw") && message.GetNumArguments() == 0)
            throw PlainFailure();
        // The next block's Process throws.
        if (message.PatternMatches("/throw/block") && message.GetNumArguments() == 0)
        {
            // Only arms the failure: this message itself succeeds, and the exception leaves from
            // Process, where no message is being handled.
            throwInBlock = true;
            return true;
        }
        if (message.PatternMatches("/report") && message.GetNumArguments() == 0)
        {
            // ThreadText is evaluated here, so the posted line tells which thread handled the
            // message.
            SendMessage("gain " + zsp::String(gain) + " name " + name + ThreadText());
            return true;
        }
        if (message.PatternMatches("/text/long") && message.CheckArgumentsFormat("i", true))
        {
            zsp::String text;
            // Bounds the text to 100000 characters; a negative length gives an empty text.
            long long const length = std::clamp<long long>(message.GetArgument(0).GetInt64(), 0, 100000);
            for (long long i = 0; i < length; ++i)
                text.Append(static_cast<char>('a' + (i / 1000) % 26));
            SendMessage(text);
            return true;
        }
        return false;
    }

    // Where preset files are read and written.
    void PresetSaved(zsp::OscInterface&, zsp::File const& file) override
    {
        // The thread is part of the text, so a test can check where the file was handled and not
        // just that it was.
        SendMessage("preset saved to " + file.GetFileName() + ThreadText());
    }
    void PresetLoaded(zsp::OscInterface&, zsp::File const& file) override
    {
        SendMessage("preset loaded from " + file.GetFileName() + ThreadText());
    }

    // The failed-export test relies on these three lines and their order: with the latency line
    // and the error line they make the 5 lines it counts, and the first one here is its third.
    zsp::StringArray GetTextInfos() const override
    {
        return {"maxmsp test processor", "gain " + zsp::String(gain), "name " + name};
    }

    // The "/exportref" test compares whole pages with stored ones, so a change of wording that
    // reaches a page needs the stored page changed too.
    zsp::MaxMspDocumentation GetMaxMspDocumentation() const override
    {
        zsp::MaxMspDocumentation documentation;
        documentation.digest = "gain for tests";
        documentation.description = "maxmsp.test~ multiplies each input by a gain. maxmsp.test~ exists only for the "
                                    "tests of the <o>Max</o> wrapper; its <m>gain</m> is linear.";
        documentation.references = zsp::Bibliography::Get(
            std::vector<zsp::Bibliography::Type>{zsp::Bibliography::kNaturalSoundingArtificialReverberation});
        documentation.seeAlso = "maxhost.test~, vorta5.zorvoverb~";
        return documentation;
    }

protected:
    unsigned int getLatencyInSamples() const override { return latency; }

    // Uses the addresses and argument types that ProcessMessage takes, so sending the bundle back
    // restores gain and name. The latency is not part of it.
    zsp::OscBundle getCurrentStateAsOscBundle() const override
    {
        zsp::OscBundle state;
        state.AddNewMessage("/gain", static_cast<double>(gain));
        state.AddNewMessage("/name", name);
        return state;
    }

    // The type strings repeat those checked in ProcessMessage and have to change together with
    // them. The failure addresses and "/text/long" work without an entry here.
    zsp::OscDocumentation getOscDocumentation() const override
    {
        zsp::OscDocumentation documentation;
        documentation.Add(zsp::OscAddressPattern("/gain"), "n", "Gain of every channel Possible values: linear factor",
                          "gain");
        documentation.Add(zsp::OscAddressPattern("/name"), "s", "A name for the tests.", "");
        documentation.Add(zsp::OscAddressPattern("/latency"), "i", "Reported latency in samples", "latency");
        documentation.Add(zsp::OscAddressPattern("/report"), "", "posts the gain and the name", "");
        return documentation;
    }

private:
    // Unity gain: until a "/gain" arrives, inputs pass unchanged.
    float gain = 1.0f;
    zsp::String name = "none";
    unsigned int latency = 0;
    bool throwInBlock = false; // set by "/throw/block", on the thread that runs the messages
};

using Object = maxmsp::MspObject<TestProcessor>;

// Max allocates this struct by its size and addresses it as an object, so msp has to stay the
// first member. The attributes write into inputs and outputs by offset, as t_atom_long.
struct maxmsp_test_t
{
    Object msp;
    t_atom_long inputs;
    t_atom_long outputs;
};

// Set once in ext_main, before Max can create an object, and read by test_new for each new box.
t_class* testClass = nullptr;

void* test_new(t_symbol*, long argc, t_atom* argv)
{
    return maxmsp::NewMspObject<TestProcessor, maxmsp_test_t>(
        testClass, argc, argv, {"inputs", "outputs"}, [](maxmsp_test_t* x) {
            // Without this test, -1 would turn into 4294967295 channels in the conversion below.
            if (x->inputs < 0 || x->outputs < 0)
                throw zsp::Exception("unsupported configuration", ZSP_HERE);
            return new TestProcessor(static_cast<unsigned int>(x->inputs), static_cast<unsigned int>(x->outputs));
        });
}

// Posts what each information window shows, and whether the GUI runtime runs.
void test_windows(maxmsp_test_t* x)
{
    t_object* const object = x->msp.GetObject();
    zgui::MaxMspOscHelpAndStatus const* const windows = x->msp.helpAndStatus;
    object_post(object, "gui runtime started %d, instances %d", zgui::IsGuiRuntimeStarted() ? 1 : 0, Object::numInstances);
    // An object may have no windows; the runtime line above is posted in either case.
    if (windows == nullptr)
    {
        object_post(object, "no windows");
        return;
    }
    // The flags are turned into 1 or 0 to match the %d of the format.
    auto post = [object](zgui::DocumentWindow const& window, char const* fontSize) {
        object_post(object, "%s: visible %d, on desktop %d, floating %d, hides on deactivate %d, %s", window.GetTitle().c_str(),
                    window.isVisible() ? 1 : 0, window.isOnDesktop() ? 1 : 0, window.isAlwaysOnTop() ? 1 : 0,
                    window.GetHidesOnDeactivate() ? 1 : 0, fontSize);
    };
    // Drops any fraction: 13.5 reads "font size 13". The returned string lives until the end of
    // the full call to post, so passing its c_str() there is valid.
    auto fontSize = [](float size) { return "font size " + std::to_string(static_cast<int>(size)); };
    post(windows->helpWindow, fontSize(windows->helpWindow.GetPanel().GetListBox().GetFontSize()).c_str());
    post(windows->statusWindow, fontSize(windows->statusWindow.GetPanel().GetListBox().GetFontSize()).c_str());
    post(windows->snapshotWindow, "no font size");
}

} // namespace

// Max calls this when it loads the external. The class gets its methods and attributes first and
// is registered last, as it must be complete before boxes are made from it.
extern "C" MAXSDK_EXPORT void ext_main(void*)
{
    maxmsp::InitializeEverything();
    testClass = class_new("maxmsp.test~", reinterpret_cast<method>(&test_new),
                          reinterpret_cast<method>(&maxmsp::generic_free_method<TestProcessor>), sizeof(maxmsp_test_t),
                          nullptr, A_GIMME, 0);
    maxmsp::AddClassFlagNewDictionary(testClass);
    maxmsp::msp_add_all_generic_methods<TestProcessor>(testClass, true, true, true);

    maxmsp::ClassAttrLongOffset(testClass, "inputs", calcoffset(maxmsp_test_t, inputs), true);
    // Clips at a minimum of 0 and sets no maximum. "outputs" has no such filter, so a negative
    // value there is left to the check in test_new.
    attr_addfilter_clip(class_attr_get(testClass, gensym("inputs")), 0, 0, 1, 0);
    maxmsp::ClassAttrDefault(testClass, "inputs", 2);
    // No default: a box without "@outputs" cannot be created.
    maxmsp::ClassAttrLongOffset(testClass, "outputs", calcoffset(maxmsp_test_t, outputs), true);
    maxmsp::ClassAttrSymOffset(testClass, "initwith", calcoffset(maxmsp_test_t, msp.initwith), true);
    class_attr_addattr_parse(testClass, "initwith", "default", gensym("symbol"), maxmsp::kAttributeFlags, "");
    // Multichannel patch cords exist from Max 8 on, so older versions do not get the attribute.
    if (maxmsp::IsRunningInMax8OrHigher())
    {
        maxmsp::ClassAttrLongOffset(testClass, "mc", calcoffset(maxmsp_test_t, msp.mc), true);
        maxmsp::ClassAttrStyleOnOff(testClass, "mc");
    }
    maxmsp::AddMethodNoArgument(testClass, reinterpret_cast<method>(&test_windows), "/test/windows");
    maxmsp::ClassRegister(testClass);
}
