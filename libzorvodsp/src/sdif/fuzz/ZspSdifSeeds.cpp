// Writes the SDIF fuzz target's seeds into a folder: files of the test writer covering the
// header, the three ASCII chunks in each form, HRTF and WFS shaped frames, and skipped frames.
#include "sdif/libsdif/sdif.h"
#include "sdif/testing/ZspSdifTestWriter.h"

#include <string>

using zsp::testing::SdifTestWriter;
using Matrix = SdifTestWriter::Matrix;

// The exit status is 2 for a wrong argument count, otherwise the number of seeds that could not be
// written, from 0 to 4.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    std::string const folder = argv[1];
    // Gives 1 on failure, so that adding up the results counts the failed files.
    auto write = [&](char const* name, SdifTestWriter const& w) { return w.WriteTo(folder + "/" + name) ? 0 : 1; };
    int failures = 0;

    SdifTestWriter hrtf;
    hrtf.Header()
        .NameValueTable({{"TableName", "HrtfInfos"}, {"SamplingRate", "44100"}, {"FiltersLength", "4"}})
        .Types(SdifTestWriter::SpatialTypes())
        .StreamIDs("1 hrtf:left/right;");
    // Each XFIR matrix is 2 rows of 4 values, in step with the FiltersLength of 4 in the table.
    // XCAR has three columns here, which sends the fuzz target to its Point3Array reader.
    for (int i = 0; i < 3; ++i)
        hrtf.Frame("HRTF", 0, i,
                   {Matrix{"XCAR", sdif::eFloat4, 1, 3, {double(i), 1, 0}, {}},
                    Matrix{"XAED", sdif::eFloat8, 1, 3, {30.0 * i, 10, 1.5}, {}},
                    Matrix{"XITD", sdif::eFloat8, 1, 1, {0.0001 * i}, {}},
                    Matrix{"XFIR", sdif::eFloat4, 2, 4, {1, 0.5, 0.25, 0, 1, -0.5, 0.25, 0}, {}}});
    failures += write("hrtf.sdif", hrtf);

    SdifTestWriter wfs;
    // With two columns, XCAR takes the fuzz target's Point2 reader instead. The closing 1GAI frame
    // is neither HRTF nor XWFS, so the target skips it, here with an unknown frame size.
    wfs.Header()
        .NameValueTable({{"TableName", "WfsInfos"}, {"NumSpeakers", "2"}})
        .Types(SdifTestWriter::SpatialTypes())
        .Frame("XWFS", 0, 0,
               {Matrix{"XCAR", sdif::eFloat4, 2, 2, {-1, 0, 1, 0}, {}}, Matrix{"XDEL", sdif::eFloat4, 1, 2, {0, 3}, {}},
                Matrix{"XGAI", sdif::eFloat8, 1, 2, {1, 0.5}, {}},
                Matrix{"XFIR", sdif::eFloat4, 1, 3, {1, 0, 0}, {}}})
        .Frame("1GAI", 0, 1, {Matrix{"1GAI", sdif::eFloat4, 1, 1, {0.5}, {}}}, sdif::eUnknownFrameSize);
    failures += write("wfs.sdif", wfs);

    // These three texts travel as frames without matrices. The frame size counts the 16 header
    // bytes after the size field (time, ID, matrix count) plus the text: this one has 15
    // characters, so its frame declares 31.
    std::string const nvt = "{\nname\tvalue\n}\n";
    std::string const typ = "{ 1MTD XONE {a, b} 1FTD XFRM {XONE One; 1GAI Gain;} }";
    std::string const ids = "{ 1 src:a/b; }";
    SdifTestWriter intermediate;
    intermediate.Header(3, 16)
        .FrameHeader("1NVT", std::uint32_t(16 + nvt.size()), 0, 0, 0)
        .Raw(nvt)
        .FrameHeader("1TYP", std::uint32_t(16 + typ.size()), 0, 0, 0)
        .Raw(typ)
        .FrameHeader("1IDS", std::uint32_t(16 + ids.size()), 0, 0, 0)
        .Raw(ids)
        .Frame("XFRM", 0, 0, {Matrix{"XONE", sdif::eInt2, 2, 2, {1, -2, 3, -4}, {}}})
        .Frame("1FQ0", 0, 0, {Matrix{"1FQ0", sdif::eUInt4, 1, 4, {440, 1, 1, 1}, {}}});
    failures += write("intermediate.sdif", intermediate);

    SdifTestWriter text;
    // The text matrix has one row per character, 5 for "hello". A second matrix of the same
    // signature follows it with another data type.
    text.Header().TextChunk("1TYP", "1MTD XTXT {c}\n1FTD XTXT {XTXT Text;}\n").Frame(
        "XTXT", 0, 0, {Matrix{"XTXT", sdif::eText, 5, 1, {}, std::string("hello")}, Matrix{"XTXT", sdif::eInt8, 1, 1, {1}, {}}});
    failures += write("text.sdif", text);
    return failures;
}
