/*
 * Checks which panner Pan::Create hands out for a type, subtype and channel count, and what it
 * reports when it cannot make one. The factory tests put probe creators into the process-wide
 * registry, so a result shows whether a creator was reached without depending on the real panner
 * classes. A listener on the factory notifier collects the posted errors, and the fixture undoes
 * both the registrations and the listener after each test. The remaining tests cover the name and
 * alias maps and the silence of the null panner, and need no fixture.
 */
#include "pan/VortaAngularPanning.h"
#include "pan/VortaNullPanning.h"
#include "pan/VortaPan.h"

#include "common/ZspConsoleLogCapture.h"
#include "common/ZspExceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using Vorta::Pan;
using SubType = Pan::SubType;
using Type = Pan::Type;

// A panner a test creator makes; it remembers the request it was made for.
class ProbePan : public Pan
{
public:
    // The base gets Type::Null on purpose: any other type read from a probe later must have been
    // set by Pan::Create.
    ProbePan(unsigned int inputs, unsigned int outputs) : Pan(inputs, outputs, Type::Null) {}
    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const&) override { Mute(outputs); }

protected:
    void updateSourcePosition(unsigned int, zsp::Point3 const&, zsp::Immediateness const&) override {}
};

Pan* createProbe(unsigned int inputs, unsigned int outputs)
{
    return new ProbePan(inputs, outputs);
}

Pan* createThrowing(unsigned int, unsigned int)
{
    // Pan::Create must catch this and place the text in its error message.
    throw zsp::Exception("speaker layout refused", zsp::SourceLineInfo("Test", 1), false);
}

class RecordingListener : public zsp::MaxConsoleNotifier::Listener
{
public:
    void Post(zsp::MaxConsoleNotifier const&, zsp::MaxConsoleNotifier::Notification const& kind,
              zsp::String const& text) override
    {
        // The text is copied into a std::string, so it stays valid after the call.
        posts.emplace_back(kind.kind, text.c_str());
    }
    std::vector<std::pair<std::int32_t, std::string>> posts;
};

// Installs creators for the length of a test and restores what was registered before.
class CreatorScope
{
public:
    ~CreatorScope()
    {
        // Undone last to first, in case a test sets one key twice. If the key held A and was set
        // to B and then C, the saved values are A and B; going backwards puts back B and then A,
        // while going forwards would leave B.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            Pan::RegisterCreator(it->type, it->role, it->creator);
    }
    void Set(Type type, SubType role, Pan::Creator creator)
    {
        // The saved value is null when the key had no creator, and registering null later removes
        // the test's entry again.
        saved.push_back({type, role, Pan::RegisterCreator(type, role, creator)});
    }

private:
    struct Saved
    {
        Type type;
        SubType role;
        Pan::Creator creator;
    };
    std::vector<Saved> saved;
};

class VortaPanFactory : public ::testing::Test
{
protected:
    void SetUp() override { Pan::GetFactoryNotifier().AddMaxConsoleListener(&listener); }
    // The notifier outlives each fixture, so the listener must be taken off before this object is
    // destroyed; a later post would otherwise reach a dead listener.
    void TearDown() override { Pan::GetFactoryNotifier().RemoveMaxConsoleListener(&listener); }

    // Takes ownership of the raw pointer that Pan::Create returns.
    static std::unique_ptr<Pan> make(unsigned int inputs, unsigned int outputs, Type type, SubType subType)
    {
        return std::unique_ptr<Pan>(Pan::Create(inputs, outputs, type, subType));
    }
    // Asks for the class, because GetType gives the requested type and not the kind of object
    // behind it.
    static bool isProbe(Pan const& pan) { return dynamic_cast<ProbePan const*>(&pan) != nullptr; }
    static bool isNull(Pan const& pan) { return dynamic_cast<Vorta::NullPanning const*>(&pan) != nullptr; }

    zsp::testing::ConsoleLogCapture log;
    RecordingListener listener;
    CreatorScope creators;
};

