/*
 * Implements the vector arithmetic and the rectangle constructors declared alongside. The
 * compile-time checks pin the memory layout that raw() depends on. Every rectangle operation
 * builds a new value through one of the constructors, so width and height are always set when the
 * corners are set.
 */
#include "Geometry.h"

#include <cmath>
#include <cstddef>
#include <type_traits>

// raw() hands the corner array to OpenGL as eight packed floats.
static_assert(sizeof(GVector2D) == 2 * sizeof(float), "GVector2D must be two packed floats");
static_assert(std::is_standard_layout<GVector2D>::value, "GVector2D must be a plain layout");
static_assert(std::is_standard_layout<GRectangle2D>::value, "GRectangle2D must be a plain layout");
// Together with the size check on GVector2D, this proves that the four corners fill the tail of
// the struct with no padding between or after them.
static_assert(offsetof(GRectangle2D, corners) + 8 * sizeof(float) == sizeof(GRectangle2D),
    "the corners must be the last eight floats of a rectangle");

float GVector3D::getLength() const
{
    float sum = x * x + y * y;
    sum = sum + z * z;
    return static_cast<float>(std::sqrt(static_cast<double>(sum)));
}

void GVector3D::normalize()
{
    float length = getLength();
    // Only an exact zero is skipped; a very small nonzero length still divides and can give huge
    // components.
    if (length == 0.0f)
        return;
    x /= length;
    y /= length;
    z /= length;
}

GVector3D operator-(const GVector3D& a, const GVector3D& b)
{
    return GVector3D(a.x - b.x, a.y - b.y, a.z - b.z);
}

GRectangle2D::GRectangle2D()
    : width(0.0f)
    , height(0.0f)
{
}

GRectangle2D::GRectangle2D(
    const GVector2D& corner0, const GVector2D& corner1, const GVector2D& corner2, const GVector2D& corner3)
    : width(std::fabs(corner0.x - corner3.x))
    , height(std::fabs(corner0.y - corner1.y))
{
    corners[0] = corner0;
    corners[1] = corner1;
    corners[2] = corner2;
    corners[3] = corner3;
}

GRectangle2D::GRectangle2D(const GVector2D& origin, float w, float h)
    : width(w)
    , height(h)
{
    for (GVector2D& corner : corners)
        corner = origin;
    // Every corner starts at the origin, and only the coordinates that differ are moved. For
    // example, origin (1, 2) with w 3 and h 4 gives (1, 2), (1, 6), (4, 6), (4, 2).
    corners[1].y = origin.y + h;
    corners[2].x = origin.x + w;
    corners[2].y = origin.y + h;
    corners[3].x = origin.x + w;
}

GRectangle2D GRectangle2D::inflate(float dx, float dy) const
{
    // For example, the 2 x 2 square at (0, 0) inflated by (1, 1) gives (-1, -1), (-1, 3), (3, 3),
    // (3, -1), with width |-1 - 3| = 4 and height 4.
    return GRectangle2D(GVector2D(corners[0].x - dx, corners[0].y - dy),
        GVector2D(corners[1].x - dx, corners[1].y + dy), GVector2D(corners[2].x + dx, corners[2].y + dy),
        GVector2D(corners[3].x + dx, corners[3].y - dy));
}
