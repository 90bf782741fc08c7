#include "MaxWrapperStateReaders.h"

#include "MaxWrapperConsole.h"
#include "MaxWrapperExceptions.h"
#include "MaxWrapperFiles.h"
#include "MaxWrapperOsc.h"

#include "common/ZspExceptions.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace maxmsp
{

StateReaders::StateReaders(t_object* owner_, zsp::OscInterface& oscInterface_, RunsQueueHere runsQueueHere_,
                           method turn_)
    : owner(owner_), oscInterface(oscInterface_), runsQueueHere(runsQueueHere_), turn(turn_),
      momentReached(qelem_new(this, reinterpret_cast<method>(&StateReaders::onMomentReached)))
{
    oscInterface.SetMomentListener(this);
}

StateReaders::~StateReaders()
{
    oscInterface.SetMomentListener(nullptr);
    if (momentReached != nullptr)
        qelem_free(momentReached);
}

bool StateReaders::IsExportForm(long argc, t_atom const* argv)
{
    return argc <= 0 || (argc == 1 && argv != nullptr && atom_gettype(argv) == A_SYM);
}

void StateReaders::Export(long argc, t_atom const* argv, bool queued)
{
    Reader reader{Kind::kExport, 0, false, false, {}, {}, zsp::OscMessage(zsp::OscAddressPattern("/preset/export"))};
    if (argc > 0)
        reader.atoms.assign(argv, argv + argc);
    add(std::move(reader), queued);
}

void StateReaders::Save(zsp::OscMessage const& message, bool queued)
{
    add(Reader{Kind::kSave, 0, false, false, {}, {}, message}, queued);
}

void StateReaders::Dump(bool queued)
{
    add(Reader{Kind::kDump, 0, false, false, {}, {}, zsp::OscMessage(zsp::OscAddressPattern("/dump"))}, queued);
}

void StateReaders::add(Reader&& reader, bool queued)
{
    {
        std::lock_guard<std::mutex> const guard(lock);
        // After a load still waiting for the main thread, the moment is marked at the reader's
        // own turn there, which comes after that load's.
        if (deferredLoads.load() == 0)
            reader.moment = oscInterface.MarkStateMoment(queued);
        readers.push_back(std::move(reader));
    }
    defer_low(owner, turn, nullptr, 0, nullptr);
}

bool StateReaders::takeNextTurn(bool mayOpenDialog)
{
    Reader* reader = nullptr;
    {
        std::lock_guard<std::mutex> const guard(lock);
        auto const next = std::find_if(readers.begin(), readers.end(), [](Reader const& r) { return !r.turnTaken; });
        if (next == readers.end())
            return false;
        reader = &*next;
        if (reader->moment == 0)
            reader->moment = oscInterface.MarkStateMoment(!runsQueueHere());
    }
    // Elements of a deque keep their place while others are added behind them.
    if (reader->kind == Kind::kExport)
    {
        zsp::String path;
        if (!reader->atoms.empty())
            path = PrependPathIfNeeded(zsp::String(atom_getsym(reader->atoms.data())->s_name));
        else if (mayOpenDialog)
            path = OpenSaveAsDialogForTxtFile();
        std::lock_guard<std::mutex> const guard(lock);
        reader->path = path;
        reader->cancelled = path.IsEmpty();
    }
    std::lock_guard<std::mutex> const guard(lock);
    reader->turnTaken = true;
    return true;
}

void StateReaders::TakeTurn()
{
    try
    {
        takeNextTurn(true);
        Complete(runsQueueHere());
    }
    catch (...)
    {
        PostThrownException(owner);
    }
}

void StateReaders::Finish()
{
    try
    {
        while (takeNextTurn(false))
        {
        }
        Complete(true);
    }
    catch (...)
    {
        PostThrownException(owner);
    }
}

void StateReaders::Complete(bool runQueueHere)
{
    for (;;)
    {
        std::uint64_t moment = 0;
        {
            std::lock_guard<std::mutex> const guard(lock);
            if (readers.empty() || !readers.front().turnTaken)
                return;
            moment = readers.front().moment;
        }
        // Moments follow the queue's order: when this one is not reached, no later one is.
        std::optional<zsp::OscBundle> const state = oscInterface.TakeStateAtMoment(moment, runQueueHere);
        if (!state && !runQueueHere)
            return;
        Reader reader{Kind::kDump, 0, false, false, {}, {}, zsp::OscMessage(zsp::OscAddressPattern("/dump"))};
        {
            std::lock_guard<std::mutex> const guard(lock);
            reader = std::move(readers.front());
            readers.pop_front();
        }
        if (!state)
        {
            Console::postError(owner, "error occurred when processing " + reader.message.ToString().Quoted('"') +
                                          ". Reason: the state of its moment was lost (the object's queue was discarded)");
            continue;
        }
        if (!reader.cancelled)
            perform(reader, *state);
    }
}

void StateReaders::perform(Reader const& reader, zsp::OscBundle const& state)
{
    switch (reader.kind)
    {
    case Kind::kExport:
        SavePreset(owner, &oscInterface, reader.path, state);
        return;
    case Kind::kDump:
        try
        {
            DumpFullPacket(owner, state, false);
        }
        catch (...)
        {
            PostThrownException(owner);
        }
        return;
    case Kind::kSave:
        // As the same message run at once reports it: nothing when saved.
        try
        {
            oscInterface.SavePreset(zsp::OscInterface::PresetFileToSave(reader.message.GetArgument(0).GetValueAsString()),
                                    state);
        }
        catch (std::exception const& error)
        {
            zsp::String text = "error occurred when processing " + reader.message.ToString().Quoted('"');
            if (zsp::String const reason(error.what()); reason.IsNotEmpty())
                text << ". Reason: " << reason;
            Console::postError(owner, text);
            oscInterface.NoteReported(error);
        }
        catch (...)
        {
            PostThrownException(owner);
        }
        return;
    }
}

void StateReaders::StateMomentReached() noexcept
{
    if (momentReached != nullptr)
        qelem_set(momentReached);
}

void StateReaders::onMomentReached(StateReaders* readers)
{
    try
    {
        readers->Complete(readers->runsQueueHere());
    }
    catch (...)
    {
        PostThrownException(readers->owner);
    }
}

} // namespace maxmsp
