#pragma once
// Value types of the graphics kit: GVector2D (a 2D point or size), GVector3D
// (a 3D vector with length, normalisation and difference) and GRectangle2D (a
// quad given by four 2D corners, with a stored width and height).
//
// A GRectangle2D is both the vertex positions and the texture coordinates of a
// textured quad: its corner array goes to OpenGL as a vertex array of eight
// floats, so the corners are kept in one fixed drawing order:
//   0: (x, y), the origin    1: (x, y + h)    2: (x + w, y + h)    3: (x + w, y)
//
// Plain values: nothing here allocates, owns anything or needs a GL context;
// any thread may use its own copies. The fields are public so that drawables
// and parts can read them; a rectangle is changed only by assigning a whole one.

class GVector2D {
public:
    GVector2D()
        : x(0.0f)
        , y(0.0f)
    {
    }
    GVector2D(float x, float y)
        : x(x)
        , y(y)
    {
    }

    float x;
    float y;
};

class GVector3D {
public:
    GVector3D()
        : x(0.0f)
        , y(0.0f)
        , z(0.0f)
    {
    }
    GVector3D(float x, float y, float z)
        : x(x)
        , y(y)
        , z(z)
    {
    }

    // Euclidean length: x*x + y*y, then + z*z, summed in single precision; the
    // square root is taken in double precision and rounded back to float.
    float getLength() const;
    // Scales the vector to length 1 in place. A zero vector stays as it is; a
    // length that is not a number makes every component not a number.
    void normalize();

    float x;
    float y;
    float z;
};

// Component-wise difference a - b.
GVector3D operator-(const GVector3D& a, const GVector3D& b);

class GRectangle2D {
public:
    // All four corners at (0, 0); width and height 0.
    GRectangle2D();
    // A quad from four corners, kept in the order passed. width is
    // |corner0.x - corner3.x| and height |corner0.y - corner1.y|, so both are
    // never negative; corner 2 enters neither.
    GRectangle2D(const GVector2D& corner0, const GVector2D& corner1, const GVector2D& corner2,
        const GVector2D& corner3);
    // An axis-aligned quad from its origin corner and its size. width and height
    // are exactly w and h, a negative size included.
    GRectangle2D(const GVector2D& origin, float w, float h);

    // A new rectangle whose sides lie dx further out on the left and right and dy
    // further out at the top and bottom (absolute distances; negative amounts
    // shrink it). Built with the four-corner constructor, so once the corners
    // cross, the width and height are the absolute extents.
    GRectangle2D inflate(float dx, float dy) const;

    // The eight corner floats (corner 0 x, corner 0 y, ..., corner 3 y) with no
    // gap, for glVertexPointer / glTexCoordPointer with 2 components and stride
    // 0. Valid as long as the rectangle lives.
    const float* raw() const { return &corners[0].x; }

    float width;
    float height;
    GVector2D corners[4];
};
