// Thread parts: the chains cut at their junctions, and the pass loop each part's thread runs.

#include <pthread.h>

#include <algorithm>
#include <exception>
#include <new>
#include <string>

#include "globals/globals.h"
#include "modules/patch.h"
#include "modules/thread_connect.h"
#include "tmx/handle.h"
#include "tmx/interrupt.h"
#include "tmx/messages.h"

using tmx_2_99_122::ChainPosition;
using tmx_2_99_122::InternalError;
using tmx_2_99_122::PartPatch;
using tmx_2_99_122::TMXError;

namespace {

constexpr const char* kPrepareWhere = "<<P_handle::prepareThreads>>\n";

bool isJunction(const Module* m) {
    return m->mType == kModuleThreadConnect;
}

// Returns null when matchesType does not confirm a ThreadConnect, so callers test the result
// before using it, even where isJunction has already passed.
ThreadConnect* asJunction(Module* m) {
    return static_cast<ThreadConnect*>(m->matchesType(ThreadConnect::mThreadConnectID));
}

}  // namespace

// Cuts each channel's chain into one range per part. Neighbouring parts share the junction between
// them: it is the last module of part k and the first of part k + 1. The chain A J B C, with J a
// junction, gives part 0 the range A J and part 1 the range J B C.
bool P_handle::prepareThreads(Globals* g) {
    if (channelCount == 0) throw InternalError(std::string(kPrepareWhere) + "number of channels equal 0", -1);
    std::size_t partCount = 1;
    for (int c = 0; c < channelCount; ++c) {
        Module_Patch* p = c < static_cast<int>(g->patches.size()) ? g->patches[c] : nullptr;
        if (!p || !p->connectOnPush) throw InternalError(kPrepareWhere, LookupMessage("patch:notrunnable"), -1);
        const auto junctions = std::count_if(p->modules.begin(), p->modules.end(),
                                             [](const refcnt_ptr<Module>& m) { return isJunction(m.get()); });
        // n junctions need n + 1 parts, and the channel with the most decides. With 2 junctions in
        // one channel and none in another there are 3 parts, and the second channel has empty
        // ranges in parts 1 and 2.
        partCount = std::max(partCount, static_cast<std::size_t>(junctions) + 1);
    }
    parts.resize(partCount);
    for (std::size_t k = 0; k < partCount; ++k) {
        PartPatch& part = parts[k];
        part.globals = g;
        part.index = static_cast<std::int32_t>(k);
        part.threadHandle = pthread_t{};
        // The ranges are filled by push_back, one entry per channel, so entries left from an
        // earlier call would shift the channel indices.
        part.rangeBegin.clear();
        part.rangeEnd.clear();
        part.states.resize(channelCount);
        if (k == 0) part.head.store(true);
        for (int c = 0; c < channelCount; ++c) {
            auto& chain = g->patches[c]->modules;
            ChainPosition start = k == 0 ? chain.begin() : parts[k - 1].rangeEnd[c];
            // The previous range ends one past its junction, so stepping back reaches the shared
            // one. If that range ran to the end of the chain, this part gets an empty range for
            // the channel.
            if (k > 0 && start != chain.end()) {
                --start;
                if (!isJunction(start->get())) {
                    std::string text;
                    CreateMessageString(text,
                                        "<<P_handle::prepareThreads>>\nexpected thread connector instead of %s at "
                                        "thread junction channel %d thread %d mod %s\n",
                                        (*start)->mName, c, static_cast<int>(k), (*start)->mName);
                    throw InternalError(text, -1);
                }
            }
            part.rangeBegin.push_back(start);
            ChainPosition end = start;
            // Steps over the shared junction, or the search below would stop on it at once. Part 0
            // shares none: a junction that opens the chain is its whole range.
            if (end != chain.end() && isJunction(end->get()) && k > 0) ++end;
            while (end != chain.end() && !isJunction(end->get())) ++end;
            if (end != chain.end()) {
                if (ThreadConnect* j = asJunction(end->get())) j->startBlocking();
                ++end;
            }
            part.rangeEnd.push_back(end);
        }
    }
    return true;
}

