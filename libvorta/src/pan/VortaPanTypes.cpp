// The keyword tables of the panning types and subtypes.
#include "pan/VortaPan.h"

namespace Vorta
{

// The map is built by the lambda on the first call, which C++ makes safe when several threads
// arrive together, and it stays const until the program ends, so the returned reference can be
// kept. Each list starts with the key that GetTypeName reports: the tests expect "ms" for StereoMS
// and "hoa3d" for Hoa3D. Changing the first key therefore changes user-visible text as well as
// lookups.
zsp::StringMap<Pan::Type> const& Pan::getPanTypeMap()
{
    // Registration order is the order of GetListOfAvailablePanType.
    static zsp::StringMap<Type> const map = [] {
        zsp::StringMap<Type> m;
        m.Add(Type::Binaural, {"binaural", "bin"});
        m.Add(Type::StereoXY, {"xy", "stereo xy"});
        m.Add(Type::StereoMS, {"ms", "stereo ms", "m/s"});
        m.Add(Type::StereoAB, {"ab", "stereo ab", "ortf"});
        m.Add(Type::StereoPan, {"stereopan", "panlaw", "deltai"});
        m.Add(Type::Surround, {"surround"});
        m.Add(Type::Panr, {"panr", "legacy vorta pan"});
        m.Add(Type::Angular, {"angular", "angular panning"});
        m.Add(Type::Dbap3D, {"dbap3d"});
        // The bare "dbap" belongs to the 2D type; the 3D one has to be asked for by "dbap3d".
        m.Add(Type::Dbap2D, {"dbap2d", "dbap-2d", "dbap"});
        m.Add(Type::Vbap, {"vbap", "vbap2or3d"});
        m.Add(Type::Vbip, {"vbip", "vbip2or3d"});
        m.Add(Type::Vbap3D, {"vbap3d", "vbap-3d"});
        m.Add(Type::Vbip3D, {"vbip3d", "vbip-3d"});
        m.Add(Type::Vbap2D, {"vbap2d", "vbap-2d"});
        m.Add(Type::Vbip2D, {"vbip2d", "vbip-2d"});
        m.Add(Type::DualBandVbp, {"dualbandvbp", "dual band vector base panning", "vbapvbip"});
        m.Add(Type::BFormat, {"bformat", "b-format", "format-b"});
        m.Add(Type::Hoa2D, {"hoa2d", "hoa-2d", "hoa 2d"});
        // Here the bare "hoa" and "ambisonic" mean 3D, the opposite of the choice made for "dbap";
        // "nfchoa" below follows the same rule.
        m.Add(Type::Hoa3D, {"hoa3d", "hoa-3d", "hoa 3d", "hoa", "ambisonic"});
        m.Add(Type::NfcHoa3D, {"nfchoa3d", "nfchoa-3d", "nfc-hoa-3d", "nfchoa", "nfc-hoa"});
        m.Add(Type::NfcHoa2D, {"nfchoa2d", "nfchoa-2d", "nfc-hoa-2d"});
        m.Add(Type::Spcap, {"spcap"});
        m.Add(Type::Knn, {"knn", "knnap", "nearestneighbors", "nearest-neighbors", "k-nearest-neighbors", "knn-panning"});
        m.Add(Type::Aep2D, {"aep2d", "aep-2d"});
        m.Add(Type::Aep3D, {"aep3d", "aep-3d"});
        m.Add(Type::Subwoofers, {"subwoofers", "lfe"});
        m.Add(Type::Wfs, {"wfs", "wavefield"});
        m.Add(Type::Lbap, {"lbap", "layer", "layer based amplitude panning", "layer-based amplitude panning"});
        m.Add(Type::Laap, {"laap", "linear-array amplitude panning"});
        m.Add(Type::SphericalHeadModel, {"sphericalheadmodel", "spherical head model", "spherical-head-model",
                                         "binaural spherical head model", "binaural spherical head", "spherical head"});
        m.Add(Type::SnowmanModel,
              {"snowmanmodel", "snowman model", "snowman-model", "snowman", "binaural snowman model"});
        m.Add(Type::NearfieldBinaural, {"nearfieldbinaural", "nearfield binaural", "nearfield", "nearfield-binaural",
                                        "binaural nearfield", "binaural nf", "nf binaural"});
        return m;
    }();
    return map;
}

// Built once on first use, like the type map.
zsp::StringMap<Pan::SubType> const& Pan::getPanSubTypeMap()
{
    static zsp::StringMap<SubType> const map = [] {
        zsp::StringMap<SubType> m;
        m.Add(SubType::Direct, {"direct"});
        m.Add(SubType::Early, {"early"});
        m.Add(SubType::Diffuse, {"diffuse"});
        return m;
    }();
    return map;
}

zsp::String Pan::GetTypeName(Type const& type)
{
    // Null has no entry in the map, so it is answered before the lookup. For the same reason
    // "null" is missing from the list of available types.
    if (type == Type::Null)
        return "null";
    return getPanTypeMap().GetPrimaryKey(type);
}

// There is no special case here, because Direct, Early and Diffuse are registered above. A new
// subtype needs its own entry before its name can be reported.
zsp::String Pan::GetSubTypeName(SubType const& subType)
{
    return getPanSubTypeMap().GetPrimaryKey(subType);
}

zsp::String Pan::GetListOfAvailablePanType(zsp::String const& separator)
{
    // The list comes from the map itself, so a type added there shows up without a change here.
    return getPanTypeMap().GetUniqueListOfKeys(separator, true);
}

} // namespace Vorta