TEST_F(VortaPanFactory, TypeTimesOutputCountTable)
{
    // Every named type gets a probe creator, so the table's conditions decide alone.
    std::vector<Type> types;
    // 33 values, 0 to 32. Null is not among them and is handled at the end of the test.
    for (int v = 0; v <= 32; ++v)
        types.push_back(static_cast<Type>(v));
    for (Type const type : types)
        creators.Set(type, SubType::Direct, &createProbe);

    // Output counts 0..16 served per type ('x' = made, '.' = null panner).
    struct Row
    {
        Type type;
        // 17 characters, one for each count from 0 to 16.
        char const* served; // index = number of outputs
    };
    // Panr reads "....xxxxx...x....": served at 4 to 8 and at 12. Hoa3D is served at 1, 4, 9 and
    // 16, the squares that orders 0 to 3 need.
    std::vector<Row> const rows = {
        {Type::Binaural, "..x.............."},
        {Type::SphericalHeadModel, "..x.............."},
        {Type::SnowmanModel, "..x.............."},
        {Type::NearfieldBinaural, "..x.............."},
        {Type::StereoXY, "..x.............."},
        {Type::StereoMS, "..x.............."},
        {Type::StereoAB, "..x.............."},
        {Type::StereoPan, "..x.............."},
        {Type::Surround, "...xx............"},
        {Type::Panr, "....xxxxx...x...."},
        {Type::Angular, "xxxxxxxxxxxxxxxxx"},
        {Type::Vbap2D, "xxxxxxxxxxxxxxxxx"},
        {Type::Vbip2D, "xxxxxxxxxxxxxxxxx"},
        {Type::Vbap3D, "...xxxxxxxxxxxxxx"},
        {Type::Vbip3D, "...xxxxxxxxxxxxxx"},
        {Type::Vbap, "xxxxxxxxxxxxxxxxx"},
        {Type::Vbip, "xxxxxxxxxxxxxxxxx"},
        {Type::Dbap2D, ".xxxxxxxxxxxxxxxx"},
        {Type::Dbap3D, ".xxxxxxxxxxxxxxxx"},
        {Type::BFormat, "...xx............"},
        {Type::Hoa2D, ".x.x.x.x.x.x.x.x."},
        {Type::Hoa3D, ".x..x....x......x"},
        {Type::NfcHoa2D, ".x.x.x.x.x.x.x.x."},
        {Type::NfcHoa3D, ".x..x....x......x"},
        {Type::Spcap, "xxxxxxxxxxxxxxxxx"},
        {Type::Knn, "xxxxxxxxxxxxxxxxx"},
        {Type::Subwoofers, ".xxxxxxxxxxxxxxxx"},
        {Type::Aep2D, ".....xxxxxxxxxxxx"},
        {Type::Aep3D, ".....xxxxxxxxxxxx"},
        {Type::Wfs, "........xxxxxxxxx"},
        {Type::DualBandVbp, "xxxxxxxxxxxxxxxxx"},
        {Type::Lbap, "xxxxxxxxxxxxxxxxx"},
        {Type::Laap, "xxxxxxxxxxxxxxxxx"},
    };
    // A type value added to the loop above without a row here stops the test.
    ASSERT_EQ(rows.size(), types.size());
    for (Row const& row : rows)
        for (unsigned int outputs = 0; outputs <= 16; ++outputs)
        {
            // Three inputs satisfy the condition of Spcap, so in this loop the output count alone
            // decides.
            auto const pan = make(3, outputs, row.type, SubType::Direct);
            bool const served = row.served[outputs] == 'x';
            std::string const what = Pan::GetTypeName(row.type).c_str() + std::string(" ") + std::to_string(outputs);
            EXPECT_EQ(isProbe(*pan), served) << what;
            EXPECT_EQ(isNull(*pan), !served) << what;
            EXPECT_EQ(pan->GetNumInputs(), 3u) << what;
            EXPECT_EQ(pan->GetNumOutputs(), outputs) << what;
            // A served probe carries the requested type although it was constructed with Null.
            EXPECT_EQ(pan->GetType(), served ? row.type : Type::Null) << what;
        }

    // "spcap" needs a source; without one the null panner keeps 0 inputs.
    auto const spcap = make(0, 4, Type::Spcap, SubType::Direct);
    EXPECT_TRUE(isNull(*spcap));
    EXPECT_EQ(spcap->GetNumInputs(), 0u);

    // Null and values without a name are never served by a creator.
    creators.Set(Type::Null, SubType::Direct, &createProbe);
    // Stays a null panner in spite of the creator just registered, because the type is refused
    // before the registry is asked.
    EXPECT_TRUE(isNull(*make(1, 2, Type::Null, SubType::Direct)));
    // 40 lies outside the named range, and the resulting panner reports "null" instead of an empty
    // name.
    auto const unnamed = make(1, 2, static_cast<Type>(40), SubType::Direct);
    EXPECT_TRUE(isNull(*unnamed));
    EXPECT_EQ(unnamed->GetTypeAsString(), zsp::String("null"));
    // Unsuitable counts are the factory's normal refusal: nothing posted.
    EXPECT_TRUE(listener.posts.empty());
}

