/*
 * Turns comma-separated OSC text into a bundle, and delivers the messages of a bundle to an object
 * as typed method calls with the address as method name. ParseInitwith lets parse errors through
 * to its caller, while SendBundleToObject catches what is thrown and posts it.
 */
#include "MaxWrapperInitwith.h"

#include "MaxWrapperExceptions.h"
#include "MaxWrapperOsc.h"

#include "containers/ZspStringArray.h"

#include <mutex>

namespace maxmsp
{

zsp::OscBundle ParseInitwith(t_symbol* initwith)
{
    if (initwith == nullptr || initwith->s_name[0] == '\0')
        return {};
    zsp::StringArray const lines = zsp::StringArray::SplitString(zsp::String(initwith->s_name), ',', true);
    // The text parser interns addresses in the library's shared pool.
    std::lock_guard<std::recursive_mutex> const lock(getGlobalCriticalSection());
    return zsp::OscBundle::CreateFromText(lines);
}

void SendBundleToObject(t_object* x, zsp::OscBundle const& bundle)
{
    // One try encloses the whole loop, so a throw ends the delivery and the messages after it are
    // not sent.
    try
    {
        for (zsp::OscBundle::Element const& element : bundle)
        {
            zsp::OscMessage const* message = element.GetMessage();
            // A nested bundle has no message and is skipped, not entered.
            if (message == nullptr)
                continue;
            t_symbol* const selector = gensym(message->GetPattern().ToString().c_str());
            zsp::Vector<Atom> atoms = ConvertArgumentsToAtoms(*message);
            object_method_typed(x, selector, static_cast<long>(atoms.Size()), atoms.IsEmpty() ? nullptr : atoms.Data(),
                                nullptr);
        }
    }
    catch (...)
    {
        PostThrownException(x);
    }
}

void SendBangToObject(t_object* x, t_symbol*, short, t_atom*)
{
    object_method(x, gensym("bang"));
}

} // namespace maxmsp
