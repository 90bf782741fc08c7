// The factory's answers for the ambisonic types: type × output count × role.
#include "hoa/VortaAmbisonicEquivalentPanning.h"
#include "hoa/VortaHoaDiffusePanning.h"
#include "hoa/VortaHoaPanning.h"
#include "hoa/VortaNFCHoaPanning.h"
#include "pan/VortaDiffusePanning.h"
#include "pan/VortaNullPanning.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{

using Vorta::Pan;

// The concrete class behind a Pan, as a plain value that the table below can list and compare.
enum class Made
{
    Null,
    BFormat,
    Hoa2D,
    Hoa3D,
    Aep2D,
    Aep3D,
    NfcHoa2D,
    NfcHoa3D,
    HoaDiffuse2D,
    HoaDiffuse3D,
    PlainDiffuse,
};

// Tries the casts from top to bottom and returns at the first match. If one listed class derived
// from another, it would have to be tried before its base, or the base would answer for it.
Made classOf(Pan const& p)
{
    if (dynamic_cast<Vorta::NullPanning const*>(&p))
        return Made::Null;
    if (dynamic_cast<Vorta::AmbisonicPanning const*>(&p))
        return Made::BFormat;
    if (dynamic_cast<Vorta::HOA2DPanning const*>(&p))
        return Made::Hoa2D;
    if (dynamic_cast<Vorta::HOA3DPanning const*>(&p))
        return Made::Hoa3D;
    if (dynamic_cast<Vorta::AmbisonicEquivalentPanningAnalytic2D const*>(&p))
        return Made::Aep2D;
    if (dynamic_cast<Vorta::AmbisonicEquivalentPanningAnalytic3D const*>(&p))
        return Made::Aep3D;
    if (dynamic_cast<Vorta::NFCHoaPanning2D const*>(&p))
        return Made::NfcHoa2D;
    if (dynamic_cast<Vorta::NFCHoaPanning3D const*>(&p))
        return Made::NfcHoa3D;
    if (dynamic_cast<Vorta::HoaDiffusePanning2D const*>(&p))
        return Made::HoaDiffuse2D;
    if (dynamic_cast<Vorta::HoaDiffusePanning3D const*>(&p))
        return Made::HoaDiffuse3D;
    if (dynamic_cast<Vorta::DiffusePanning const*>(&p))
        return Made::PlainDiffuse;
    // ADD_FAILURE records the failure with the runtime type name but does not stop the test. The
    // Null returned next could match an expected Null, so the failure recorded here is what
    // exposes a class unknown to this list.
    ADD_FAILURE() << typeid(p).name();
    return Made::Null;
}

TEST(VortaAmbisonicPanCreators, TypeCountRoleTable)
{
    struct Row
    {
        Pan::Type type;
        Made direct;         // also the early role
        Made diffuse;        // when the count fits
        char const* fits;    // outputs 0..17: 'x' where the class is made
    };
    // The patterns follow the component counts: B-format takes 3 or 4 outputs, the 2-D HOA types
    // the odd counts 2N+1, the 3-D ones the squares 1, 4, 9 and 16, and the AEP types 5 or more.
    std::vector<Row> const rows = {
        {Pan::Type::BFormat, Made::BFormat, Made::PlainDiffuse, "...xx............."},
        {Pan::Type::Hoa2D, Made::Hoa2D, Made::HoaDiffuse2D, ".x.x.x.x.x.x.x.x.x"},
        {Pan::Type::Hoa3D, Made::Hoa3D, Made::HoaDiffuse3D, ".x..x....x......x."},
        {Pan::Type::NfcHoa2D, Made::NfcHoa2D, Made::HoaDiffuse2D, ".x.x.x.x.x.x.x.x.x"},
        {Pan::Type::NfcHoa3D, Made::NfcHoa3D, Made::HoaDiffuse3D, ".x..x....x......x."},
        {Pan::Type::Aep2D, Made::Aep2D, Made::PlainDiffuse, ".....xxxxxxxxxxxxx"},
        {Pan::Type::Aep3D, Made::Aep3D, Made::PlainDiffuse, ".....xxxxxxxxxxxxx"},
    };
    for (Row const& row : rows)
        for (unsigned int outputs = 0; outputs <= 17; ++outputs)
        {
            // Indexed directly by the count, so each pattern needs 18 characters, one for each
            // count from 0 to 17.
            bool const fits = row.fits[outputs] == 'x';
            std::string const what = Pan::GetTypeName(row.type).GetStdString() + " " + std::to_string(outputs);
            for (Pan::SubType const role : {Pan::SubType::Direct, Pan::SubType::Early})
            {
                // The test owns the returned panner. A count that does not fit must still give an
                // object and not a null pointer, because it is dereferenced right away.
                std::unique_ptr<Pan> const pan(Pan::Create(3, outputs, row.type, role));
                EXPECT_EQ(classOf(*pan), fits ? row.direct : Made::Null) << what;
                EXPECT_EQ(pan->GetType(), fits ? row.type : Pan::Type::Null) << what;
                // The null panner reports the direct role even when the early one was asked for.
                // Hoa3D with 5 outputs and the early role must give type Null, role Direct and
                // still 5 outputs.
                EXPECT_EQ(pan->GetSubType(), fits ? role : Pan::SubType::Direct) << what;
                EXPECT_EQ(pan->GetNumOutputs(), outputs) << what;
            }
            // The diffuse role: the HOA diffuse panner where the count fits an order (for the
            // HOA and NFC-HOA types), the plain diffuse panner otherwise; always of that type.
            std::unique_ptr<Pan> const diffuse(Pan::Create(8, outputs, row.type, Pan::SubType::Diffuse));
            bool const hoaDiffuse = row.diffuse == Made::HoaDiffuse2D || row.diffuse == Made::HoaDiffuse3D;
            // Hoa3D with 8 outputs expects the plain diffuse class, as 8 is no square, while 9
            // outputs expect HoaDiffuse3D. For B-format and AEP the row already names the plain
            // class, so the fit plays no part. Unlike the direct role, a misfit here keeps the
            // requested type.
            EXPECT_EQ(classOf(*diffuse), hoaDiffuse && !fits ? Made::PlainDiffuse : row.diffuse) << what;
            EXPECT_EQ(diffuse->GetType(), row.type) << what;
            EXPECT_EQ(diffuse->GetSubType(), Pan::SubType::Diffuse) << what;
            EXPECT_EQ(diffuse->GetNumInputs(), 8u) << what;
        }
}

} // namespace