TEST_F(VortaPanFactory, SubtypesChooseTheRole)
{
    // Vbap gets a Direct creator and no Early one, so the early vbap request below can only be
    // served through the Direct entry.
    creators.Set(Type::Vbap, SubType::Direct, &createProbe);
    creators.Set(Type::Binaural, SubType::Direct, &createProbe);
    creators.Set(Type::Binaural, SubType::Early, &createProbe);
    creators.Set(Type::Hoa3D, SubType::Diffuse, &createProbe);
    creators.Set(Type::Null, SubType::Diffuse, &createProbe);

    // Binaural direct onto 5 outputs: a null panner that reports "null" and "direct".
    auto const binaural5 = make(2, 5, Type::Binaural, SubType::Direct);
    EXPECT_TRUE(isNull(*binaural5));
    EXPECT_EQ(binaural5->GetTypeAsString(), zsp::String("null"));
    EXPECT_EQ(binaural5->GetSubTypeAsString(), zsp::String("direct"));

    // Early: the binaural early panner for 2 outputs only; other types serve it as direct.
    auto const early = make(2, 2, Type::Binaural, SubType::Early);
    EXPECT_TRUE(isProbe(*early));
    EXPECT_EQ(early->GetSubType(), SubType::Early);
    // Three outputs are refused even though an Early creator is registered.
    EXPECT_TRUE(isNull(*make(2, 3, Type::Binaural, SubType::Early)));
    auto const vbapEarly = make(2, 6, Type::Vbap, SubType::Early);
    EXPECT_TRUE(isProbe(*vbapEarly));
    EXPECT_EQ(vbapEarly->GetSubTypeAsString(), zsp::String("early"));

    // Diffuse: the generic diffuse panner carries the requested type and subtype.
    auto const diffuse = make(8, 6, Type::Vbap, SubType::Diffuse);
    ASSERT_TRUE(isProbe(*diffuse));
    EXPECT_EQ(diffuse->GetType(), Type::Vbap);
    EXPECT_EQ(diffuse->GetSubType(), SubType::Diffuse);
    zsp::StringArray lines;
    diffuse->PrintInfos(lines);
    // A fixed count before the indexing below: one line for the type and one for the subtype.
    ASSERT_EQ(lines.Size(), 2u);
    EXPECT_EQ(lines[0], zsp::String("panning type : vbap"));
    EXPECT_EQ(lines[1], zsp::String("panning subtype : diffuse"));
    auto const hoaDiffuse = make(8, 9, Type::Hoa3D, SubType::Diffuse);
    EXPECT_TRUE(isProbe(*hoaDiffuse));
    EXPECT_EQ(hoaDiffuse->GetType(), Type::Hoa3D);
    // Even null and unnamed types get the generic diffuse panner.
    EXPECT_TRUE(isProbe(*make(2, 2, static_cast<Type>(40), SubType::Diffuse)));

    // A subtype without a name is served like "direct" and kept; a null panner reports "direct".
    auto const seven = make(1, 4, Type::Vbap, static_cast<SubType>(7));
    EXPECT_TRUE(isProbe(*seven));
    EXPECT_EQ(seven->GetSubType(), static_cast<SubType>(7));
    EXPECT_EQ(seven->GetSubTypeAsString(), zsp::String(""));
    // Four outputs do not suit a binaural type, so this becomes a null panner and the 7 is
    // dropped.
    auto const sevenNull = make(1, 4, Type::Binaural, static_cast<SubType>(7));
    EXPECT_TRUE(isNull(*sevenNull));
    EXPECT_EQ(sevenNull->GetSubTypeAsString(), zsp::String("direct"));
    EXPECT_TRUE(listener.posts.empty());
}

