#pragma once
// A stand-in part: clears the frames and ends after five seconds.
#include "CPart.h"
class CBlank : public CPart {
public:
    explicit CBlank(SDL_Surface* screen) : CPart(screen) {}
    ~CBlank() override {}
    bool init() override { return true; }
    void begin() override { setTime(); }
    bool update() override { return getDiff() <= 5000000u; }
    void deinit() override {}
};
