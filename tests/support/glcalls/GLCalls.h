#pragma once
// GL calls counted as the program's own code makes them: a test program linked
// with GLCalls.cpp and the linker's --wrap for each function below has every
// call of these from its own objects and the demo's libraries pass through a
// counter on its way to the GL. Main thread only.

namespace glcalls {

struct Counts {
    long pushes; // glPushMatrix: one per drawable drawn
    long draws; // glDrawArrays
    long queries; // glGet*, glIsEnabled
};

Counts counts();
void reset();

} // namespace glcalls
