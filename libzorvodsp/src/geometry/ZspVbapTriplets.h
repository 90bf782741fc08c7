// Loudspeaker triplets of three-dimensional vector-base amplitude panning: the loudspeaker
// directions (with optional phantom loudspeakers at the zenith and the nadir), the division of
// the sphere into loudspeaker triplets by one of two triangulations, each triplet's inverse
// matrix, and the search for the triplet and the three gains of a direction. A panner owns one,
// sets the loudspeakers after every change and asks FindTriplet for every source position.
#pragma once

#include "containers/ZspStringMap.h"
#include "containers/ZspVector.h"
#include "files/ZspFile.h"
#include "geometry/ZspMatrix3x3.h"
#include "geometry/ZspPoint3Array.h"
#include "math/ZspMatrix.h"

#include <cstdint>

namespace zsp
{

class VbapTriplets
{
public:
    enum class TriangulationMode : std::int32_t
    {
        Legacy = 0,   // the classic selection of non-crossing triplets ("legacy")
        Delaunay = 1, // the facets of the convex hull of the directions ("delaunay")
    };
    static constexpr TriangulationMode DefaultTriangulationMode = TriangulationMode::Delaunay;

    struct LoudSpeaker
    {
        // The position over its length, or the position itself when that length is not above 1e-6.
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        double distance = 0.0; // the position's length; 1 for a phantom
        bool phantom = false;

        Point3 Direction() const { return {x, y, z}; }
    };

    struct Triplet
    {
        // The inverse of the matrix whose columns are the three directions; zero until computed
        // and for a triplet that cannot be inverted.
        Matrix3x3 matrix;
        std::uint16_t speakers[3] = {0, 0, 0}; // in the order the triangulation gave them
        // False when the directions' matrix is singular (three directions in a plane through
        // the centre): such a triplet has no meaningful gains and is never chosen.
        bool usable = false;
    };

    // That many real loudspeakers, all at the origin, no phantom; dirty, mode "delaunay".
    explicit VbapTriplets(unsigned int numberOfLoudspeakers);

    // ---- triangulation mode ----
    // "delaunay" and "spherical delaunay" (1), "legacy" (0); any case, quotes accepted.
    static StringMap<TriangulationMode> const& getTriangulationModeMap();
    // The first key of the mode; empty for a value that is no mode.
    static String GetTriangulationModeName(TriangulationMode const& mode);
    String GetTriangulationModeName() const { return GetTriangulationModeName(m_mode); }
    TriangulationMode GetTriangulationMode() const noexcept { return m_mode; }
    // Throws "invalid triangulation mode : " + the quoted name for a name that is no key, the
    // mode unchanged. A different mode makes the triplets dirty.
    void SetTriangulationMode(String const& name);

    // ---- loudspeakers ----
    unsigned int GetNumLoudspeakers() const noexcept { return m_numLoudspeakers; }
    // The real loudspeakers in input order, then the zenith phantom, then the nadir phantom
    // (each only when present).
    Vector<LoudSpeaker> const& GetLoudspeakers() const noexcept { return m_loudspeakers; }
    // Reads the first GetNumLoudspeakers() positions; a loudspeaker the array has no position
    // for stays at the origin. Adds the phantoms that the options call for, unless a real
    // loudspeaker lies within 0.5° of that pole. Never throws.
    void SetLoudspeakerPositions(Point3Array const& positions);
    void InsertPhantomZenith(bool insert);
    void InsertPhantomNadir(bool insert);
    bool HasPhantomZenith() const noexcept { return m_phantomZenith; }
    bool HasPhantomNadir() const noexcept { return m_phantomNadir; }
    // The first GetNumLoudspeakers() positions followed by the unit phantom directions that the
    // options and these positions call for: the complete setup, for a panner's checks.
    Point3Array WithPhantomSpeakers(Point3Array const& positions) const;

    // ---- triplets ----
    bool IsDirty() const noexcept { return m_dirty; }
    // When dirty: the triangulation of the current mode, then the matrices. Passes on qhull's
    // failure (QHull::Error) for a degenerate setup; the triplets are then empty and stay dirty.
    void UpdateSpeakersTriplets();

    // The queries below bring dirty triplets up to date first and never throw: when that update
    // fails they see no triplet.

    // Three gains (not normalised, none negative) and three loudspeaker indices for a direction.
    // A phantom's gain is dropped and its slot takes a real loudspeaker of the same triplet;
    // without a usable triplet, three zero gains and three zero indices.
    void FindTriplet(Point3 const& direction, double* gains, unsigned int* speakers);
    unsigned int GetNumTriplets();
    // The three indices of a triplet (index below GetNumTriplets(), not checked).
    void GetTriplet(unsigned int index, unsigned int* speakers);
    bool IsTripletUsable(unsigned int index);
    // One row of three indices per triplet.
    Matrix<unsigned int> GetTriplets();

    // The triangulation and the loudspeaker positions as a MATLAB/Octave script (".txt" is
    // appended to a name without extension), written whole; an existing file is moved to the
    // trash once the new one is complete when `overwrite` allows it, otherwise the overwrite
    // check throws. A file that cannot be written (a missing folder, a full disk) gives false
    // (StringArray::SaveAsTextFile: the reason in the system log), the earlier file as it was.
    bool ExportMatlabScript(File const& file, Overwrite const& overwrite);

protected:
    void chooseTriplets();
    void chooseTripletsViaDelaunay();
    void computeMatrices();
    // |(d_i × d_j) · d_k| over the sum of the triplet's three side angles; 0 for a tiny triplet.
    double vol_p_side_lgth(unsigned long i, unsigned long j, unsigned long k) const;
    // Whether the great-circle arcs d_i–d_j and d_k–d_l cross (not at a loudspeaker).
    bool linesIntersect(unsigned int i, unsigned int j, unsigned int k, unsigned int l) const;
    bool anyLouspeakerInsideTriplet(unsigned int a, unsigned int b, unsigned int c) const;

private:
    void ensureUpToDate() noexcept;
    // No triplet at all (a failed update): none is searched either.
    void clearTriplets() noexcept;
    void appendTriplet(unsigned int a, unsigned int b, unsigned int c);
    // The usable triplets' matrices laid out for the search (see m_searchMatrices).
    void layOutSearch();
    // The search over m_searchMatrices, four triplets side by side; the same choice as the plain
    // loop over m_triplets. False (nothing done) without the processor support for it.
    bool searchSideBySide(Point3 const& u, Triplet const*& chosen, double* chosenGains) const noexcept;
    Point3 direction(unsigned long i) const { return m_loudspeakers[i].Direction(); }

    unsigned int m_numLoudspeakers;
    TriangulationMode m_mode = DefaultTriangulationMode;
    bool m_dirty = true;
    Vector<Triplet> m_triplets;
    // The usable triplets in their order, for the search: entry k (row-major) of the matrix in
    // lane j at [k × m_searchStride + j], the stride the lane count rounded up to a multiple of
    // four; m_searchTriplets[j] indexes m_triplets.
    Vector<double> m_searchMatrices;
    Vector<std::uint32_t> m_searchTriplets;
    unsigned long m_searchStride = 0;
    Vector<LoudSpeaker> m_loudspeakers;
    bool m_phantomZenith = false;
    bool m_phantomNadir = false;
};

} // namespace zsp
