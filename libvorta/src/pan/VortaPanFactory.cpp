// The panner factory: the table of which class serves which (type, role), the conditions under
// which each class is made, and the registration point through which the panning, ambisonic,
// wave-field and binaural units add their creators.
#include "common/ZspConsoleLog.h"
#include "common/ZspExceptions.h"
#include "hoa/VortaAmbisonicPanCreators.h"
#include "hoa/VortaHoaHelper.h"
#include "pan/VortaAngularPanning.h"
#include "pan/VortaBinauralPanCreators.h"
#include "pan/VortaDbapPanning.h"
#include "pan/VortaDualBandVectorBasePanning.h"
#include "pan/VortaKnnPanning.h"
#include "pan/VortaLayerBasedAmplitudePanning.h"
#include "pan/VortaLinearArrayPanning.h"
#include "pan/VortaNullPanning.h"
#include "pan/VortaPan.h"
#include "pan/VortaRecursivePanning.h"
#include "pan/VortaSPCAmplitudePanning.h"
#include "pan/VortaStereoABPanning.h"
#include "pan/VortaStereoPanners.h"
#include "pan/VortaSubwoofersPanning.h"
#include "pan/VortaSurroundPanning.h"
#include "pan/VortaVectorBasePanners.h"
#include "pan/VortaWfsPanning.h"

#include <cmath>
#include <exception>
#include <map>
#include <mutex>
#include <utility>

namespace Vorta
{

namespace
{

using Key = std::pair<std::int32_t, std::int32_t>; // type, role

// The enum values become plain integers so the pair orders in a std::map. A value without a name
// still gives a usable key, such as {40, role}; it just finds no entry unless one was registered.
Key keyOf(Pan::Type const& type, Pan::SubType const& role) noexcept
{
    return {static_cast<std::int32_t>(type), static_cast<std::int32_t>(role)};
}

// A plain function, so that its address can go into the creator table. Whoever calls it owns the
// returned object.
Pan* createAngular(unsigned int numInputs, unsigned int numOutputs)
{
    return new AngularPanning(numInputs, numOutputs);
}

// A creator pointer is copied out under the lock and called after the lock is released, so a
// creator may itself call Pan::Create or Pan::RegisterCreator without deadlock.
class CreatorRegistry
{
public:
    static CreatorRegistry& Get()
    {
        // Built on first use, which C++ makes thread-safe. The built-in entries are therefore in
        // place before the first Set, and a registration replaces them instead of being
        // overwritten by them.
        static CreatorRegistry registry;
        return registry;
    }

    // Returns the creator that was replaced, or null if there was none. Passing that result back
    // to Set restores the earlier state: on an empty key, Set(k, f) returns null, and Set(k, null)
    // erases f again.
    Pan::Creator Set(Key const& key, Pan::Creator creator)
    {
        std::lock_guard<std::mutex> const lock(mutex);
        auto const found = creators.find(key);
        Pan::Creator const previous = found == creators.end() ? nullptr : found->second;
        if (creator == nullptr)
            creators.erase(key);
        else
            creators[key] = creator;
        return previous;
    }

    Pan::Creator Find(Key const& key) const
    {
        std::lock_guard<std::mutex> const lock(mutex);
        auto const found = creators.find(key);
        return found == creators.end() ? nullptr : found->second;
    }

private:
    // The creators of the classes this unit knows; the other units register theirs through
    // Pan::RegisterCreator.
    CreatorRegistry()
    {
        // The list functions below run while the registry is still being built, so none of them
        // may reach Get(): re-entering the initialisation of a local static is undefined. When a
        // key occurs twice, the later assignment wins.
        creators[keyOf(Pan::Type::Angular, Pan::SubType::Direct)] = &createAngular;
        for (PanCreatorEntry const& e : GetVectorBasePanCreators()) creators[keyOf(e.type, e.role)] = e.creator;
        for (PanCreatorEntry const& e : GetAmbisonicPanCreators()) creators[keyOf(e.type, e.role)] = e.creator;
        for (PanCreatorEntry const& e : GetBinauralPanCreators()) creators[keyOf(e.type, e.role)] = e.creator;
        creators[keyOf(Pan::Type::Dbap2D, Pan::SubType::Direct)] = &DbapPanning2D::Create;
        creators[keyOf(Pan::Type::Dbap3D, Pan::SubType::Direct)] = &DbapPanning3D::Create;
        creators[keyOf(Pan::Type::Panr, Pan::SubType::Direct)] = &RecursivePanning::Create;
        creators[keyOf(Pan::Type::Spcap, Pan::SubType::Direct)] = &SPCAmplitudePanning::Create;
        creators[keyOf(Pan::Type::StereoAB, Pan::SubType::Direct)] = &StereoABPanning::Create;
        creators[keyOf(Pan::Type::StereoMS, Pan::SubType::Direct)] = &StereoMSPanning::Create;
        creators[keyOf(Pan::Type::StereoPan, Pan::SubType::Direct)] = &StereoPanLaw::Create;
        creators[keyOf(Pan::Type::StereoXY, Pan::SubType::Direct)] = &StereoXYPanning::Create;
        creators[keyOf(Pan::Type::Subwoofers, Pan::SubType::Direct)] = &SubwoofersPanning::Create;
        creators[keyOf(Pan::Type::Surround, Pan::SubType::Direct)] = &SurroundPanning::Create;
        // The written return type keeps the creator signature; without it the lambda would return
        // a pointer to the derived class.
        creators[keyOf(Pan::Type::DualBandVbp, Pan::SubType::Direct)] = [](unsigned int i, unsigned int o) -> Pan* {
            return new DualBandVectorBasePanning(i, o);
        };
        creators[keyOf(Pan::Type::Knn, Pan::SubType::Direct)] = [](unsigned int i, unsigned int o) -> Pan* {
            return new KnnPanning(i, o);
        };
        creators[keyOf(Pan::Type::Laap, Pan::SubType::Direct)] = &LinearArrayPanning::Create;
        creators[keyOf(Pan::Type::Wfs, Pan::SubType::Direct)] = &WfsPanning::Create;
        creators[keyOf(Pan::Type::Lbap, Pan::SubType::Direct)] = [](unsigned int i, unsigned int o) -> Pan* {
            return new LayerBasedAmplitudePanning(i, o);
        };
    }

