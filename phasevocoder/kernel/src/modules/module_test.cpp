// Modules, chains and single-part runs (no thread is started here).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "globals/globals.h"
#include "modules/later_modules.h"
#include "modules/mixer.h"
#include "modules/module.h"
#include "modules/patch.h"
#include "modules/testing_modules.h"
#include "modules/thread_connect.h"
#include "resampler/resampler.h"
#include "testsupport/capture.h"
#include "tmx/interrupt.h"
#include "tmx/messages.h"

using namespace pvtest;
using tmx_2_99_122::PartPatch;
using tmx_2_99_122::TMXError;

namespace {

// Loads the test catalogue (each text is its key and conversions) in a fresh process.
void loadTestCatalogue() {
    // Capture goes in first, so anything printed while the catalogue loads lands in the buffer and
    // not on the terminal.
    PV_CHECK(installCapture());
    // The final 1 makes setenv replace a TMXADMIN value already in the environment, so a
    // developer's own setting cannot leak into the tests.
    setenv("TMXADMIN", (std::string(ZORVO_BINARY_DIR) + "/share/tmx-test").c_str(), 1);
    std::string base = std::string(ZORVO_BINARY_DIR) + "/bin";
    LoadMessages(base, "english");
    // Discards what loading printed. Later tests compare the captured text exactly, so they must
    // start from an empty buffer.
    takeCaptured();
}

// The smallest concrete mixer: run() reports delivery without touching a frame, so the tests
// exercise joining and identity and no mixing.
class TestMixer : public Module_Mixer {
public:
    TestMixer(Globals* g, int channel) : Module_Mixer(g, "test mixer", 769, channel) {}
    std::int32_t run(bool) override { return kRunDelivered; }
};

// The error a call raises, as "kind code"; "(none)" when it returns.
template <class F>
std::string errorOf(F&& f) {
    // Only TMXError is turned into text; another exception type escapes and fails the test. The
    // kind and code come first, so callers can compare a prefix such as "33 -1 " without depending
    // on the wording of the message.
    try {
        f();
    } catch (const TMXError& e) {
        return std::to_string(e.getType()) + " " + std::to_string(e.getCode()) + " " + e.what();
    }
    return "(none)";
}

}  // namespace

TEST(Module, ConnectPrintAndIdentity) {
    // Loading the catalogue, setting TMXADMIN and installing the capture change process-wide
    // state, which is why the body runs in its own process. The order inside matters:
    // takeCaptured() empties the buffer, so each comparison sees just the text printed since the
    // previous one.
    PV_IN_FRESH_PROCESS({
        loadTestCatalogue();
        Globals g(0, nullptr);
        auto src = std::make_unique<CountingSource>(&g, 0, 3);
        src->mOut->fhead.mSampleRate = 44100;
        AddOne add(&g, 0);
        add.print();
        PV_CHECK_EQ(takeCaptured(), std::string("\nmodule:unconnected\n"));
        add.mTrace = true;
        PV_CHECK_EQ(add.connect(src->mOut), src->mOut);
        PV_CHECK_EQ(add.mOut->fhead.mSampleRate, 44100.0);
        PV_CHECK(add.mIn == src->mOut && add.mConnected == 1);
        PV_CHECK(src->mOut->mReaders.size() == 1 && src->mOut->mReaders[0] == &add);
        PV_CHECK_EQ(takeCaptured(), std::string("module:trace add one left"));
        add.mBranch = 1;
        add.print();
        PV_CHECK_EQ(takeCaptured(), std::string("\nmodule:startbranch\n\nmodule:connected\n"));
        add.mBranch = 2;
        add.mConnected = 5;
        add.print();
        PV_CHECK_EQ(takeCaptured(), std::string("\nmodule:endbranch\n"));
        // A sink records itself as a reader but has no output frame to touch.
        RecordingSink sink(&g, 0);
        sink.connect(add.mOut);
        PV_CHECK(sink.mIn == add.mOut && sink.mOut == nullptr);
        TestMixer mixer(&g, 0);
        mixer.info();
        const std::string info = takeCaptured();
        PV_CHECK(info.find("test mixer") != std::string::npos);
        PV_CHECK(info.find("module:unknown") != std::string::npos);
        ThreadConnect junction(&g, "j", 0, 0);
        PV_CHECK(add.matchesType(Module_Mixer::mMixerID) == nullptr);
        PV_CHECK(mixer.matchesType(Module_Mixer::mMixerID) == &mixer);
        PV_CHECK(mixer.matchesType(ThreadConnect::mThreadConnectID) == nullptr);
        PV_CHECK(junction.matchesType(ThreadConnect::mThreadConnectID) == &junction);
        junction.print();
        PV_CHECK_EQ(takeCaptured(), std::string("\npatch:thread_connect_modtype\n"));
    });
}

