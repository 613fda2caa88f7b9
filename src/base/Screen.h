#pragma once
// The size of the demo's screen: the window that the demo opens, the frame
// that the capture renders, and the height that turns top-down pixel rows into
// OpenGL's bottom-up window coordinates.

const int SCREEN_WIDTH = 1024;
const int SCREEN_HEIGHT = 768;
const int SCREEN_BPP = 32;
