#pragma once
// CTunnel: the fly-through part. Nine textured gates (CMag) stand on the view
// axis; every frame each grows by SPEED, and once the nearest has reached full
// size it goes back to the far end at DEF_SCALES, so the stream of growing
// gates never ends. The part is over 16.13 s after its clock starts.
//
// Depth slots: slot 0 is the nearest (largest) gate, slot 8 the farthest;
// gateOfSlot[i] is the gate in slot i and slotScale[i] its scale. Recycling
// shifts the scales one slot nearer and adds 1 (mod 9) to every gateOfSlot.
//
// Owns the nine gates, made by init() (each loads data/tunnel/gates<i mod 3>.png
// below the working directory) and deleted by deinit(), which may run more than
// once. Main thread only; init(), begin(), update() and end() need the window's
// GL context and the driver's 45-degree perspective projection; begin() and
// update() need the gates (checked).

#include "CMag.h"
#include "CPart.h"

class CTunnel : public CPart {
public:
    static const unsigned GATE_COUNT = 9;
    // Step of the linear rule for the start scales: slot i starts at 1 - i * DENOMINATOR.
    static const float DENOMINATOR;
    // Scale of a gate that enters at the far end.
    static const float DEF_SCALES;
    // Factor by which every gate grows per frame.
    static const float SPEED;
    // Gate geometry: a square quad of this half size centred on the view axis...
    static const float GATE_HALF_SIZE;
    // ...placed this far beyond the plane one unit in front of the camera.
    static const float GATE_DISTANCE;
    // Part time (microseconds) up to which update() goes on.
    static const unsigned int DURATION_MICROS = 16130000u;

    // `screen` is handed to CPart only.
    explicit CTunnel(SDL_Surface* screen);
    ~CTunnel() override;

    // Makes and loads the nine gates; true in every case (a missing picture
    // leaves its gate untextured).
    bool init() override;
    // Starts the part clock (if not running), sets the GL state and the start
    // scales; keeps the slot map.
    void begin() override;
    // Grows and draws the gates far to near, recycles at most one; false once
    // more than DURATION_MICROS have passed on the part clock.
    bool update() override;
    // Switches off texturing, the depth test and blending.
    void end() override;
    // Deletes the gates; safe to repeat.
    void deinit() override;

    const CMag* getGate(unsigned i) const { return gates[i]; }
    float getSlotScale(unsigned slot) const { return slotScale[slot]; }
    unsigned getGateOfSlot(unsigned slot) const { return gateOfSlot[slot]; }

private:
    CMag* gates[GATE_COUNT];
    float slotScale[GATE_COUNT];
    unsigned gateOfSlot[GATE_COUNT];
};