TEST(Module, VoidModuleCopiesItsInputAndTheEnd) {
    Globals g(0, nullptr);
    // One frame in the source: its first run delivers the value 0, its second raises the end of
    // the stream.
    CountingSource src(&g, 0, 1);
    VoidModule v(&g, 0, 0);
    v.connect(src.mOut);
    // The module must own a separate output frame. If it passed on the source's frame, the value
    // and end checks below would prove nothing about copying.
    ASSERT_NE(v.mOut, src.mOut);
    EXPECT_EQ(v.mOut->mOwner, &v);
    EXPECT_TRUE(v.mOut->mReaders.empty());
    // The source runs before the module on both rounds, because the module reads whatever the
    // source's frame holds at that moment.
    src.run(true);
    EXPECT_EQ(v.run(true), kRunDelivered);
    EXPECT_EQ(v.mOut->mBD[0], 0.0f);
    // The end takes two forms: the return value stops the caller, while the flag in the output
    // header tells a reader further down the chain.
    src.run(true);
    EXPECT_EQ(v.run(true), kRunEnd);
    EXPECT_TRUE(v.mOut->fhead.mEndOfStream);
}

TEST(ModulePatch, ChainsShareModulesByCount) {
    Globals g(0, nullptr);
    // Modules are created with plain new because the chain deletes them when their count falls to
    // zero; the test must not delete them itself.
    auto* src = new CountingSource(&g, 0, 3);
    std::unique_ptr<Module_Patch> p(new_patch(src));
    EXPECT_EQ(p->count, 1);
    EXPECT_EQ(src->mRefCount, 1);
    auto* a = new AddOne(&g, 0);
    // Pushing onto a chain that already has a module also connects: the new module's input becomes
    // the output frame of the last one.
    push_module(p.get(), a);
    EXPECT_EQ(a->mIn, src->mOut);
    // This chain holds the one reference to the module, so popping deletes it and the pointer a
    // must not be used afterwards.
    pop_module(p.get());  // deletes a
    pop_module(p.get());  // deletes the source
    EXPECT_EQ(p->count, 0);
    // Popping an empty chain leaves the count at 0 and does not take it to -1.
    pop_module(p.get());  // nothing to remove
    EXPECT_EQ(p->count, 0);
    // A module pushed onto an empty chain is not connected.
    auto* b = new AddOne(&g, 0);
    p->push_back(b);
    EXPECT_EQ(b->mConnected, 0);

    // The chain form connects and shares; each module lives while one chain holds it.
    auto* src2 = new CountingSource(&g, 0, 3);
    std::unique_ptr<Module_Patch> q(new_patch(src2));
    auto* c = new AddOne(&g, 0);
    push_module(q.get(), c);
    std::unique_ptr<Module_Patch> r(new_patch(new CountingSource(&g, 0, 1)));
    // Appends both modules of q behind r's source, so the count is 1 + 2 = 3. The first appended
    // module, src2, is reconnected to r's source even though it is a source itself.
    r->push_back(*q);
    EXPECT_EQ(r->count, 3);
    EXPECT_EQ(src2->mIn, r->modules.front()->mOut);
    EXPECT_EQ(c->mRefCount, 2);
    // Dropping q lowers the counts from 2 to 1 without deleting anything, so r can go on using the
    // same objects.
    q.reset();
    EXPECT_EQ(c->mRefCount, 1);
    EXPECT_EQ(r->modules.back().get(), c);
}

