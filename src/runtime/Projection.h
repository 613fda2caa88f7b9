#pragma once
// The demo's default projection: the viewport over the whole window, a
// 45-degree perspective (near plane 1, far plane 100, aspect width/height in
// single precision) and an identity model-view matrix, which is left current.
// The driver sets it at start-up and a part that changes it restores it in its
// end(). Main thread, with the window's GL context current.

void setPerspectiveProjection(int width, int height);
