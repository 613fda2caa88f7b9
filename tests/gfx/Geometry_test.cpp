// Geometry value types: corner order, stored width and height, inflation,
// the raw corner array, vector length, normalisation and difference.

#include "Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Expected corner coordinates, split by axis so a table row lists all four x values and then all
// four y values, indexed the same way as GRectangle2D::corners.
struct Corners {
    float x[4];
    float y[4];
};

// Compares each corner's x and y with float tolerance, tagging each failure with its corner index.
// It then checks the stored width and height on their own, since some cases expect these to differ
// from what the corners give.
void expectRectangle(const GRectangle2D& r, const Corners& c, float width, float height)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(r.corners[i].x, c.x[i]) << "corner " << i;
        EXPECT_FLOAT_EQ(r.corners[i].y, c.y[i]) << "corner " << i;
    }
    EXPECT_FLOAT_EQ(r.width, width);
    EXPECT_FLOAT_EQ(r.height, height);
}

GVector2D v(float x, float y) { return GVector2D(x, y); }

// One table row; name becomes the generated test's suffix through the lambda at the end of
// INSTANTIATE_TEST_SUITE_P, so each name must be unique and made of identifier characters.
struct RectangleCase {
    std::string name;
    GRectangle2D rect;
    Corners corners;
    float width;
    float height;
};

class RectangleTable : public ::testing::TestWithParam<RectangleCase> { };

TEST_P(RectangleTable, HasTheseCornersWidthAndHeight)
{
    const RectangleCase& c = GetParam();
    expectRectangle(c.rect, c.corners, c.width, c.height);
}

// Shared rectangle with origin (10, 20), width 30 and height 40. Its corners run (10,20), (10,60),
// (40,60), (40,20), in the order origin, +height, +both, +width.
const GRectangle2D kBase(v(10, 20), 30, 40);

// In the inflate rows, inflate(5, 2) gives x 10-5=5 and 40+5=45 and y 18 and 62, so the size is 40
// x 44. inflate(-20, -25) crosses the sides, giving x 30 and 20, yet the width is |20-30| = 10.
INSTANTIATE_TEST_SUITE_P(Geometry, RectangleTable,
    ::testing::Values(
        RectangleCase { "DefaultIsAllZero", GRectangle2D(), { { 0, 0, 0, 0 }, { 0, 0, 0, 0 } }, 0, 0 },
        RectangleCase { "OriginAndSizeGiveTheFixedCornerOrder", kBase,
            { { 10, 10, 40, 40 }, { 20, 60, 60, 20 } }, 30, 40 },
        RectangleCase { "UnitRectangleIsTheWholeTexture", GRectangle2D(v(0, 0), 1, 1),
            { { 0, 0, 1, 1 }, { 0, 1, 1, 0 } }, 1, 1 },
        RectangleCase { "InflateMovesEverySideOutward", kBase.inflate(5, 2),
            { { 5, 5, 45, 45 }, { 18, 62, 62, 18 } }, 40, 44 },
        RectangleCase { "NegativeAmountsShrink", kBase.inflate(-5, -10),
            { { 15, 15, 35, 35 }, { 30, 50, 50, 30 } }, 20, 20 },
        RectangleCase { "CrossedCornersGiveAbsoluteExtents", kBase.inflate(-20, -25),
            { { 30, 30, 20, 20 }, { 45, 35, 35, 45 } }, 10, 10 },
        RectangleCase { "NegativeSizeStaysNegative", GRectangle2D(v(0, 0), -4, 3),
            { { 0, 0, -4, -4 }, { 0, 3, 3, 0 } }, -4, 3 },
        RectangleCase { "InflatingANegativeSizeReportsItsAbsoluteValue",
            GRectangle2D(v(0, 0), -4, 3).inflate(0, 0), { { 0, 0, -4, -4 }, { 0, 3, 3, 0 } }, 4, 3 },
        // Width from corners 0 and 3, height from corners 0 and 1; corner 2 enters neither.
        RectangleCase { "FourCornersMeasureWidthAndHeightWithoutCornerTwo",
            GRectangle2D(v(1, 2), v(1, 7), v(100, 100), v(-3, 2)), { { 1, 1, 100, -3 }, { 2, 7, 100, 2 } }, 4,
            5 },
        RectangleCase { "FourCornersInReverseOrderStillGivePositiveSizes",
            GRectangle2D(v(40, 60), v(40, 20), v(10, 20), v(10, 60)),
            { { 40, 40, 10, 10 }, { 60, 20, 20, 60 } }, 30, 40 }),
    [](const ::testing::TestParamInfo<RectangleCase>& info) { return info.param.name; });

