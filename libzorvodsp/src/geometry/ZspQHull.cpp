/*
 * Runs qhull on a point array and converts its hull into indices, points and a facet matrix.
 * Setting points performs a complete run at once, and its result object owns the coordinates, the
 * message stream and qhull's state until it is replaced or destroyed. The getters walk qhull's
 * linked lists in that state, and before any run they give empty results. A failed run surfaces as
 * an exception carrying qhull's collected messages.
 */
#include "geometry/ZspQHull.h"

#include "containers/ZspVectorSpan.h"

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace zsp
{

namespace
{

char const* optionsOf(QHull::Mode const& mode)
{
    switch (mode)
    {
    // The d and v modes lift the points by one dimension, which the getters have to allow for. Qt
    // makes qhull triangulate its facets, so they have a fixed number of vertices.
    case QHull::Mode::Delaunay: return "d Qt Qbb Qc";
    case QHull::Mode::Voronoi: return "v Qbb";
    default: return "Qt";
    }
}

// qhull writes its messages to a FILE*; they are collected in memory for the exception text.
class MessageStream
{
public:
    MessageStream() : m_file(open_memstream(&m_buffer, &m_size)) {}
    ~MessageStream()
    {
        // Closing comes before freeing: the stream still uses the buffer until it is closed, and
        // afterwards the buffer belongs to the caller of open_memstream.
        if (m_file)
            std::fclose(m_file);
        std::free(m_buffer);
    }
    // The open stream keeps the addresses of m_buffer and m_size, so a copy would be tied to the
    // wrong object and free the buffer twice.
    MessageStream(MessageStream const&) = delete;
    MessageStream& operator=(MessageStream const&) = delete;

    FILE* File() const { return m_file ? m_file : stderr; }
    std::string Take()
    {
        if (!m_file)
            return "qhull error";
        // The buffer pointer and size are only up to date after a flush or close.
        std::fflush(m_file);
        std::string text(m_buffer ? m_buffer : "", m_size);
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        return text.empty() ? std::string("qhull error") : text;
    }

private:
    // m_buffer and m_size must stay declared before m_file: members are initialised in this order,
    // and later initialisers would overwrite what open_memstream stored.
    char* m_buffer = nullptr;
    std::size_t m_size = 0;
    FILE* m_file = nullptr;
};

} // namespace

// One qhull run and its result. The coordinates must outlive the run: qhull's vertices point
// into them. qhull's messages, warnings included, go to the run's own stream, never to stderr.
class QHull::Pimpl
{
public:
    Pimpl(unsigned int dimension, Mode const& mode, Point3Array const& points)
    {
        initFrom(m_coordinates, dimension, points);
        // qhull requires a zeroed state before the first run on it.
        qh_zero(&m_qh, m_messages.File());
        std::string command = std::string("qhull ") + optionsOf(mode);
        // Without points qhull must still see an array: given none, it would only initialise
        // itself and report success.
        double noPoint = 0.0;
        double* const coordinates = m_coordinates.empty() ? &noPoint : m_coordinates.data();
        // False says that the coordinates are not qhull's to free; the vector keeps them. Errors
        // inside qhull come back as an exit code.
        int const exitCode = qh_new_qhull(&m_qh, static_cast<int>(dimension), static_cast<int>(points.Size()),
                                          coordinates, False, command.data(), nullptr, m_messages.File());
        if (exitCode != 0)
        {
            std::string const message = m_messages.Take();
            // The destructor does not run when the constructor throws, so qhull's memory has to be
            // released here.
            release();
            throw Error(message);
        }
    }

    ~Pimpl() { release(); }
    Pimpl(Pimpl const&) = delete;
    Pimpl& operator=(Pimpl const&) = delete;

    // n rows of `dimension` doubles: x and y, and z from three dimensions on; the rest 0.
    static void initFrom(std::vector<double>& coordinates, unsigned int dimension, Point3Array const& points)
    {
        // Row-major: in 2 dimensions the point (3, 4, 5) is stored as 3, 4, and in 4 dimensions as
        // 3, 4, 5, 0.
        coordinates.assign(points.Size() * dimension, 0.0);
        unsigned int const used = dimension < 3 ? dimension : 3;
        for (unsigned long i = 0; i < points.Size(); ++i)
        {
            double const xyz[3] = {points[i].x, points[i].y, points[i].z};
            for (unsigned int a = 0; a < used; ++a)
                coordinates[i * dimension + a] = xyz[a];
        }
    }

    qhT* Qh() const { return &m_qh; }

private:
    void release()
    {
        // Two steps in this order: the first frees the long allocations, the second the
        // short-memory pools that hold the rest.
        qh_freeqhull(&m_qh, !qh_ALL);
        int currentLong = 0;
        int totalLong = 0;
        qh_memfreeshort(&m_qh, &currentLong, &totalLong);
    }

    MessageStream m_messages;
    std::vector<double> m_coordinates;
    // Mutable because qhull's functions take a non-const state, even for the reads of the const
    // getters.
    mutable qhT m_qh;
};

QHull::QHull(unsigned int dimension, Mode const& mode) : m_dimension(dimension), m_mode(mode) {}

QHull::QHull(unsigned int dimension, Mode const& mode, Point3Array const& points)
    : m_dimension(dimension), m_mode(mode)
{
    SetPoints(points);
}

QHull::~QHull() = default;

void QHull::SetPoints(Point3Array const& points)
{
    // The run finishes before the assignment, so if it throws, the previous result stays in place.
    m_pimpl = new Pimpl(m_dimension, m_mode, points);
}

void QHull::GetHullVertex(Vector<unsigned long>& indices, Point3Array& vertices) const
{
    if (!m_pimpl)
    {
        indices.Clear();
        vertices.Clear();
        return;
    }
    qhT* const qh = m_pimpl->Qh();
    unsigned long const count = static_cast<unsigned long>(qh->num_vertices);
    indices.Resize(count);
    vertices.Resize(count);
    // The input's own coordinates: never the lifted one of the Delaunay and Voronoi modes.
    unsigned int const used = m_dimension < 3 ? m_dimension : 3;
    unsigned long i = 0;
    // The list macros expand to code that uses variables named `qh` and `vertex`, so these names
    // are fixed.
    vertexT* vertex = nullptr;
    FORALLvertices
    {
        if (i == count)
            break;
        double xyz[3] = {0.0, 0.0, 0.0};
        for (unsigned int a = 0; a < used; ++a)
            xyz[a] = vertex->point[a];
        vertices[i] = Point3(xyz[0], xyz[1], xyz[2]);
        indices[i] = static_cast<unsigned long>(qh_pointid(qh, vertex->point));
        ++i;
    }

    // qhull's vertex list has no order around the outline, so in two dimensions the vertices are
    // sorted by angle about their mean.
    if (m_dimension != 2 || count == 0)
        return;
    double cx = 0.0;
    double cy = 0.0;
    for (Point3 const& p : vertices)
    {
        cx += p.x;
        cy += p.y;
    }
    cx /= static_cast<double>(count);
    cy /= static_cast<double>(count);
    Vector<double> angles(count);
    // Angles run from -π to π, so increasing order is counter-clockwise. For a square with corners
    // (0, 0) to (2, 2) the mean is (1, 1), and (0, 0) comes first at -135°, then (2, 0), (2, 2)
    // and (0, 2).
    for (unsigned long k = 0; k < count; ++k)
        angles[k] = std::atan2(vertices[k].y - cy, vertices[k].x - cx);
    Vector<unsigned long> const order = VectorSpan<double const>(angles).GetIndexToSortByIncreasingValues();
    // Copies are needed because reordering in place would overwrite entries that are read later.
    Vector<unsigned long> const oldIndices(indices);
    Point3Array const oldVertices(vertices);
    for (unsigned long k = 0; k < count; ++k)
    {
        indices[k] = oldIndices[order[k]];
        vertices[k] = oldVertices[order[k]];
    }
}

Point3Array QHull::GetHullVertex() const
{
    Vector<unsigned long> indices;
    Point3Array vertices;
    GetHullVertex(indices, vertices);
    return vertices;
}

Matrix<unsigned int> QHull::GetFacets() const
{
    if (!m_pimpl)
        return Matrix<unsigned int>();
    qhT* const qh = m_pimpl->Qh();
    // A first pass counts the good facets, since the matrix is sized before it is filled. Both
    // passes must use the same filter.
    unsigned long rows = 0;
    facetT* facet = nullptr;
    FORALLfacets
    {
        if (facet->good)
            ++rows;
    }
    // A lifted Delaunay facet is a simplex with one more vertex: triangles in 2 dimensions,
    // tetrahedra in 3.
    unsigned long const columns = m_dimension + (m_mode == Mode::Delaunay ? 1u : 0u);
    Matrix<unsigned int> facets(rows, columns);
    unsigned long r = 0;
    FORALLfacets
    {
        if (!facet->good)
            continue;
        unsigned long j = 0;
        vertexT* vertex = nullptr;
        vertexT** vertexp = nullptr;
        FOREACHvertex_(facet->vertices)
        {
            // The bound keeps a facet with more vertices from writing past its row. Vertices are
            // stored in qhull's order, without applying the facet's orientation.
            if (j < columns)
                facets(r, j) = static_cast<unsigned int>(qh_pointid(qh, vertex->point));
            ++j;
        }
        ++r;
    }
    return facets;
}

} // namespace zsp
