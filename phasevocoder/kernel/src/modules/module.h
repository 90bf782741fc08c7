#pragma once
// Module: a node of the kernel's processing network. A module reads the frame that the module
// before it in its chain writes (mIn; a mixer also mIn2), computes, and writes its own output
// frame (mOut, owned). Chains (modules/patch.h) hold modules through refcnt_ptr, which counts in
// mRefCount; the thread parts call run() in chain order. Modules hold no lock: each is run by
// one thread part, and frames cross threads only at thread junctions.

#include <cstdint>
#include <string>
#include <utility>

#include "frames/connexion.h"

class Globals;

// Module kinds; mixers satisfy (kind & 0xF00) == 0x300.
enum ModuleKindE : std::int32_t {
    kModuleInputNumMem = 3,
    kModuleDataInput = 4,
    kModuleSpectrumInput = 6,
    kModuleAnalysisInput = 7,
    kModuleSynthesis = 1024,
    kModuleResampler = 1280,
    kModuleOutput = 1794,
    kModuleThreadConnect = 2048,
    kModuleRawFft = 2560,
    kModuleNoKind = 2816,
};

// Connection roles (mSex).
enum ModuleRoleE : std::int32_t {
    kRoleHetero = 0,  // takes and gives frames
    kRoleBi = 1,      // takes and gives frames
    kRoleSource = 2,  // gives frames only (input channels)
    kRoleSink = 3,    // takes frames only (output channels); no output frame
    kRoleMixer = 4,   // takes two frames
};

// Results of Module::run.
enum ModuleResultE : std::int32_t {
    kRunEnd = -1,       // the stream has ended
    kRunDelivered = 0,  // a new output frame; go on downstream
    kRunNothing = 1,    // nothing now; leave the channel for this pass
    kRunMore = 2,       // delivered, and more to give from the same input
    kRunResume = 4,     // stop here and resume at this module in the next pass
};

// Identity tag: a class that can be asked for by identity owns one static instance and answers
// matchesType with itself for the address of its own tag (or a base's).
struct ModuleID {
    char unused = 0;
};

class Module {
public:
    Module(Globals* g, const char* name, std::int32_t kind, std::int32_t channel, std::int32_t track)
        : mName(name), mGlobals(g), mType(kind), mChannel(channel), mTrack(track) {}
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    virtual Module* matchesType(const ModuleID&) { return nullptr; }
    // newInput: the input frame holds a frame this module has not taken yet; false when the part
    // resumes the module for more output from the frame it already took. Returns ModuleResultE.
    virtual std::int32_t run(bool newInput) = 0;
    virtual void print();
    // Takes frame as the input; the output frame (roles other than the sink) exists already.
    virtual DataFrame* connect(DataFrame* frame);
    virtual bool useBlocking() const { return false; }
    virtual void reset() {}
    virtual ~Module();

    void info() const;

    std::int32_t mRefCount = 0;
    const char* mName;
    DataFrame* mIn = nullptr;
    DataFrame* mIn2 = nullptr;
    DataFrame* mOut = nullptr;                  // owned
    FrameHeaderBase* mHeaderSink = nullptr;     // owned
    FrameHeaderBase* mHeaderSource = nullptr;   // not owned
    std::int32_t mSex = kRoleHetero;
    std::string mScratch;                       // error texts are composed here
    Globals* mGlobals;
    std::int32_t mType;
    std::int32_t mOutCode = SIGNAL;
    std::int32_t mChannel;
    std::int32_t mBranch = 0;     // 1 starts a branch, 2 ends one (print only)
    std::int32_t mConnected = 0;
    std::int32_t mTrack;          // 0 first input, 1 second input
    bool mTrace = false;
};

// A pass-through module: its output is a copy of its input, of the input's frame class.
class VoidModule : public Module {
public:
    VoidModule(Globals* g, std::int32_t channel, std::int32_t track)
        : Module(g, "void module", kModuleNoKind, channel, track) {
        mSex = kRoleBi;
    }
    std::int32_t run(bool newInput) override;
    void print() override;
    DataFrame* connect(DataFrame* frame) override;
};

// Intrusive reference to a module: the count lives in the module; the last release deletes it.
template <class T>
class refcnt_ptr {
public:
    refcnt_ptr() = default;
    refcnt_ptr(T* p) : mPtr(p) { acquire(); }  // NOLINT: implicit like the chains expect
    refcnt_ptr(const refcnt_ptr& o) : mPtr(o.mPtr) { acquire(); }
    refcnt_ptr(refcnt_ptr&& o) noexcept : mPtr(std::exchange(o.mPtr, nullptr)) {}
    refcnt_ptr& operator=(refcnt_ptr o) noexcept {
        std::swap(mPtr, o.mPtr);
        return *this;
    }
    ~refcnt_ptr() { release(); }

    T* get() const { return mPtr; }
    T* operator->() const { return mPtr; }
    T& operator*() const { return *mPtr; }
    explicit operator bool() const { return mPtr != nullptr; }

private:
    void acquire() {
        if (mPtr) ++mPtr->mRefCount;
    }
    void release() {
        if (mPtr && --mPtr->mRefCount <= 0) delete mPtr;
        mPtr = nullptr;
    }
    T* mPtr = nullptr;
};

void clear_output(Module* m);
void module_set_trace(Module* m);
void module_unset_trace(Module* m);
const char* version_module();
