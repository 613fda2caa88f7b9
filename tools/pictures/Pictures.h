#pragma once
// The demo's pictures, each drawn from a few shapes, gradients and seeded
// random numbers. Every function returns a finished canvas.

#include "Canvas.h"

namespace pictures {

// 1024x768 night sky with stars, a striped sun, mountains and a glowing
// perspective grid (opaque).
Canvas background();

// 1716x392 sheet of six 572x196 frames, three per row: glossy balls riding
// two glowing waves; the waves travel one sixth of a wavelength per frame,
// so frame 5 leads back into frame 0.
Canvas animationSheet();

// 128x128 smiling yellow ball on a transparent background.
Canvas smiley();

// 256x256 gate with a transparent middle: 0 a steel square frame, 1 a
// segmented ring, 2 an octagon.
Canvas gate(int kind);

// 256x256 icon of the demo for the desktop's menu: the sun over the grid of
// the background on a tile with rounded corners, the smiley in front of it
// (transparent outside the tile).
Canvas icon();

} // namespace pictures
