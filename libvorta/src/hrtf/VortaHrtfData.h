// An HRTF set: measurement points (position, ITD, one filter row per ear), its description and a
// k-d tree for the nearest-point query every source move makes. Loaded on the thread that
// handles the load request, then only read by the one renderer that holds it.
#pragma once

#include "hrtf/VortaHrtfMetadata.h"

#include "containers/ZspVector.h"
#include "geometry/ZspKdTree.h"
#include "geometry/ZspPoint3.h"
#include "geometry/ZspPoint3Array.h"
#include "math/ZspMatrix.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorta
{

class HrtfPoint
{
public:
    zsp::Point3 position{0.0, 1.0, 0.0}; // metres, listener frame (x right, y front, z up)
    double itd = 0.0;                    // ms, left-ear delay minus right-ear delay
    zsp::Matrix<double> filters;         // one row per channel (0 left, 1 right)
    std::uint32_t index = 0;             // place in its set
};

class HrtfData
{
public:
    // No points, empty metadata, empty tree.
    HrtfData();
    // Deep copy of points, metadata and tree.
    HrtfData(HrtfData const& other);
    HrtfData& operator=(HrtfData const&) = delete;
    virtual ~HrtfData();

    virtual void LoadFromFile(zsp::String const& path) = 0;
    // A Binaural, BiquadCells set from second-order-section rows (six values per section, one row
    // per point). True, or a zsp::Exception naming the first failed check.
    virtual bool CreateFromSOS(zsp::Matrix<double> const& left, zsp::Matrix<double> const& right,
                               zsp::Vector<double> const& itds, zsp::Point3Array const& positions,
                               double samplerate, zsp::StringPairArray const& attributes);

    unsigned int GetNumChannels() const noexcept { return metadata.numReceivers; }
    unsigned int GetNumCoefficients() const noexcept { return metadata.numDataSamples; }
    unsigned long GetNumPoints() const noexcept { return points.size(); }
    Hrtfs::FilterType const& GetFilterType() const noexcept { return metadata.filterType; }
    Hrtfs::Architecture const& GetDataType() const noexcept { return metadata.architecture; }

    // The point nearest to `position` (squared Euclidean distance, the lower index on ties in a
    // direct search). Allocation-free with three points or more. A set without points answers a
    // shared default point (position (0, 1, 0), ITD 0, no filters). The reference stays valid
    // until the set is loaded again, cleared or destroyed.
    HrtfPoint const& GetNearestHrtfPoint(zsp::Point3 const& position) const;
    HrtfPoint const& GetPoint(unsigned long i) const { return *points[i]; }
    // Whether `other` gives every point the filters, ITD and position this set gives it (the same
    // set loaded again, or a copy of it): filter type, rate and counts too.
    bool HasTheFiltersOf(HrtfData const& other) const noexcept;

    // Whether some point carries an ITD larger than the double epsilon in magnitude.
    bool ContainsItdInformations() const noexcept;

    // The first value a renderer cannot take, described ("filter coefficient 7 of point 3
    // (channel 1) is not finite (nan)", points and coefficients counted from 0): a sampling rate,
    // position or ITD that is not finite, or a filter coefficient that is not finite as a float
    // (the filters run in single precision); then what the limits of zsp::FilterSetLimits
    // refuse: a sampling rate or ITD out of range, a FIR tap beyond the level limit, a biquad
    // cascade with a0 = 0, a pole too near or beyond the unit circle, or a level too high.
    // Empty when every value is accepted. Readers refuse a set that has one, so that no
    // installed set turns the output into NaN or far above full scale.
    zsp::String DescribeRefusedValue() const;

    void Clear();

    HrtfMetadata metadata;

protected:
    // Shrinking deletes the last points, growing appends default points.
    void resizePoints(std::size_t count);
    // Every point's filter matrix becomes numReceivers × numDataSamples (zeros when reshaped).
    void shapeFilters();
    void buildKdTree();
    bool createFromSOS(zsp::Matrix<double> const& left, zsp::Matrix<double> const& right,
                       zsp::Vector<double> const& itds, zsp::Point3Array const& positions, double samplerate,
                       zsp::StringPairArray const& attributes, Hrtfs::Architecture architecture);
    // Reads an SDIF HRTF file (VortaHrtfSdif.cpp). Every size in the header is checked against
    // the file's size before anything is allocated from it, and every value read is checked
    // within limits (DescribeRefusedValue). Throws zsp::Exception naming the quoted path; a failure
    // after the header leaves the set partly written.
    void loadFromSdif(zsp::String const& path);
    // Reads a SOFA file or web address (VortaHrtfSofa.cpp) of the convention SimpleFreeFieldHRIR
    // or SimpleFreeFieldSOS, chosen by testing the file, without opening it in this process: a
    // local file must carry the netCDF-4 (HDF5) signature, then the reader program reads it in a
    // child process under time and memory limits (VortaSofaReaderProcess.h) and sends the set
    // back. A name that resolves to no file throws "Couldn't find file " unwrapped; a refused
    // signature, a crash, time-out or limit of the child throws a one-line message naming the
    // file; the reader's own refusals keep their messages (ending in " occurred when loading "
    // and the quoted file). Data, delays, positions and the sampling rate must be finite (the
    // data finite as floats). A refused file leaves the set untouched; the search tree is not
    // rebuilt here.
    void loadFromSOFA(zsp::String const& pathOrUrl);
    // The reading itself, in this process (netCDF and HDF5 run here), with its two conventions:
    // what the reader program runs, never the host. The sizes the file declares are checked
    // before anything is allocated from them. Every failure after the name is resolved throws a
    // zsp::Exception ending in " occurred when loading " and the quoted file. The set is left
    // partly written on failure.
    void readSOFAHere(zsp::String const& pathOrUrl);
    void loadFromSOFASimpleFreeFieldHRIR(zsp::String const& name);
    void loadFromSOFASimpleFreeFieldSOS(zsp::String const& name);

    std::vector<std::unique_ptr<HrtfPoint>> points;
    zsp::KdTree<3u> kdTree;

    // Fills the set from a set reply of the reader program (VortaSofaTransfer.cpp), every count
    // checked against the bytes received first; otherwise throws the quoted file followed by
    // " could not be read: the SOFA reader's reply is malformed" and leaves the set untouched.
    void installTransferredSet(std::string const& reply, zsp::String const& file);

private:
    // The reading of a file already opened and validated as the convention.
    template <typename Convention>
    void loadFromSOFAConvention(typename Convention::File const& file, zsp::String const& name,
                                zsp::String const& resolved);
    // Opens and validates `name` as the convention (throwing as readSOFAHere), then reads it.
    template <typename Convention>
    void openAndLoadFromSOFA(zsp::String const& name);
};

} // namespace Vorta