namespace {
// A stage that refuses every connection and reports its destruction.
class PatchRefusingStage : public Module {
public:
    // The two-sided role lets a push get as far as connect(). A module with a source role is
    // turned away with a warning instead, as SourcesAreRefusedAndTracesWritten shows.
    PatchRefusingStage(Globals* g, bool* destroyed) : Module(g, "refusing stage", 300, 0, 0), mDestroyed(destroyed) {
        mSex = kRoleBi;
    }
    // Writes through a pointer owned by the test, so deletion can still be observed once the
    // object is gone.
    ~PatchRefusingStage() override { *mDestroyed = true; }
    DataFrame* connect(DataFrame*) override { throw tmx_2_99_122::ParameterError("refusing stage: ", "no", -1); }
    std::int32_t run(bool) override { return kRunEnd; }

private:
    bool* mDestroyed;
};
}  // namespace

TEST(ModulePatch, ModuleWhoseConnectionIsRefusedIsReleased) {
    // A refused connection (a resampler asked for a rate change it cannot design, a synthesis
    // refusing its frames) reaches the caller, and the module goes with it; the chain is unchanged.
    Globals g(0, nullptr);
    auto* src = new CountingSource(&g, 0, 3);
    std::unique_ptr<Module_Patch> p(new_patch(src));
    bool destroyed = false;
    // The new module is passed without keeping a pointer to it, so nothing but push_module can
    // release it when connect() throws.
    EXPECT_THROW(push_module(p.get(), new PatchRefusingStage(&g, &destroyed)), tmx_2_99_122::ParameterError);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(p->count, 1);
    EXPECT_EQ(p->modules.size(), 1u);
}

TEST(ModulePatch, SourcesAreRefusedAndTracesWritten) {
    // The refused source is a local object, so the push may neither keep nor delete it. Three pops
    // follow for a chain of two modules: the last finds nothing to remove and still writes its
    // trace line. An empty chain prints as two rules of 51 dashes.
    PV_IN_FRESH_PROCESS({
        loadTestCatalogue();
        Globals g(0, nullptr);
        std::unique_ptr<Module_Patch> p(new_patch(new CountingSource(&g, 0, 1)));
        set_trace(p.get());
        CountingSource other(&g, 0, 1);
        push_module(p.get(), &other);
        PV_CHECK_EQ(takeCaptured(), std::string("patch:pushtrace counting source\n*** WARNING: patch:nothead\n"));
        PV_CHECK_EQ(p->count, 1);
        auto* a = new AddOne(&g, 0);
        push_module(p.get(), a);
        PV_CHECK(a->mTrace);
        takeCaptured();
        pop_module(p.get());
        pop_module(p.get());
        pop_module(p.get());
        PV_CHECK_EQ(takeCaptured(), std::string("\npatch:poptrace\n\npatch:poptrace\n\npatch:poptrace\n"));
        print_patch(p.get());
        const std::string rule(51, '-');
        PV_CHECK_EQ(takeCaptured(), "\n" + rule + "\n\n\n" + rule + "\n\n");
    });
}

TEST(ModulePatch, MixerJoinsTwoChains) {
    Globals g(0, nullptr);
    auto* src1 = new CountingSource(&g, 0, 2);
    // Set before the join, because the mixer takes its bin spacing and its output header's rate
    // from the main chain.
    src1->mOut->fhead.mSampleRate = 48000;
    std::unique_ptr<Module_Patch> main(new_patch(src1));
    auto* src2 = new CountingSource(&g, 0, 2, 1);
    std::unique_ptr<Module_Patch> second(new_patch(src2));
    auto* a2 = new AddOne(&g, 0, 1);
    push_module(second.get(), a2);
    auto* x = new TestMixer(&g, 0);
    add_patch(x, second.get(), main.get(), false);
    // The main chain now lists src1, src2, a2 and the mixer. The second chain's modules are shared
    // by count, so both chains can be destroyed in either order.
    EXPECT_EQ(main->count, 4);
    EXPECT_EQ(main->modules.back().get(), x);
    EXPECT_EQ(x->mIn, src1->mOut);
    EXPECT_EQ(x->mIn2, a2->mOut);
    EXPECT_EQ(x->mSex, kRoleMixer);
    // A frame limit is the FFT size plus 2, since N / 2 + 1 bins take two floats each: a limit of
    // 1026 would mean an FFT of 1024.
    EXPECT_EQ(x->fftSize, kTestFrameSize - 2);
    EXPECT_DOUBLE_EQ(x->binSpacing, 48000.0 / (kTestFrameSize - 2));
    EXPECT_EQ(x->mOut->mLimit, kTestFrameSize);
    EXPECT_EQ(x->mOut->mOwner, x);
    EXPECT_EQ(x->mOut->fhead.mSampleRate, 48000.0);
    // Checked with ASSERT because the next line would also pass if both pointers were null. The
    // two sources must share one header object, with src1 feeding it and src2 reading it.
    ASSERT_NE(src1->mHeaderSink, nullptr);
    EXPECT_EQ(src2->mHeaderSource, src1->mHeaderSink);
    // The mixer has two inputs, so it has to be registered as a reader on both frames.
    for (DataFrame* f : {src1->mOut, a2->mOut})
        EXPECT_NE(std::find(f->mReaders.begin(), f->mReaders.end(), x), f->mReaders.end());

    // With the second chain already joined elsewhere, only the mixer is added.
    std::unique_ptr<Module_Patch> main2(new_patch(new CountingSource(&g, 1, 2)));
    auto* x2 = new TestMixer(&g, 1);
    // The modules of the second chain already belong to the first main chain and are not listed
    // again: the count is the new source plus the mixer.
    add_patch(x2, second.get(), main2.get(), true);
    EXPECT_EQ(main2->count, 2);
}