// inflate hands back a new rectangle; the original must keep its corners and size.
TEST(Geometry, InflateLeavesTheRectangleItselfUnchanged)
{
    GRectangle2D r(v(10, 20), 30, 40);
    GRectangle2D bigger = r.inflate(5, 2);
    (void)bigger;
    expectRectangle(r, { { 10, 10, 40, 40 }, { 20, 60, 60, 20 } }, 30, 40);
}

TEST(Geometry, RawIsTheEightCornerFloatsInDrawingOrder)
{
    GRectangle2D r(v(10, 20), 30, 40);
    const float* raw = r.raw();
    // Corner pairs flattened as x0, y0, x1, y1, and so on: the same order as in the Corners table.
    const float want[8] = { 10, 20, 10, 60, 40, 60, 40, 20 };
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(raw[i], want[i]) << "float " << i;
    // The array belongs to the rectangle: a new whole rectangle shows through it.
    r = GRectangle2D(v(1, 2), 3, 4);
    // Assigning a whole rectangle keeps the same storage, so a pointer taken earlier still reads
    // valid data.
    EXPECT_EQ(r.raw(), raw);
    // raw[4] and raw[5] are corner 2 of the new rectangle: (1+3, 2+4) = (4, 6).
    EXPECT_FLOAT_EQ(raw[4], 4.0f);
    EXPECT_FLOAT_EQ(raw[5], 6.0f);
}

TEST(Geometry, CopiesCarryAllTenValues)
{
    GRectangle2D r(v(0, 0), -4, -3);
    GRectangle2D copy;
    copy = r;
    expectRectangle(copy, { { 0, 0, -4, -4 }, { 0, -3, -3, 0 } }, -4, -3);
    // The copy's corner array is separate storage, not an alias of the source's.
    EXPECT_NE(copy.raw(), r.raw());
}

TEST(Geometry, VectorsStartAtZero)
{
    GVector2D a;
    GVector3D b;
    EXPECT_EQ(a.x, 0.0f);
    EXPECT_EQ(a.y, 0.0f);
    EXPECT_EQ(b.x, 0.0f);
    EXPECT_EQ(b.y, 0.0f);
    EXPECT_EQ(b.z, 0.0f);
}

TEST(Geometry, LengthAndNormalisationOfThreeFourZero)
{
    GVector3D a(3, 4, 0);
    // Exact equality holds because 9+16=25 and its root 5 are exact in float.
    EXPECT_EQ(a.getLength(), 5.0f);
    a.normalize();
    EXPECT_FLOAT_EQ(a.x, 0.6f);
    EXPECT_FLOAT_EQ(a.y, 0.8f);
    EXPECT_EQ(a.z, 0.0f);
    EXPECT_FLOAT_EQ(a.getLength(), 1.0f);
}

TEST(Geometry, LengthSumsSquaresInSinglePrecision)
{
    // 1e20 squared overflows a float: the sum is formed in single precision.
    EXPECT_TRUE(std::isinf(GVector3D(1e20f, 0, 0).getLength()));
    // 2^-80 squared is 2^-160, below the smallest float: it vanishes.
    EXPECT_EQ(GVector3D(std::ldexp(1.0f, -80), 0, 0).getLength(), 0.0f);
    // 1+4+4=9 gives 3, and 4+9+36=49 gives 7; squaring drops the signs.
    EXPECT_FLOAT_EQ(GVector3D(1, 2, 2).getLength(), 3.0f);
    EXPECT_FLOAT_EQ(GVector3D(-2, -3, -6).getLength(), 7.0f);
}

TEST(Geometry, NormalisingTheZeroVectorLeavesItZero)
{
    GVector3D zero;
    zero.normalize();
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
    // So does a vector whose length underflows to zero.
    GVector3D tiny(std::ldexp(1.0f, -80), 0, 0);
    tiny.normalize();
    // The length is 0, so normalize leaves the vector as it was instead of dividing it.
    EXPECT_EQ(tiny.x, std::ldexp(1.0f, -80));
}

TEST(Geometry, NormalisingANotANumberLengthGivesNotANumber)
{
    GVector3D a(std::numeric_limits<float>::quiet_NaN(), 1, 1);
    a.normalize();
    // A NaN length spreads into every component, including y and z, which started finite.
    EXPECT_TRUE(std::isnan(a.x));
    EXPECT_TRUE(std::isnan(a.y));
    EXPECT_TRUE(std::isnan(a.z));
}

TEST(Geometry, DifferenceIsComponentWise)
{
    GVector3D d = GVector3D(1, 2, 3) - GVector3D(1, 1, 1);
    EXPECT_EQ(d.x, 0.0f);
    EXPECT_EQ(d.y, 1.0f);
    EXPECT_EQ(d.z, 2.0f);
}

} // namespace
