'use strict';
// Comparisons of two RGBA pictures of the same size ({ width, height, data },
// as readPng gives them), for the still-frame tests.

// The scroller's words are tenfold-magnified texels: every glyph pixel of a
// word is a 10×10 block of one colour, face (250, 250, 250) or shadow
// (50, 50, 50), opaque, on a grid that all words share. Those blocks come out
// the same whatever rasteriser draws them (nearest texel, no blending of an
// opaque texel), so they are compared exactly.
const TEXEL = 10;
const WORD_COLOURS = [250, 50];

// Whether the TEXEL×TEXEL block at (x, y) is one word colour throughout.
function isWordTexel(picture, x, y) {
  const { width, data } = picture;
  const first = (y * width + x) * 4;
  const grey = data[first];
  if (!WORD_COLOURS.includes(grey)) return false;
  for (let dy = 0; dy < TEXEL; ++dy) {
    for (let dx = 0; dx < TEXEL; ++dx) {
      const i = ((y + dy) * width + x + dx) * 4;
      if (data[i] !== grey || data[i + 1] !== grey || data[i + 2] !== grey) return false;
    }
  }
  return true;
}

// The word texels of a picture on a grid of phase (px, py): the top-left
// corners of the blocks, as "x,y" strings.
function wordTexelsAt(picture, px, py) {
  const blocks = new Set();
  for (let y = py; y + TEXEL <= picture.height; y += TEXEL) {
    for (let x = px; x + TEXEL <= picture.width; x += TEXEL) {
      if (isWordTexel(picture, x, y)) blocks.add(`${x},${y}`);
    }
  }
  return blocks;
}

// The word texels of the reference picture: the grid phase that holds the
// most of them (the words' position on screen fixes it), and those blocks.
function findWordTexels(picture) {
  let best = { px: 0, py: 0, blocks: new Set() };
  for (let py = 0; py < TEXEL; ++py) {
    for (let px = 0; px < TEXEL; ++px) {
      const blocks = wordTexelsAt(picture, px, py);
      if (blocks.size > best.blocks.size) best = { px, py, blocks };
    }
  }
  return best;
}

// The pixels of `blocks` that differ between the pictures: a count and the
// first few, to show.
function blockDifferences(a, b, blocks) {
  let count = 0;
  const examples = [];
  for (const corner of blocks) {
    const [x0, y0] = corner.split(',').map(Number);
    for (let y = y0; y < y0 + TEXEL; ++y) {
      for (let x = x0; x < x0 + TEXEL; ++x) {
        const i = (y * a.width + x) * 4;
        if (a.data[i] !== b.data[i] || a.data[i + 1] !== b.data[i + 1] || a.data[i + 2] !== b.data[i + 2]) {
          ++count;
          if (examples.length < 5) examples.push({ x, y, reference: [...a.data.subarray(i, i + 3)], page: [...b.data.subarray(i, i + 3)] });
        }
      }
    }
  }
  return { count, examples };
}

// Per-pixel difference: the largest of the three colour channels' absolute
// differences. Returns the mean channel difference, the share of pixels whose
// difference is above `threshold`, the largest difference, and a histogram.
function pixelDifferences(a, b, threshold) {
  if (a.width !== b.width || a.height !== b.height)
    throw new Error(`pictures of different sizes: ${a.width}×${a.height} and ${b.width}×${b.height}`);
  const pixels = a.width * a.height;
  let sum = 0;
  let over = 0;
  let largest = 0;
  for (let p = 0; p < pixels; ++p) {
    const i = p * 4;
    let worst = 0;
    for (let c = 0; c < 3; ++c) {
      const d = Math.abs(a.data[i + c] - b.data[i + c]);
      sum += d;
      if (d > worst) worst = d;
    }
    if (worst > threshold) ++over;
    if (worst > largest) largest = worst;
  }
  return { meanChannel: sum / (3 * pixels), shareOver: over / pixels, largest };
}

module.exports = { TEXEL, findWordTexels, wordTexelsAt, blockDifferences, pixelDifferences };