TEST(ModulePatch, MixerJoinRefusals) {
    Globals g(0, nullptr);
    std::unique_ptr<Module_Patch> main(new_patch(new CountingSource(&g, 0, 2)));
    std::unique_ptr<Module_Patch> second(new_patch(new CountingSource(&g, 0, 2, 1)));
    Module_Patch empty;
    AddOne notMixer(&g, 0);
    TestMixer x(&g, 0);
    // The mixer lives on the stack, so a release that brought its count to zero would delete
    // memory that was never allocated with new.
    x.mRefCount = 1;  // kept by the test
    EXPECT_NE(errorOf([&] { add_patch(&notMixer, second.get(), main.get(), false); }).find("17 -42"),
              std::string::npos);
    EXPECT_NE(errorOf([&] { add_patch(&x, &empty, main.get(), false); }).find("17 -42"), std::string::npos);
    // Makes the two inputs differ in frame size, which is the reason for the next refusal.
    main->modules.back()->mOut->mLimit = 10;
    EXPECT_NE(errorOf([&] { add_patch(&x, second.get(), main.get(), false); }).find("17 -42"), std::string::npos);
    // A refused join leaves the main chain as it was: no module added and no header link made on
    // its source.
    EXPECT_EQ(main->count, 1);
    EXPECT_EQ(main->modules.back()->mHeaderSink, nullptr);
    // A mixer kind whose module does not answer the mixer identity.
    Scripted fake(&g, 0, {0});
    fake.mType = 770;
    // The frame sizes match again, so the refusal that follows can come only from the failed
    // identity check.
    main->modules.back()->mOut->mLimit = kTestFrameSize;
    EXPECT_NE(errorOf([&] { add_patch(&fake, second.get(), main.get(), false); }).find("17 -42"), std::string::npos);
    // Takes back the count added above before the mixer is destroyed at the end of the scope.
    x.mRefCount = 0;
}

namespace {

// One channel per chain given; registered in g and freed by the fixture.
struct Network {
    Globals g{0, nullptr};
    // The destructor body runs before the member g is destroyed, so the modules, which were built
    // with a pointer to g, are deleted while it still exists.
    ~Network() {
        for (Module_Patch* p : g.patches) delete p;
    }
    Module_Patch* chain(Module* source) {
        g.patches.push_back(new_patch(source));
        // Keeps the channel count equal to the number of chains. The tests here that need another
        // value set it by hand.
        g.channelCount = static_cast<int>(g.patches.size());
        return g.patches.back();
    }
};

}  // namespace

