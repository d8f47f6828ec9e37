// The system's own actions: the shader-uniform changes and the two shakes, on the fixed clock.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "action_fixture.h"
#include "engine/base/Random.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/GLProgram.h"
#include "qelCore/action/ShakeActions.h"
#include "qelCore/action/ShaderUniformActions.h"

namespace {

using namespace actiontest;
using engine::Node;
using engine::Vec2;

class OwnActions : public ActionTest {
public:
    engine::Sprite* spriteWithState() {
        engine::GLProgram* p = engine::GLProgram::createWithByteArrays(
            engine::GLProgram::builtinVertexShader(),
            "uniform float u_v; uniform vec4 u_c; varying vec4 v_color; void main() { gl_FragColor = v_color * u_c * u_v; }");
        engine::Sprite* s = engine::Sprite::create();
        s->setGLProgramState(engine::GLProgramState::create(p));
        scene->addChild(s);
        return s;
    }
    static float uniform(engine::Sprite* s, const char* name) {
        const std::vector<float> v = s->getGLProgramState()->getUniformValue(name);
        return v.empty() ? NAN : v[0];
    }
    void TearDown() override {
        engine::setCRandOverride(nullptr);
        ActionTest::TearDown();
    }
};

TEST_F(OwnActions, FloatUniformChangesOverItsDuration) {
    engine::Sprite* s = spriteWithState();
    s->runAction(ShaderUniformFloatChangeTo::create(2.f, 0.f, 1.f, "u_v"));
    tick();
    EXPECT_FLOAT_EQ(uniform(s, "u_v"), 0.f);
    tick(60);  // 1 s in
    EXPECT_NEAR(uniform(s, "u_v"), 0.5f, 1e-4f);
    tick(60);
    EXPECT_FLOAT_EQ(uniform(s, "u_v"), 1.f);
    // Duration 0 sets the end value at once.
    s->runAction(ShaderUniformFloatChangeTo::create(0.f, 0.f, 0.25f, "u_v"));
    tick();
    EXPECT_FLOAT_EQ(uniform(s, "u_v"), 0.25f);
    // The reverse runs from the end value back to the start value; a clone is the same change.
    engine::RefPtr<ShaderUniformFloatChangeTo> forward(ShaderUniformFloatChangeTo::create(1.f, 0.2f, 0.8f, "u_v"));
    auto* back = forward->reverse();
    EXPECT_FLOAT_EQ(back->getFromValue(), 0.8f);
    EXPECT_FLOAT_EQ(back->getToValue(), 0.2f);
    s->runAction(back);
    tick();
    EXPECT_FLOAT_EQ(uniform(s, "u_v"), 0.8f);
    runFor(1.f);
    EXPECT_FLOAT_EQ(uniform(s, "u_v"), 0.2f);
    EXPECT_FLOAT_EQ(forward->clone()->getToValue(), 0.8f);
    EXPECT_EQ(ShaderUniformFloatChangeTo::create(-1.f, 0, 1, "u_v"), nullptr);
}

TEST_F(OwnActions, UniformActionsWithoutAProgramStateDoNothing) {
    Node* plain = addNode();
    plain->runAction(ShaderUniformVec4Change::create("u_c", engine::Vec4(1, 2, 3, 4)));
    plain->runAction(ShaderUniformFloatChangeTo::create(0.1f, 0, 1, "u_v"));
    engine::Sprite* bare = engine::Sprite::create();
    scene->addChild(bare);
    bare->runAction(ShaderUniformVec4Change::create("u_c", engine::Vec4(1, 2, 3, 4)));
    Node* widget = ui->openPopUp("shop");  // a widget whose base program state is null
    widget->runAction(ShaderUniformVec4Change::create("u_c", engine::Vec4(1, 2, 3, 4)));
    runFor(0.2f);
    EXPECT_EQ(bare->getGLProgramState(), nullptr);
    engine::Sprite* s = spriteWithState();
    auto* v = ShaderUniformVec4Change::create("u_c", engine::Vec4(0.1f, 0.2f, 0.3f, 0.4f));
    s->runAction(v->reverse());
    tick();
    EXPECT_EQ(s->getGLProgramState()->getUniformValue("u_c"), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
}

TEST_F(OwnActions, ShakeWithAFrequencyMovesEveryTenthAndEndsAtTheStart) {
    engine::RandomGenerator::getInstance().setSeed(7);
    Node* n = addNode(Vec2(100, 200));
    Shake* shake = Shake::create(1.f, 10.f, 5.f, 10.f);
    EXPECT_FLOAT_EQ(shake->getShakeInterval(), 0.1f);
    n->runAction(shake);
    std::vector<Vec2> seen;
    int changes = 0;
    Vec2 last = n->getPosition();
    for (int i = 0; i < 60; ++i) {
        tick();
        const Vec2 p = n->getPosition();
        EXPECT_LE(std::fabs(p.x - 100.f), 10.f);
        EXPECT_LE(std::fabs(p.y - 200.f), 5.f);
        if (p != last) ++changes;
        last = p;
    }
    EXPECT_GE(changes, 9);  // one new offset per 0.1 s of the second (and one at the start)
    EXPECT_LE(changes, 11);
    tick();
    EXPECT_EQ(n->getPosition(), Vec2(100, 200));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(OwnActions, ShakeWithoutAFrequencyMovesEveryFrame) {
    engine::RandomGenerator::getInstance().setSeed(3);
    Node* n = addNode(Vec2(0, 0));
    Shake* s = Shake::create(0.5f, -8.f);
    EXPECT_FLOAT_EQ(s->getStrengthX(), 8.f);   // kept as its absolute value
    EXPECT_FLOAT_EQ(s->getStrengthY(), -8.f);  // kept with its sign
    n->runAction(s);
    std::set<std::pair<float, float>> positions;
    for (int i = 0; i < 20; ++i) {
        tick();
        positions.insert({n->getPosition().x, n->getPosition().y});
        EXPECT_LE(std::fabs(n->getPosition().y), 8.f);
    }
    EXPECT_GE(positions.size(), 19u);
    runFor(0.5f);
    EXPECT_EQ(n->getPosition(), Vec2(0, 0));
    // The reverse shakes the same way: x strength made absolute again.
    Shake* r = Shake::create(1.f, 4.f, 2.f, 5.f)->reverse();
    EXPECT_FLOAT_EQ(r->getStrengthX(), 4.f);
    EXPECT_FLOAT_EQ(r->getStrengthY(), -2.f);
    EXPECT_FLOAT_EQ(r->getFrequency(), 5.f);
}

TEST_F(OwnActions, AStoppedShakeStartsAfreshAtTheNewPlace) {
    engine::RandomGenerator::getInstance().setSeed(11);
    Node* n = addNode(Vec2(10, 10));
    engine::RefPtr<Shake> shake(Shake::create(1.f, 6.f, 6.f, 4.f));
    n->runAction(shake.get());
    runFor(0.4f);
    n->stopAllActions();
    EXPECT_EQ(n->getPosition(), Vec2(10, 10));  // stopping puts it back
    n->setPosition(Vec2(50, 60));
    n->runAction(shake.get());
    tick();
    // A new offset at once (the interval timing restarted) around the new start position.
    EXPECT_NE(n->getPosition(), Vec2(50, 60));
    EXPECT_LE(std::fabs(n->getPosition().x - 50.f), 6.f);
    EXPECT_EQ(shake->getStartPosition(), Vec2(50, 60));
    tick(6);
    const Vec2 held = n->getPosition();
    tick(6);  // 12 frames = 0.2 s < 0.25 s interval: the same offset held
    EXPECT_EQ(n->getPosition(), held);
}

TEST_F(OwnActions, TvShakeGrowsFromNothingToTheFullStrength) {
    // rand() alternates between its smallest and largest values: the offsets are -s*t and about +s*t.
    int calls = 0;
    engine::setCRandOverride([&] { return (calls++ % 2) ? engine::kCRandMax : 0; });
    Node* n = addNode(Vec2(100, 100));
    TvShake* tv = TvShake::createWithStrength(1.f, 20.f, 10.f);
    n->runAction(tv);
    tick();
    EXPECT_EQ(n->getPosition(), Vec2(100, 100));  // progress 0: no offset
    tick(58);  // progress 58/60
    const float t = 58.f / 60.f;
    EXPECT_NEAR(n->getPosition().x, 100.f - 20.f * t, 0.01f);
    EXPECT_NEAR(n->getPosition().y, 100.f + 10.f * t, 0.01f);
    tick(2);
    EXPECT_EQ(n->getPosition(), Vec2(100, 100));  // back at the start once it ended
    EXPECT_EQ(TvShake::create(-1.f, 3.f), nullptr);
    TvShake* copy = TvShake::create(2.f, 3.f)->clone();
    EXPECT_FLOAT_EQ(copy->getDuration(), 2.f);
    EXPECT_FLOAT_EQ(copy->getStrengthY(), 3.f);
}

}  // namespace