namespace tmx_2_99_122 {

// Makes at most the given number of passes over the channels; a negative count sets no limit. On
// end, failure or interruption it then shuts down the neighbouring parts. Exceptions from the loop
// are kept in error and handed upstream from part to part until part 0 throws.
PartPatch& PartPatch::run(std::int32_t frames) {
    const int channels = globals->channelCount;
    auto interrupted = [this] {
        return tmx_internal::control_c_count.load() != 0 || globals->stopRequest.load();
    };
    int activity = 0;
    int finished = 0;
    int pending = 0;
    bool failed = false;
    try {
        while (frames != 0 && !(activity == 0 && finished >= channels) && !(interrupted() && head.load())) {
            if (frames > 0) --frames;
            // Only the channels with the deepest resume stack run in this pass, so one with output
            // left over catches up before the others go on. With depths 1 and 0 only the first
            // runs; with 0 and 0 both do.
            std::size_t maxDepth = 0;
            for (const PatchState& s : states) maxDepth = std::max(maxDepth, s.resumeStack.size());
            activity = 0;
            finished = 0;
            for (int c = 0; c < channels; ++c) {
                PatchState& st = states[c];
                if (st.resumeStack.size() != maxDepth) continue;
                if (rangeBegin[c] == rangeEnd[c]) {
                    ++finished;
                    continue;
                }
                Module_Patch* chain = globals->patches[c];
                ChainPosition pos = rangeBegin[c];
                bool resumed = false;
                if (!st.resumeStack.empty()) {
                    pos = st.resumeStack.back();
                    resumed = true;
                    ++activity;
                    // A kRunResume entry is popped before the module runs and pushed again if it
                    // returns the same status. A kRunMore entry stays on the stack until its
                    // module returns something else.
                    if (st.status == kRunResume) st.resumeStack.pop_back();
                } else if ((*pos)->useBlocking()) {
                    // Counting this as activity keeps the loop going even when every channel has
                    // reported its end.
                    ++activity;
                }
                // The range is not empty here, so std::prev is valid. In a later part, a range
                // opening with a junction holds at least one more module, so the opening junction
                // is never mistaken for the last.
                const ChainPosition last = std::prev(rangeEnd[c]);
                bool first = true;
                for (; pos != rangeEnd[c]; ++pos) {
                    Module* m = pos->get();
                    if (chain->trace) ComplexWarning(LookupMessage("patch:runtrace"), m->mName);
                    // A junction gives when it ends this part's range; any other module is
                    // resumed (false) only as the first module of a resumed pass.
                    const bool newInput = isJunction(m) ? pos == last : !(resumed && first);
                    first = false;
                    st.status = m->run(newInput);
                    if (!st.resumeStack.empty() && st.resumeStack.back() == pos) {
                        if (st.status != kRunMore) st.resumeStack.pop_back();
                    } else if (st.status == kRunMore && m->mTrack == 0) {
                        st.resumeStack.push_back(pos);
                    }
                    // The modules further down are not run in this pass. kRunEnd does not break,
                    // so the end passes through the rest of the range, and the channel counts as
                    // finished only when the last module returns it.
                    if (st.status == kRunNothing) break;
                    if (st.status == kRunResume) {
                        st.resumeStack.push_back(pos);
                        break;
                    }
                }
                if (st.status == kRunEnd) ++finished;
                if (!st.resumeStack.empty()) ++pending;
            }
        }
    } catch (const TMXError& e) {
        error.reset(e.clone());
        failed = true;
    } catch (const std::exception& e) {
        // Building the message can itself throw, for instance when memory runs out. The default
        // error then takes its place, so that no exception escapes a thread's start function.
        try {
            error = std::make_unique<TMXError>(e.what(), eTMXError, -1);
        } catch (...) {
            error = std::make_unique<TMXError>();
        }
        failed = true;
    } catch (...) {
        try {
            error = std::make_unique<TMXError>("PartPatch::run\n Unknown exception caught\n", eTMXError, -1);
        } catch (...) {
            error = std::make_unique<TMXError>();
        }
        failed = true;
    }
    if (failed) globals->stopRequest.store(true);

    const bool wasInterrupted = interrupted() && head.load();
    if (failed || finished >= channels || wasInterrupted) {
        std::vector<PartPatch>& all = globals->parts;
        const bool hasNext = index + 1 < static_cast<std::int32_t>(all.size());
        for (int c = 0; c < channels && hasNext; ++c) {
            auto& chain = globals->patches[c]->modules;
            if (rangeBegin[c] == rangeEnd[c] || rangeEnd[c] == chain.end()) continue;
            ThreadConnect* j = asJunction(std::prev(rangeEnd[c])->get());
            if (!j) continue;
            // Set before stopBlocking, so that a part released by that call already sees itself as
            // head and can act on an interruption.
            all[index + 1].head.store(true);
            j->stopBlocking(true);
        }
        if (hasNext) {
            PartPatch& next = all[index + 1];
            // Joined only after the junctions were told to stop blocking. A default handle, as set
            // by prepareThreads, means there is no thread to wait for. The join also makes
            // next.error complete before it is read below, where an error of this part takes
            // precedence.
            if (next.threadHandle != pthread_t{}) pthread_join(next.threadHandle, nullptr);
            if (!error && next.error) error = std::move(next.error);
        }
        if (index == 0) {
            if (error) throw TMXError(*error);
        } else {
            for (int c = 0; c < channels; ++c) {
                if (rangeBegin[c] == rangeEnd[c]) continue;
                ThreadConnect* j = asJunction(rangeBegin[c]->get());
                if (!j) continue;
                j->stopBlocking(false);
                all[index - 1].head.store(true);
            }
        }
    }
    if (finished == channels)
        status = -1;
    else if (pending != 0)
        status = 1;
    else if (interrupted() && head.load())
        status = 2;
    else
        status = 0;
    return *this;
}

// Has the signature pthread_create expects. The count of -1 never reaches 0, so the part runs
// until it ends, fails or is interrupted as head.
void* run_part_patch_v2(void* part) {
    auto* p = static_cast<PartPatch*>(part);
    p->run(-1);
    return p;
}

}  // namespace tmx_2_99_122
