#include "CTunnel.h"

#include "Check.h"

#include <SDL_opengl.h>

#include <sstream>
#include <string>

const float CTunnel::DENOMINATOR = 0.95f;
const float CTunnel::DEF_SCALES = 0.08f;
const float CTunnel::SPEED = 1.08f;
// The gates stand 2 units in front of the camera, beyond the near clipping
// plane at 1 (a gate on that plane itself would be clipped away), and a gate at
// scale 1 spans 1.6 units each way from the axis: under the 45-degree
// perspective that is about twice the window's height, so the nearest gate
// frames the whole window before it is recycled, a gate entering at 0.08 is
// about 120 pixels tall, and every gate stays centred on the view axis.
const float CTunnel::GATE_HALF_SIZE = 1.6f;
const float CTunnel::GATE_DISTANCE = 1.0f;

namespace {

const char* const GATE_FILE_PREFIX = "data/tunnel/gates";
const char* const GATE_FILE_SUFFIX = ".png";
const unsigned GATE_PICTURES = 3;

} // namespace

CTunnel::CTunnel(SDL_Surface* screen)
    : CPart(screen)
    , gates()
    , slotScale()
{
    for (unsigned i = 0; i < GATE_COUNT; ++i) {
        gates[i] = nullptr;
        gateOfSlot[i] = i;
    }
}

CTunnel::~CTunnel() { deinit(); }

bool CTunnel::init()
{
    // A repeated init() releases the gates of the first instead of leaking them.
    CTunnel::deinit();
    const float h = GATE_HALF_SIZE;
    for (unsigned i = 0; i < GATE_COUNT; ++i) {
        std::ostringstream name;
        name << GATE_FILE_PREFIX << i % GATE_PICTURES << GATE_FILE_SUFFIX;
        gates[i] = new CMag();
        gates[i]->addTexture(name.str(), true);
        gates[i]->rotate(0.0f, 180.0f, 180.0f);
        gates[i]->setVertices(GRectangle2D(GVector2D(-h, -h), 2.0f * h, 2.0f * h));
        gates[i]->move(0.0f, 0.0f, -GATE_DISTANCE);
    }
    return true;
}

void CTunnel::begin()
{
    // The gates exist from init() to deinit().
    DEMO_CHECK(gates[0] != nullptr, "begin() needs init() first (and no deinit() since)");
    setTime();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glShadeModel(GL_SMOOTH);
    glClearDepth(1.0);
    glDepthFunc(GL_LESS);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    for (unsigned i = 0; i < GATE_COUNT; ++i) {
        // A linear rule, not a power: 1.0, 0.05, then below zero for the rest.
        slotScale[i] = 1.0f - static_cast<float>(i) * DENOMINATOR;
        if (slotScale[i] <= 0.0f)
            slotScale[i] = DEF_SCALES;
        if (gates[gateOfSlot[i]])
            gates[gateOfSlot[i]]->scale(slotScale[i], slotScale[i], 1.0f);
    }
}

bool CTunnel::update()
{
    DEMO_CHECK(gates[0] != nullptr, "update() needs init() and begin() first (and no deinit() since)");
    glTranslatef(0.0f, 0.0f, -1.0f);
    for (unsigned i = GATE_COUNT; i-- > 0;) {
        slotScale[i] *= SPEED;
        CMag* gate = gates[gateOfSlot[i]];
        if (gate) {
            gate->scale(slotScale[i], slotScale[i], 1.0f);
            gate->draw();
        }
    }
    if (slotScale[0] >= 1.0f) {
        for (unsigned i = 0; i + 1 < GATE_COUNT; ++i)
            slotScale[i] = slotScale[i + 1];
        slotScale[GATE_COUNT - 1] = DEF_SCALES;
        for (unsigned i = 0; i < GATE_COUNT; ++i)
            gateOfSlot[i] = (gateOfSlot[i] + 1) % GATE_COUNT;
    }
    return getDiff() <= DURATION_MICROS;
}

void CTunnel::end()
{
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

void CTunnel::deinit()
{
    for (unsigned i = 0; i < GATE_COUNT; ++i) {
        delete gates[i];
        gates[i] = nullptr;
    }
}