TEST(PartPatch, PreparationRefusals) {
    Network n;
    // With no channel there is nothing to divide into parts, and the refusal must come before a
    // part is created.
    EXPECT_NE(errorOf([&] { n.g.prepareThreads(&n.g); }).find("number of channels equal 0"), std::string::npos);
    EXPECT_TRUE(n.g.parts.empty());
    // One channel is claimed while no chain is registered for it, a mismatch that preparation has
    // to report.
    n.g.channelCount = 1;
    EXPECT_NE(errorOf([&] { n.g.prepareThreads(&n.g); }).find("prepareThreads"), std::string::npos);
    // Adding the chain makes the counts agree, so this third refusal is due to connectOnPush being
    // off.
    n.chain(new CountingSource(&n.g, 0, 1))->connectOnPush = false;
    EXPECT_EQ(errorOf([&] { n.g.prepareThreads(&n.g); }).substr(0, 6), "33 -1 ");
}

TEST(PartPatch, OnePartRunsToTheEnd) {
    Network n;
    // The source counts from 0 to 4 and the next module adds one, so the sink should record 1 to
    // 5.
    Module_Patch* p = n.chain(new CountingSource(&n.g, 0, 5));
    push_module(p, new AddOne(&n.g, 0));
    auto* sink = new RecordingSink(&n.g, 0);
    push_module(p, sink);
    ASSERT_TRUE(n.g.prepareThreads(&n.g));
    ASSERT_EQ(n.g.parts.size(), 1u);
    EXPECT_TRUE(n.g.parts[0].head.load());
    // A single part covers the whole chain, from its first module to the end iterator.
    EXPECT_EQ(n.g.parts[0].rangeBegin[0], p->modules.begin());
    EXPECT_EQ(n.g.parts[0].rangeEnd[0], p->modules.end());
    n.g.parts[0].run(0);  // no pass
    EXPECT_TRUE(sink->values.empty());
    EXPECT_EQ(n.g.parts[0].status, 0);
    // The argument limits the passes: two passes give two values, and the status stays 0 because
    // the source has more.
    n.g.parts[0].run(2);
    EXPECT_EQ(sink->values, (std::vector<float>{1, 2}));
    EXPECT_EQ(n.g.parts[0].status, 0);
    // A negative argument removes the limit. The run continues from the third frame, not from the
    // start, and ends with status -1.
    n.g.parts[0].run(-1);
    EXPECT_EQ(sink->values, (std::vector<float>{1, 2, 3, 4, 5}));
    EXPECT_EQ(n.g.parts[0].status, -1);
}

TEST(PartPatch, ResumeStacksAndResults) {
    Network n;
    Module_Patch* p = n.chain(new CountingSource(&n.g, 0, 100));
    // 2, 2, 0: the module is resumed twice (false), then the next pass starts fresh.
    auto* more = new Scripted(&n.g, 0, {2, 2, 0, 4, 0, 1, -1});
    push_module(p, more);
    auto* after = new Scripted(&n.g, 0, {0});
    push_module(p, after);
    ASSERT_TRUE(n.g.prepareThreads(&n.g));
    PartPatch& part = n.g.parts[0];
    // Result 2 puts the module on the resume stack but still lets the stage after it run. Status 1
    // says that a resume is pending.
    part.run(1);
    EXPECT_EQ(part.states[0].resumeStack.size(), 1u);
    EXPECT_EQ(part.status, 1);
    part.run(1);
    EXPECT_EQ(part.status, 1);
    part.run(1);  // result 0: popped; the pass goes on downstream
    EXPECT_TRUE(part.states[0].resumeStack.empty());
    EXPECT_EQ(part.status, 0);
    // Unlike result 2, result 4 leaves the channel at once: the stage downstream stays at the
    // three calls from the first three passes.
    part.run(1);  // result 4: pushed, channel left
    EXPECT_EQ(part.states[0].resumeStack.size(), 1u);
    EXPECT_EQ(after->calls.size(), 3u);
    part.run(1);  // resumed at the module (false), popped before the run
    EXPECT_TRUE(part.states[0].resumeStack.empty());
    part.run(1);  // result 1: the channel is left
    EXPECT_EQ(after->calls.size(), 4u);
    // The end is still carried downstream, which accounts for the fifth call recorded by the last
    // stage.
    part.run(1);  // -1: finished, torn down
    EXPECT_EQ(part.status, -1);
    // The argument is false just for resumed calls: the second and third after result 2, and the
    // fifth after result 4.
    EXPECT_EQ(more->calls, (std::vector<bool>{true, false, false, true, false, true, true}));
    EXPECT_EQ(after->calls, (std::vector<bool>{true, true, true, true, true}));
}

