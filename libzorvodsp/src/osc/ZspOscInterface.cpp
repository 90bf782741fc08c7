#include "osc/ZspOscInterface.h"

#include "common/ZspExceptions.h"
#include "osc/ZspOscRefusalReason.h"

#include <algorithm>
#include <charconv>

namespace zsp
{

namespace
{

// Marks the calling thread as the one running the queue's handlers, and restores on exit.
class QueueRunnerScope
{
public:
    explicit QueueRunnerScope(std::atomic<std::thread::id>& runner) noexcept
        : m_runner(runner), m_previous(runner.exchange(std::this_thread::get_id()))
    {
    }
    ~QueueRunnerScope() { m_runner.store(m_previous); }
    QueueRunnerScope(QueueRunnerScope const&) = delete;
    QueueRunnerScope& operator=(QueueRunnerScope const&) = delete;

private:
    std::atomic<std::thread::id>& m_runner;
    std::thread::id m_previous;
};

// Destroys the elements that ran (also when a handler throws) and keeps the storage.
class ClearOnExit
{
public:
    explicit ClearOnExit(OscBundle& bundle) noexcept : m_bundle(bundle) {}
    ~ClearOnExit() { m_bundle.Clear(); }
    ClearOnExit(ClearOnExit const&) = delete;
    ClearOnExit& operator=(ClearOnExit const&) = delete;

private:
    OscBundle& m_bundle;
};

String WhenProcessing(OscMessage const& message)
{
    return "when processing " + message.ToString().Quoted('"');
}

constexpr std::size_t kRefusalTextBytes = 1024;

} // namespace

OscInterface::OscInterface() : m_presetManager(this), m_momentToken(momentMarkerToken())
{
    // Room for the lines reported where the queue runs (the console's slots take 1024 bytes).
    m_refusalReason.GetStdString().reserve(kRefusalTextBytes);
    m_refusalLine.GetStdString().reserve(2 * kRefusalTextBytes);
    m_presetManager.AddListener(this);
    (void)momentMarkerAddress();
    // Here, on the creating thread, so that the audio thread only reads them.
    prepareCommonAddresses();
}

OscInterface::~OscInterface()
{
    delete m_filePathSearcher;
    delete m_queueingPolicy;
}

// ---- the object's side ----

bool OscInterface::ProcessMessage(OscMessage const&, MessageFlag const&) { return false; }

OscBundle OscInterface::GetCurrentStateAsOscBundle() const { return OscBundle(); }

OscDocumentation OscInterface::GetOscDocumentation(bool withCommonMessages) const
{
    return withCommonMessages ? GetCommonMessagesDocumentation() : OscDocumentation();
}

MaxMspDocumentation OscInterface::GetMaxMspDocumentation() const { return MaxMspDocumentation(); }

std::optional<String> OscInterface::DescribeHostSetting(OscMessage const&) const { return std::nullopt; }

void OscInterface::BeginLoadedState(OscBundle&) {}

void OscInterface::EndLoadedState() noexcept {}

// ---- running messages ----

bool OscInterface::ProcessMessageOrBundle(OscMessage const& message, MessageFlag const& flag)
{
    m_refusalReason.Clear(); // keeps its storage: nothing is freed on the audio thread
    m_refusalKind = Notification::kError;
    bool const handled = ProcessMessage(message, flag);
    if (!handled)
        notifyUnhandledMessage(message);
    return handled;
}

bool OscInterface::ProcessMessageOrBundle(OscBundle const& bundle, MessageFlag const& flag)
{
    return processBundle(bundle, flag);
}

bool OscInterface::processOneMessage(OscMessage const& message, MessageFlag const& flag)
{
    bool handled = false;
    m_refusalReason.Clear();
    m_refusalKind = Notification::kError;
    try
    {
        handled = ProcessMessage(message, flag);
    }
    catch (exceptions::ExceptionalWarning const& warning)
    {
        handleException(warning, message, {Notification::kWarning});
        return false;
    }
    catch (std::exception const& error)
    {
        handleException(error, message, {Notification::kError});
        return false;
    }
    if (!handled)
        notifyUnhandledMessage(message);
    return handled;
}

bool OscInterface::processBundle(OscBundle const& bundle, MessageFlag const& flag)
{
    // (Markers of moments are only ever in the queue; the same loop runs it.)
    bool stopped = false;
    unsigned long stoppedAt = 0;
    return runElements(bundle, 0, flag, false, stopped, stoppedAt);
}

void OscInterface::limitRefusalReports(unsigned long count) noexcept
{
    m_refusalsLeft = count;
    m_refusalsUnreported = 0;
    m_refusalLimitThread.store(std::this_thread::get_id());
}

unsigned long OscInterface::endRefusalReportLimit() noexcept
{
    m_refusalLimitThread.store(std::thread::id());
    return m_refusalsUnreported;
}

bool OscInterface::refusalReportSkipped() noexcept
{
    if (m_refusalLimitThread.load() != std::this_thread::get_id())
        return false;
    if (m_refusalsLeft > 0)
    {
        --m_refusalsLeft;
        return false;
    }
    ++m_refusalsUnreported;
    m_refusalReason.Clear();
    return true;
}

void OscInterface::notifyUnhandledMessage(OscMessage const& message)
{
    if (refusalReportSkipped())
        return;
    if (isRunningQueueOnThisThread() && m_refusalShapes != nullptr)
    {
        // Where the queue runs (the audio thread while audio runs): written into the storage
        // made with the object, cut at its capacity; the reason from the shapes read where the
        // messages were sent. (An object whose sender never read them, one whose queue no audio
        // thread runs, builds the line below.)
        m_refusalLine.Clear();
        AppendRefusalLine(message, m_refusalShapes.get(), m_refusalLine, m_refusalReason.ToStringView());
        m_refusalReason.Clear();
        Send({m_refusalKind}, m_refusalLine);
        return;
    }
    String text = WhenProcessing(message);
    // The handler's own reason, or one worked out from the object's documentation and state; a
    // failure there leaves the line without it rather than losing the report.
    try
    {
        String const reason = m_refusalReason.IsNotEmpty()
                                  ? m_refusalReason
                                  : RefusalReason(message, GetOscDocumentation(true), GetCurrentStateAsOscBundle());
        text << ". Reason: " << reason;
    }
    catch (std::exception const&)
    {
    }
    m_refusalReason.Clear();
    Send({m_refusalKind}, text);
}

void OscInterface::noteRefusalReason(std::string_view reason, std::int32_t kind) noexcept
{
    noteRefusal(kind) << reason;
}

BoundedText OscInterface::noteRefusal(std::int32_t kind) noexcept
{
    m_refusalReason.GetStdString().clear();
    m_refusalKind = kind;
    return BoundedText(m_refusalReason.GetStdString());
}

bool OscInterface::noteIndexRefusal(OscMessage const& message, std::string_view word, unsigned int count) noexcept
{
    OscAddressPattern const& pattern = message.GetPattern();
    if (pattern.GetNumPatterns() < 2 || !pattern.GetPattern(1).IsInt())
        return false;
    long long const index = pattern.GetPattern(1).GetInt64Value();
    if (index >= 1 && index <= static_cast<long long>(count))
        return false;
    char digits[24];
    auto const end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    m_refusalKind = Notification::kError;
    std::string& text = m_refusalReason.GetStdString();
    text.clear();
    for (std::string_view const piece : {std::string_view("invalid "), word, std::string_view(" index \""),
                                         std::string_view(digits, static_cast<std::size_t>(end - digits)),
                                         std::string_view("\" ?")})
        text.append(piece.data(), std::min(piece.size(), text.capacity() - text.size()));
    return true;
}

void OscInterface::refreshRefusalShapes()
{
    if (!m_refusalShapesStale.exchange(false, std::memory_order_acq_rel) && m_refusalShapes != nullptr)
        return;
    try
    {
        m_refusalShapes = std::make_unique<OscRefusalShapes>(GetOscDocumentation(true), GetCurrentStateAsOscBundle());
    }
    catch (std::exception const&)
    {
        // The shapes read before stay (without any, the lines go without a reason).
    }
}

String OscInterface::describeFailure(OscMessage const& message, String const& reason)
{
    String text = WhenProcessing(message);
    if (reason.IsNotEmpty())
        text << ". Reason: " << reason;
    return text;
}

void OscInterface::sendNote(OscMessage const& message, Notification const& kind,
                            std::initializer_list<std::string_view> pieces)
{
    if (isRunningQueueOnThisThread())
    {
        m_refusalLine.Clear();
        BoundedText out(m_refusalLine.GetStdString());
        out << message.GetPattern().ToString().ToStringView();
        if (message.GetNumArguments() != 0)
        {
            out << ' ';
            AppendArguments(message, out);
        }
        out << ": ";
        for (std::string_view const piece : pieces)
            out << piece;
        Send(kind, m_refusalLine);
        return;
    }
    String text = message.ToString() + ": ";
    for (std::string_view const piece : pieces)
        text << String(piece);
    Send(kind, text);
}

void OscInterface::handleException(std::exception const& exception, OscMessage const& message,
                                   MaxConsoleNotifier::Notification const& kind)
{
    if (refusalReportSkipped())
    {
        NoteReported(exception); // counted in the load's line
        return;
    }
    if (isRunningQueueOnThisThread())
    {
        // Where the queue runs (the audio thread while audio runs): the line as describeFailure
        // writes it, into the storage made with the object.
        m_refusalLine.Clear();
        AppendRefusalLine(message, nullptr, m_refusalLine, exception.what());
        Send(kind, m_refusalLine);
        NoteReported(exception);
        return;
    }
    Send(kind, describeFailure(message, String(exception.what())));
    NoteReported(exception);
}

// ---- the queue ----

void OscInterface::AddToQueue(OscMessage const& message) { m_queue.Add(message); }

void OscInterface::AddToQueue(OscBundle const& bundle) { m_queue.add(bundle); }

bool OscInterface::HasMessagesInQueue() { return !m_queue.IsEmpty(); }

bool OscInterface::ProcessMessageOrBundleInQueue(MessageFlag const& flag, bool waitForLock)
{
    // A handler of this run asking for another run: what was queued since is newer than the
    // elements still to run, so it waits for the next run.
    if (isRunningQueueOnThisThread())
        return true;
    // Waiting at a moment whose state no other thread has taken yet: nothing runs.
    if (!takeHeldMomentHere())
        return true;
    bool expected = false;
    if (!m_pendingInUse.compare_exchange_strong(expected, true, std::memory_order_acquire))
    {
        // Another thread is running the queue (audio stopping while the main thread runs a
        // message): its storage is busy, this run takes its own and destroys what ran. Such a
        // run never stops at moments (the runs that would, the audio thread's, hold the
        // processor's state guard, as the other runner does), so it takes the state at each.
        OscBundle pending;
        if (waitForLock)
            m_queue.TakeContent(pending);
        else if (!m_queue.TryTakeContent(pending))
            return true;
        ClearOnExit const clear(pending);
        return runQueue(pending, flag);
    }
    struct Release
    {
        std::atomic<bool>& inUse;
        ~Release() { inUse.store(false, std::memory_order_release); }
    } const release{m_pendingInUse};
    bool result = true;
    // The rest of a run that stopped at a moment goes before anything queued since.
    if (m_resumePending && !runPendingFrom(flag, result))
        return result;
    // The elements that ran are handed back to the senders, who destroy or reuse them: this
    // thread (the audio thread, usually) neither allocates nor frees here.
    if (!m_queue.ExchangeContent(m_ran, m_pending, waitForLock))
        return result; // a sender holds the lock: next block
    m_resumeAt = 0;
    m_resumePending = true;
    runPendingFrom(flag, result);
    return result;
}

bool OscInterface::runPendingFrom(MessageFlag const& flag, bool& result)
{
    bool stopped = false;
    struct KeepWhatRan
    {
        OscBundle& pending;
        OscBundle& ran;
        bool& stopped;
        bool& resumePending;
        // Unless the run stopped at a moment (the rest then waits in `pending`), everything ran
        // (or a handler threw past the dispatch, which ends the run as before): a hand-back
        // still waiting for a sender left `ran` full and took nothing.
        ~KeepWhatRan()
        {
            if (stopped)
                return;
            resumePending = false;
            if (ran.IsEmpty())
                ran.GetStorage().swap(pending.GetStorage());
        }
    } const keep{m_pending, m_ran, stopped, m_resumePending};
    if (m_resumeAt >= m_pending.Size())
        return true;
    QueueRunnerScope const runner(m_queueRunner);
    unsigned long stoppedAt = 0;
    if (!runElements(m_pending, m_resumeAt, flag, true, stopped, stoppedAt))
        result = false;
    if (stopped)
        m_resumeAt = stoppedAt;
    return !stopped;
}

bool OscInterface::runQueue(OscBundle& pending, MessageFlag const& flag)
{
    if (pending.IsEmpty())
        return true;
    QueueRunnerScope const runner(m_queueRunner);
    bool stopped = false;
    unsigned long stoppedAt = 0;
    return runElements(pending, 0, flag, false, stopped, stoppedAt);
}

bool OscInterface::isRunningQueueOnThisThread() const noexcept
{
    return m_queueRunner.load() == std::this_thread::get_id();
}

void OscInterface::runQueuedMessagesFirst() { ProcessMessageOrBundleInQueue(MessageFlag::kNotify, true); }

// ---- messages outside the host's queue decision ----

void OscInterface::SetMessageQueueingPolicy(MessageQueueingPolicy* policy)
{
    if (policy == m_queueingPolicy)
        return;
    delete m_queueingPolicy;
    m_queueingPolicy = policy;
}

bool OscInterface::MustQueueMessages() const
{
    return m_queueingPolicy != nullptr && m_queueingPolicy->MustQueueMessages();
}

bool OscInterface::ApplyBundle(OscBundle const& bundle, MessageFlag const& flag)
{
    if (!isRunningQueueOnThisThread())
    {
        if (MustQueueMessages())
        {
            queueBundleForAudioThread(bundle);
            return true;
        }
        runQueuedMessagesFirst();
    }
    return processBundle(bundle, flag);
}

// ---- numbered addresses ----

void OscInterface::DetectIndexError(OscMessage const& message, OscAddress const& address, unsigned int count)
{
    OscAddressPattern const& pattern = message.GetPattern();
    unsigned long const numParts = pattern.GetNumPatterns();
    String const& word = address.GetNumPatterns() != 0 ? address.GetPattern(0) : String::Empty();
    if (count == 0 && numParts >= 3 && pattern.HasWildcards() &&
        (pattern.GetPattern(1) == "*" || pattern.GetPattern(1) == "?"))
        throw Exception("there is no " + word, ZSP_HERE);
    if (numParts >= 2 && pattern.GetPattern(1).IsInt())
    {
        long long const index = pattern.GetPattern(1).GetInt64Value();
        if (index < 1 || index > static_cast<long long>(count))
            throw Exception("invalid " + word + " index \"" + String(index) + "\" ?", ZSP_HERE);
    }
}

void OscInterface::detectIndexError(OscMessage const& message, OscAddress const& address, unsigned int count) const
{
    DetectIndexError(message, address, count);
}

void OscInterface::detectIndexError(OscMessage const& message, OscAddress const& root,
                                    Vector<unsigned int> const& validIndices) const
{
    OscAddressPattern const& pattern = message.GetPattern();
    unsigned long const numParts = pattern.GetNumPatterns();
    String const& word = root.GetNumPatterns() != 0 ? root.GetPattern(0) : String::Empty();
    if (validIndices.IsEmpty() && numParts >= 3 && (pattern.GetPattern(1) == "*" || pattern.GetPattern(1) == "?"))
        throw Exception("there is no " + word, ZSP_HERE);
    if (numParts < 2 || !pattern.GetPattern(1).IsInt())
        return;
    int const index = pattern.GetPattern(1).GetIntValue();
    for (unsigned int valid : validIndices)
        if (static_cast<int>(valid) == index)
            return;
    throw Exception("invalid " + word + " index \"" + String(index) + "\" ?", ZSP_HERE);
}

// ---- observers ----

void OscInterface::AddOscObserver(OscObserver* observer)
{
    if (observer != nullptr && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.PushBack(observer);
}

void OscInterface::RemoveOscObserver(OscObserver* observer)
{
    auto const found = std::find(m_observers.begin(), m_observers.end(), observer);
    if (found != m_observers.end())
        m_observers.Remove(static_cast<unsigned long>(found - m_observers.begin()));
}

void OscInterface::SendToObservers(OscBundle const& bundle)
{
    // By index: an observer may remove itself while it is told.
    for (unsigned long i = 0; i < m_observers.Size(); ++i)
        m_observers[i]->OscStateChanged(bundle);
}

// ---- files ----

void OscInterface::SetFilePathSearcher(FilePathSearcher* searcher)
{
    if (searcher == m_filePathSearcher)
        return;
    delete m_filePathSearcher;
    m_filePathSearcher = searcher;
}

File OscInterface::SearchInPath(String const& name) const
{
    if (m_filePathSearcher != nullptr)
        return m_filePathSearcher->SearchInPath(name);
    return File::CleanMaxMspFilename(name);
}

bool OscInterface::SavePreset(File const& file) { return m_presetManager.SavePreset(file); }

bool OscInterface::SavePreset(File const& file, OscBundle const& state)
{
    return m_presetManager.SavePreset(file, state);
}

bool OscInterface::LoadPreset(File const& file, MessageFlag const& flag) { return m_presetManager.LoadPreset(file, flag); }

bool OscInterface::LoadPresetFrom(OscBundle const& bundle, MessageFlag const& flag)
{
    return m_presetManager.LoadPresetFrom(bundle, flag);
}

// ---- reference texts ----

String OscInterface::GetMaxMspDigest() const { return GetMaxMspDocumentation().digest; }

String OscInterface::GetMaxMspCompleteDescription() const { return GetMaxMspDocumentation().GetCompleteDescription(); }

String OscInterface::GetMaxMspSeeAlso() const { return GetMaxMspDocumentation().seeAlso; }

} // namespace zsp
