/*
 * Joins modules to the frames they read, and supplies the default reports, the pass-through module
 * and the release of owned frames. Connecting registers the module as a reader of the upstream
 * frame, passes the sample rate on to its output and keeps the frame as its input. The output must
 * therefore exist before connecting, except for a sink, which has none.
 */
#include "modules/module.h"

#include "tmx/messages.h"

namespace {
const char* roleKey(std::int32_t role) {
    switch (role) {
    case kRoleHetero: return "module:hetero";
    case kRoleBi: return "module:bi";
    case kRoleSource: return "module:male";
    case kRoleSink: return "module:female";
    default: return "module:unknown";
    }
}
}  // namespace

void Module::print() {
    if (mBranch == 2)
        ComplexMessage("\n%s\n", LookupMessage("module:endbranch"));
    else if (mBranch == 1)
        ComplexMessage("\n%s\n", LookupMessage("module:startbranch"));
    if (mConnected == 0)
        ComplexMessage("\n%s\n", LookupMessage("module:unconnected"));
    else if (mConnected == 1)
        ComplexMessage("\n%s\n", LookupMessage("module:connected"));
}

DataFrame* Module::connect(DataFrame* frame) {
    mConnected = 1;
    frame->mReaders.push_back(this);
    if (mSex != kRoleSink) mOut->fhead.mSampleRate = frame->fhead.mSampleRate;
    if (mTrace) ComplexWarning(LookupMessage("module:trace"), mName, "left");
    mIn = frame;
    return frame;
}

void Module::info() const {
    ComplexParamMess(LookupMessage("module:name"), mName);
    ComplexParamMess(LookupMessage("module:sex"), LookupMessage(roleKey(mSex)));
}

Module::~Module() {
    delete mOut;
    mOut = nullptr;
    delete mHeaderSink;
    mHeaderSink = nullptr;
}

DataFrame* VoidModule::connect(DataFrame* frame) {
    // Cloned first because Module::connect writes the sample rate into mOut.
    mOut = frame->clone();
    mOut->mOwner = this;
    mOut->mReaders.clear();  // the clone's readers connect to it later
    return Module::connect(frame);
}

std::int32_t VoidModule::run(bool) {
    mOut->assignTo(*mIn);
    // The end flag is read from the output, so it must follow the copy that brings over the
    // input's header.
    return mOut->fhead.mEndOfStream ? kRunEnd : kRunDelivered;
}

void VoidModule::print() {
    ComplexMessage(LookupMessage("module:name"), "shortcut");
}

void clear_output(Module* m) {
    m->mOut->clearData();
}
void module_set_trace(Module* m) {
    m->mTrace = true;
}
void module_unset_trace(Module* m) {
    m->mTrace = false;
}
const char* version_module() {
    return "$Id: module.cpp 1.0 2026/12/17 zorvo $";
}