TEST(PartPatch, InterruptStopsTheHeadPart) {
    Network n;
    Module_Patch* p = n.chain(new CountingSource(&n.g, 0, 100));
    auto* sink = new RecordingSink(&n.g, 0);
    push_module(p, sink);
    ASSERT_TRUE(n.g.prepareThreads(&n.g));
    // Even a run of zero passes reports status 2, so the stop request is looked at before passes
    // are counted.
    n.g.stopRequest.store(true);
    n.g.parts[0].run(0);
    EXPECT_EQ(n.g.parts[0].status, 2);
    // Cleared so that the second run can be stopped by the interrupt counter alone.
    n.g.stopRequest.store(false);
    tmx_internal::control_c_count.store(1);
    n.g.parts[0].run(-1);
    // The counter is global to the process; left at 1 it would stop the parts that later tests
    // run.
    tmx_internal::control_c_count.store(0);
    EXPECT_EQ(n.g.parts[0].status, 2);
    EXPECT_TRUE(sink->values.empty());
}

TEST(PartPatch, ErrorsReachTheCaller) {
    struct Case {
        bool standard;
        const char* text;
    } cases[] = {{false, "add one failed"}, {true, "standard failure"}};
    for (const Case& c : cases) {
        // Each case needs its own network, since a failed run leaves the stop request and the
        // stored error set.
        Network n;
        Module_Patch* p = n.chain(new CountingSource(&n.g, 0, 10));
        auto* a = new AddOne(&n.g, 0);
        a->mThrowAt = 3;
        a->mThrowStd = c.standard;
        push_module(p, a);
        ASSERT_TRUE(n.g.prepareThreads(&n.g));
        const std::string err = errorOf([&] { n.g.parts[0].run(-1); });
        EXPECT_NE(err.find(c.text), std::string::npos) << err;
        // A TMXError keeps its own kind, 33, while a standard exception arrives wrapped as kind 48
        // with code -1. The compared length follows the prefix: three characters or six.
        EXPECT_EQ(err.substr(0, c.standard ? 6 : 3), c.standard ? "48 -1 " : "33 ");
        // The failure is both thrown to the caller and recorded: the stop request is visible
        // throughout the network and the part keeps the exception.
        EXPECT_TRUE(n.g.stopRequest.load());
        EXPECT_NE(n.g.parts[0].error, nullptr);
    }
}

TEST(MaxDelay, WithoutLaterModules) {
    Network n;
    EXPECT_EQ(n.g.getMaxDelay(0), 0);
    n.g.maxWindowLength[0] = 1024;
    Module_Patch* p = n.chain(new CountingSource(&n.g, 0, 1));
    EXPECT_EQ(n.g.getMaxDelay(1200), 0);  // input and output only
    auto* synth = new Scripted(&n.g, 0, {0});
    // Posing as a synthesis by its kind is enough here, because the delay is worked out without
    // running the module.
    synth->mType = kModuleSynthesis;
    push_module(p, synth);
    // W / 2 + 1 + H with H = 1024 / 8.
    EXPECT_EQ(n.g.getMaxDelay(1200), 512 + 1 + 128);
    // Dividing the step of 128 by 4 gives 32, so the total drops from 641 to 545.
    n.g.params.synthSubdivision = 4;
    EXPECT_EQ(n.g.getMaxDelay(0), 512 + 1 + 32);
    // A resampler with a half-length of 44 looks 46 samples ahead: r = 47, rounded up to the next
    // whole synthesis step of 32 beyond (47 + 1) / 32.
    auto* resampler = new Module_Resampler(&n.g, 0);
    resampler->mHalfLength = 44;
    resampler->mPhases = 29;
    // Pushed without connecting, so the resampler is measured with the two values set by hand
    // above.
    p->connectOnPush = false;
    push_module(p, resampler);
    EXPECT_EQ(resampler_delay(resampler), 46.0);
    // The integer division 48 / 32 gives 1, and one more step makes 2 steps, or 64 samples: 545 +
    // 64 = 609.
    EXPECT_EQ(n.g.getMaxDelay(0), 512 + 1 + 32 + 64);
}
