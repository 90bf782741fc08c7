/*
 * Asks the factory for panners by type, role and channel counts and checks which class comes back.
 * A helper reduces each panner to an enum value, so that a whole combination fits on one line of
 * the test. Unsupported channel counts are expected to give a null panner, not a null pointer.
 */
#include "pan/VortaBinauralPanCreators.h"
#include "pan/VortaBinauralPanningDirect.h"
#include "pan/VortaBinauralPanningIACC.h"
#include "pan/VortaBinauralPanningITD.h"
#include "pan/VortaBinauralPanningNearfield.h"
#include "pan/VortaBinauralPanningSnowmanModel.h"
#include "pan/VortaBinauralPanningSphericalHeadModel.h"
#include "pan/VortaNullPanning.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using Vorta::Pan;

enum class BinauralMade
{
    Direct,
    Sphere,
    Snowman,
    Nearfield,
    Itd,
    Iacc,
    Null,
};

// Creates a panner, names its class and destroys it again on return, so callers have nothing to
// free.
BinauralMade binauralMadeBy(unsigned int inputs, unsigned int outputs, Pan::Type type, Pan::SubType role)
{
    std::unique_ptr<Pan> const pan(Pan::Create(inputs, outputs, type, role));
    // A dynamic_cast also succeeds for a base of the object's class, so a derived class has to be
    // tried before the class it derives from.
    if (dynamic_cast<Vorta::BinauralPanningDirect*>(pan.get()) != nullptr)
        return BinauralMade::Direct;
    if (dynamic_cast<Vorta::BinauralPanningSnowmanModel*>(pan.get()) != nullptr)
        return BinauralMade::Snowman;
    if (dynamic_cast<Vorta::BinauralPanningSphericalHeadModel*>(pan.get()) != nullptr)
        return BinauralMade::Sphere;
    if (dynamic_cast<Vorta::BinauralPanningNearfield*>(pan.get()) != nullptr)
        return BinauralMade::Nearfield;
    if (dynamic_cast<Vorta::BinauralPanningITD*>(pan.get()) != nullptr)
        return BinauralMade::Itd;
    if (dynamic_cast<Vorta::BinauralPanningIACC*>(pan.get()) != nullptr)
        return BinauralMade::Iacc;
    // Whatever matched nothing above must be the null panner. A null pointer fails here too,
    // because casting it gives null again. The check does not end the test, so Null is returned
    // either way.
    EXPECT_NE(dynamic_cast<Vorta::NullPanning*>(pan.get()), nullptr);
    return BinauralMade::Null;
}

TEST(BinauralPanCreators, FactoryServesTheThreeRoles)
{
    using T = Pan::Type;
    using R = Pan::SubType;
    // The direct panners are tried with three sources: two outputs give the real class, any other
    // count tried gives the null panner.
    EXPECT_EQ(binauralMadeBy(3, 2, T::Binaural, R::Direct), BinauralMade::Direct);
    EXPECT_EQ(binauralMadeBy(3, 5, T::Binaural, R::Direct), BinauralMade::Null);
    EXPECT_EQ(binauralMadeBy(3, 2, T::SphericalHeadModel, R::Direct), BinauralMade::Sphere);
    EXPECT_EQ(binauralMadeBy(3, 3, T::SphericalHeadModel, R::Direct), BinauralMade::Null);
    EXPECT_EQ(binauralMadeBy(3, 2, T::SnowmanModel, R::Direct), BinauralMade::Snowman);
    EXPECT_EQ(binauralMadeBy(3, 3, T::SnowmanModel, R::Direct), BinauralMade::Null);
    EXPECT_EQ(binauralMadeBy(3, 2, T::NearfieldBinaural, R::Direct), BinauralMade::Nearfield);
    EXPECT_EQ(binauralMadeBy(3, 3, T::NearfieldBinaural, R::Direct), BinauralMade::Null);
    // The class's own creator answers other output counts with the null panner too.
    std::unique_ptr<Pan> const three(Vorta::BinauralPanningSphericalHeadModel::Create(1, 3));
    EXPECT_NE(dynamic_cast<Vorta::NullPanning*>(three.get()), nullptr);
    std::unique_ptr<Pan> const snowThree(Vorta::BinauralPanningSnowmanModel::Create(1, 3));
    EXPECT_NE(dynamic_cast<Vorta::NullPanning*>(snowThree.get()), nullptr);
    // The early and diffuse roles must give the same class whichever type is asked for. The number
    // streamed after each check tells which type failed.
    for (T type : {T::Binaural, T::SphericalHeadModel, T::SnowmanModel, T::NearfieldBinaural})
    {
        EXPECT_EQ(binauralMadeBy(2, 2, type, R::Early), BinauralMade::Itd) << static_cast<int>(type);
        EXPECT_EQ(binauralMadeBy(2, 3, type, R::Early), BinauralMade::Null) << static_cast<int>(type);
        EXPECT_EQ(binauralMadeBy(8, 2, type, R::Diffuse), BinauralMade::Iacc) << static_cast<int>(type);
        // The diffuse role also depends on the inputs: eight are accepted above, a single one
        // gives the null panner.
        EXPECT_EQ(binauralMadeBy(1, 2, type, R::Diffuse), BinauralMade::Null) << static_cast<int>(type);
    }
    // The type and role asked for are stored on what the factory made.
    std::unique_ptr<Pan> const early(Pan::Create(2, 2, T::SnowmanModel, R::Early));
    // The ITD panner serves four types, so its class alone cannot tell which one was requested.
    EXPECT_EQ(early->GetType(), T::SnowmanModel);
    EXPECT_EQ(early->GetSubType(), R::Early);
    // Four types times three roles; a row added to or dropped from the table shows up here.
    EXPECT_EQ(Vorta::GetBinauralPanCreators().Size(), 12u);
}

} // namespace