TEST_F(VortaPanFactory, MissingCreatorsAndFailedConstructionsAreReported)
{
    // Registering null removes the entry for the length of this test; the scope puts it back
    // afterwards.
    creators.Set(Type::Hoa3D, SubType::Direct, nullptr);
    // 9 outputs fit order 2, since 3 x 3 = 9, so the request passes the count check and fails only
    // at the lookup. With 8 outputs it would be refused without a message.
    auto const missing = make(2, 9, Type::Hoa3D, SubType::Direct);
    EXPECT_TRUE(isNull(*missing));
    EXPECT_EQ(missing->GetNumOutputs(), 9u);
    // Must hold before posts[0] is read, and also shows that one failure posts one message.
    ASSERT_EQ(listener.posts.size(), 1u);
    EXPECT_EQ(listener.posts[0].first, zsp::MaxConsoleNotifier::Notification::kError);
    EXPECT_EQ(listener.posts[0].second, "Pan::Create: no panner is available for the panning type \"hoa3d\" (direct); "
                                        "the panner outputs silence");
    ASSERT_FALSE(log.GetTexts().empty());
    // The console log ends the text with a line break; the listener gets it without one.
    EXPECT_EQ(log.GetTexts().back(), listener.posts[0].second + "\n");

    // Cleared so that the count below covers the second failure alone.
    listener.posts.clear();
    creators.Set(Type::Vbap3D, SubType::Direct, &createThrowing);
    // Vbap3D needs at least 3 outputs; 5 passes, so the creator is really called and throws.
    auto const failed = make(3, 5, Type::Vbap3D, SubType::Direct);
    EXPECT_TRUE(isNull(*failed));
    EXPECT_EQ(failed->GetNumInputs(), 3u);
    EXPECT_EQ(failed->GetNumOutputs(), 5u);
    EXPECT_EQ(failed->GetType(), Type::Null);
    ASSERT_EQ(listener.posts.size(), 1u);
    // The last brackets hold the what() text of the exception.
    EXPECT_EQ(listener.posts[0].second, "Pan::Create: the panner \"vbap3d\" (direct) could not be created (speaker "
                                        "layout refused); the panner outputs silence");
}

TEST_F(VortaPanFactory, BuiltInAngularPanner)
{
    // No probe is installed here, so the panner comes from the entry the registry made for itself.
    auto const pan = make(2, 4, Type::Angular, SubType::Direct);
    ASSERT_NE(dynamic_cast<Vorta::AngularPanning*>(pan.get()), nullptr);
    EXPECT_EQ(pan->GetTypeAsString(), zsp::String("angular"));
    EXPECT_TRUE(Pan::HasCreator(Type::Angular, SubType::Direct));
}