    // Mutable so that the const Find can lock it too.
    mutable std::mutex mutex;
    std::map<Key, Pan::Creator> creators;
};

// The condition under which the class of a type is made for a direct (or early) request.
bool directClassApplies(Pan::Type const& type, unsigned int numInputs, unsigned int numOutputs) noexcept
{
    using Type = Pan::Type;
    // False leads to a null panner without an error message, because the request is refused before
    // the creator lookup. Diffuse requests and binaural early requests do not come through here.
    switch (type)
    {
    case Type::Binaural:
    case Type::SphericalHeadModel:
    case Type::SnowmanModel:
    case Type::NearfieldBinaural:
    case Type::StereoXY:
    case Type::StereoMS:
    case Type::StereoAB:
    case Type::StereoPan:
        return numOutputs == 2;
    case Type::Surround:
    case Type::BFormat:
        return numOutputs == 3 || numOutputs == 4;
    case Type::Panr:
        // 4 to 8 or exactly 12 outputs; 9, 10 and 11 are refused.
        return (numOutputs >= 4 && numOutputs <= 8) || numOutputs == 12;
    case Type::Dbap2D:
    case Type::Dbap3D:
    case Type::Subwoofers:
        return numOutputs >= 1;
    case Type::Vbap3D:
    case Type::Vbip3D:
        return numOutputs >= 3;
    case Type::Hoa2D:
    case Type::NfcHoa2D:
        // Order N in 2D needs 2N + 1 channels, so 1, 3, 5 and so on fit.
        return HoaHelper::FitsOrder2D(numOutputs);
    case Type::Hoa3D:
    case Type::NfcHoa3D:
        // Order N in 3D needs (N + 1) squared channels, so 1, 4, 9 and 16 fit.
        return HoaHelper::FitsOrder3D(numOutputs);
    case Type::Spcap:
        // The one case that looks at the inputs; any number of outputs passes, even 0.
        return numInputs >= 1;
    case Type::Aep2D:
    case Type::Aep3D:
        return numOutputs >= 5;
    case Type::Wfs:
        return numOutputs >= 8;
    case Type::Angular:
    case Type::Vbap2D:
    case Type::Vbip2D:
    case Type::Vbap:
    case Type::Vbip:
    case Type::DualBandVbp:
    case Type::Knn:
    case Type::Lbap:
    case Type::Laap:
        return true;
    default:
        return false; // null and values without a name
    }
}

bool isBinauralType(Pan::Type const& type) noexcept
{
    // Tests the numeric value, so the enumerators of this group must stay at 0 to 3. Renumbering
    // them would send early and diffuse requests to other keys without a compile error.
    auto const v = static_cast<std::int32_t>(type);
    return v >= 0 && v <= 3;
}

bool isHoaType(Pan::Type const& type) noexcept
{
    // Depends on the enum numbering in the same way, here for 20 to 23.
    auto const v = static_cast<std::int32_t>(type);
    return v >= 20 && v <= 23;
}

void postFactoryError(zsp::String const& text)
{
    zsp::ConsoleLog::Print(text);
    Pan::GetFactoryNotifier().SendError(text);
}

// Gives for example "hoa3d" (direct), and the quoted type alone when the subtype has no name.
zsp::String describe(Pan::Type const& type, Pan::SubType const& subType)
{
    zsp::String text = Pan::GetTypeName(type).Quoted('"');
    zsp::String const role = Pan::GetSubTypeName(subType);
    if (!role.IsEmpty())
        text << " (" << role << ")";
    return text;
}

// The creator for a key, or null after reporting that the type is not available.
Pan* makeWith(Key const& key, Pan::Type const& type, Pan::SubType const& subType, unsigned int numInputs,
              unsigned int numOutputs)
{
    // The key alone selects the creator; type and subType only feed the message. A diffuse vbap
    // request looks under (Null, Diffuse) but is reported as "vbap" (diffuse).
    Pan::Creator const creator = CreatorRegistry::Get().Find(key);
    if (creator == nullptr)
    {
        postFactoryError(zsp::String("Pan::Create: no panner is available for the panning type ") +
                         describe(type, subType) + "; the panner outputs silence");
        return nullptr;
    }
    return creator(numInputs, numOutputs);
}

// Null when the request cannot be served.
Pan* makePanner(unsigned int numInputs, unsigned int numOutputs, Pan::Type const& type, Pan::SubType const& subType)
{
    using SubType = Pan::SubType;
    if (subType == SubType::Early && isBinauralType(type))
    {
        // A wrong output count is an ordinary refusal, so nothing is posted.
        if (numOutputs != 2)
            return nullptr;
        return makeWith(keyOf(type, SubType::Early), type, subType, numInputs, numOutputs);
    }
    if (subType == SubType::Diffuse)
    {
        // The binaural and HOA diffuse panners test their own conditions.
        if (isBinauralType(type) || isHoaType(type))
            return makeWith(keyOf(type, SubType::Diffuse), type, subType, numInputs, numOutputs);
        // One creator serves diffuse requests of the remaining types, null and unnamed ones
        // included, with no check of the counts here.
        return makeWith(keyOf(Pan::Type::Null, SubType::Diffuse), type, subType, numInputs, numOutputs);
    }
    // Reached by direct requests, by early requests of non-binaural types and by subtypes without
    // a name.
    if (!directClassApplies(type, numInputs, numOutputs))
        return nullptr;
    // The key holds Direct even when subType is Early, so an Early creator registered for a
    // non-binaural type is not consulted.
    return makeWith(keyOf(type, SubType::Direct), type, subType, numInputs, numOutputs);
}

} // namespace

Pan::Creator Pan::RegisterCreator(Type const& type, SubType const& role, Creator creator)
{
    return CreatorRegistry::Get().Set(keyOf(type, role), creator);
}

// Tells only that an entry exists. Pan::Create may still refuse the counts, as for a binaural type
// with 5 outputs.
bool Pan::HasCreator(Type const& type, SubType const& role)
{
    return CreatorRegistry::Get().Find(keyOf(type, role)) != nullptr;
}

zsp::MaxConsoleNotifier& Pan::GetFactoryNotifier()
{
    static zsp::MaxConsoleNotifier notifier;
    return notifier;
}

// Does not return null: a refused, missing or failed panner becomes a NullPanning with the
// requested counts. The caller owns the result. Making that NullPanning happens outside the try
// block, so an exception there reaches the caller.
Pan* Pan::Create(unsigned int numInputs, unsigned int numOutputs, Type const& type, SubType const& subType)
{
    Pan* result = nullptr;
    try
    {
        result = makePanner(numInputs, numOutputs, type, subType);
    }
    catch (std::exception const& e)
    {
        // A failed construction must not vanish: say why the panner is silent.
        postFactoryError(zsp::String("Pan::Create: the panner ") + describe(type, subType) +
                         " could not be created (" + zsp::String(e.what()) + "); the panner outputs silence");
        result = nullptr;
    }
    catch (...)
    {
        postFactoryError(zsp::String("Pan::Create: the panner ") + describe(type, subType) +
                         " could not be created (unknown exception); the panner outputs silence");
        result = nullptr;
    }
    if (result == nullptr)
        result = new NullPanning(numInputs, numOutputs);

    // Looks at the object itself, since a creator may also return a NullPanning. Such a panner
    // reports null and direct whatever was requested.
    if (dynamic_cast<NullPanning*>(result) != nullptr)
    {
        result->type = Type::Null;
        result->subType = SubType::Direct;
    }
    else
    {
        // Overwrites what the constructor set, because one class can serve several requests: the
        // shared diffuse panner made for vbap must report vbap, and a panner from a Direct creator
        // may have to report early.
        result->type = type;
        result->subType = subType;
    }
    return result;
}

} // namespace Vorta
