/*
 * Declares actions that drive opacity, colour and visibility. A factory stores the end value,
 * delta or count, startWithTarget captures where the node stands, and update works out the state
 * for the progress. Clones are made from the creation values alone, so a copy captures its own
 * start when it runs.
 */
#pragma once
// What a node looks like over time: fades of its opacity, tints of its colour, blinking.

#include "engine/actions/ActionIntervalBase.h"
#include "engine/base/Color.h"

namespace engine {

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float d, uint8_t opacity);
    FadeTo* clone() const override { return create(duration_, to_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t to_ = 255;
    // Overwritten from the node at each start.
    uint8_t from_ = 255;
};

// A fade to 255 from whatever opacity the node has; it doesn't set the node to 0 first.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float d);
    FadeIn* clone() const override { return create(duration_); }
    FadeTo* reverse() const override;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float d);
    FadeOut* clone() const override { return create(duration_); }
    FadeTo* reverse() const override;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float d, uint8_t r, uint8_t g, uint8_t b);
    static TintTo* create(float d, const Color3B& c) { return create(d, c.r, c.g, c.b); }
    TintTo* clone() const override { return create(duration_, to_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B to_, from_;
};

class TintBy : public ActionInterval {
public:
    static TintBy* create(float d, int16_t dr, int16_t dg, int16_t db);
    TintBy* clone() const override { return create(duration_, dr_, dg_, db_); }
    // Negation promotes to int, hence the casts back. Clamping isn't undone: a channel at 250
    // tinted by 20 stops at 255, and the reverse then takes it to 235.
    TintBy* reverse() const override {
        return create(duration_, static_cast<int16_t>(-dr_), static_cast<int16_t>(-dg_),
                      static_cast<int16_t>(-db_));
    }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    int16_t dr_ = 0, dg_ = 0, db_ = 0;
    Color3B from_;
};

// Hides and shows the node `times` times; the node's visibility is restored when it stops.
class Blink : public ActionInterval {
public:
    static Blink* create(float d, int times);
    Blink* clone() const override { return create(duration_, times_); }
    // Blinking has no direction, so the reverse is an equal blink.
    Blink* reverse() const override { return create(duration_, times_); }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    int times_ = 1;
    bool originalVisible_ = true;
};

}  // namespace engine