TEST(VortaPanTypes, NamesAliasesAndList)
{
    EXPECT_EQ(Pan::GetTypeName(Type::Null), zsp::String("null"));
    EXPECT_EQ(Pan::GetTypeName(static_cast<Type>(40)), zsp::String(""));
    EXPECT_EQ(Pan::GetTypeName(Type::NearfieldBinaural), zsp::String("nearfieldbinaural"));
    // The order is part of the expectation, and "null" is not offered.
    EXPECT_EQ(Pan::GetListOfAvailablePanType(", "),
              zsp::String("binaural, xy, ms, ab, stereopan, surround, panr, angular, dbap3d, dbap2d, vbap, vbip, "
                          "vbap3d, vbip3d, vbap2d, vbip2d, dualbandvbp, bformat, hoa2d, hoa3d, nfchoa3d, nfchoa2d, "
                          "spcap, knn, aep2d, aep3d, subwoofers, wfs, lbap, laap, sphericalheadmodel, snowmanmodel, "
                          "nearfieldbinaural"));

    struct Alias
    {
        char const* name;
        Type type;
    };
    auto const& map = Pan::getPanTypeMap();
    // Samples of upper case, quotes, spaces, a slash and hyphens; each must lead to its type.
    for (Alias const a : {Alias{"VBAP2OR3D", Type::Vbap}, Alias{"\"ortf\"", Type::StereoAB},
                          Alias{"legacy vorta pan", Type::Panr}, Alias{"dbap", Type::Dbap2D},
                          Alias{"Ambisonic", Type::Hoa3D}, Alias{"nfc-hoa", Type::NfcHoa3D},
                          Alias{"k-nearest-neighbors", Type::Knn}, Alias{"lfe", Type::Subwoofers},
                          Alias{"wavefield", Type::Wfs}, Alias{"layer-based amplitude panning", Type::Lbap},
                          Alias{"linear-array amplitude panning", Type::Laap}, Alias{"spherical head", Type::SphericalHeadModel},
                          Alias{"binaural snowman model", Type::SnowmanModel}, Alias{"nf binaural", Type::NearfieldBinaural},
                          Alias{"vbapvbip", Type::DualBandVbp}, Alias{"deltai", Type::StereoPan}, Alias{"m/s", Type::StereoMS}})
    {
        long const index = map.indexOf(a.name);
        // A negative index means that the name was not found, so stop before it is used to read a
        // value.
        ASSERT_GE(index, 0) << a.name;
        EXPECT_EQ(map.GetValueAtIndex(index), a.type) << a.name;
    }
    // Null has a printable name but cannot be chosen by it.
    EXPECT_LT(map.indexOf("null"), 0);
    // One key for each of the 33 types, however many aliases lead to them.
    EXPECT_EQ(map.GetUniqueListOfKeysAsStringArray(false).Size(), 33u);

    auto const& subtypes = Pan::getPanSubTypeMap();
    EXPECT_EQ(subtypes.GetValueAtIndex(subtypes.indexOf("\"Diffuse\"")), SubType::Diffuse);
    EXPECT_EQ(Pan::GetSubTypeName(SubType::Early), zsp::String("early"));
    EXPECT_EQ(Pan::GetSubTypeName(static_cast<SubType>(3)), zsp::String(""));
}

TEST(VortaNullPanning, RendersSilenceAndIgnoresParameters)
{
    // Made directly and not through Pan::Create, so the type "null" comes from the class itself.
    std::unique_ptr<Pan> pan(Vorta::NullPanning::Create(3, 4));
    EXPECT_EQ(pan->GetTypeAsString(), zsp::String("null"));
    pan->SetSourcePosition(0, zsp::Point3(1, 0, 0), zsp::Immediateness::Immediate);
    pan->SetOmniSpreadFactor(0, 50.0, zsp::Immediateness::Immediate);
    pan->SetInterpolationTime(Pan::Milliseconds(100.0));
    // Still 0 after 50.0 was set: the call is accepted but has no effect, as with the
    // interpolation time below.
    EXPECT_EQ(pan->GetOmniSpreadFactor(0), 0.0);
    EXPECT_EQ(pan->GetInterpolationTime().count(), 0.0);

    zsp::AudioBuffer<float> inputs(3, 16), outputs(4, 16);
    // Constant non-zero input, so that any signal passed through would show up in the outputs.
    for (unsigned int c = 0; c < 3; ++c)
        for (unsigned long k = 0; k < 16; ++k)
            inputs.GetChannel(c)[k] = 1.0f;
    for (bool const adding : {false, true})
    {
        // Refilled in both passes, because the first one leaves zeros and the second could then
        // pass without writing anything.
        for (unsigned int c = 0; c < 4; ++c)
            for (unsigned long k = 0; k < 16; ++k)
                outputs.GetChannel(c)[k] = 0.5f;
        if (adding)
            pan->ProcessAdding(outputs, inputs);
        else
            pan->Process(outputs, inputs);
        // Zero is expected from ProcessAdding as well: the null panner clears the 0.5 already in
        // the buffer instead of leaving it there.
        for (unsigned int c = 0; c < 4; ++c)
            for (unsigned long k = 0; k < 16; ++k)
                ASSERT_EQ(outputs.GetChannel(c)[k], 0.0f) << adding;
    }
}

} // namespace
