#pragma once
// The game's application object: the launch (view, screen class, design resolution, frame rate, file
// layer, configuration, the preload scene) and the reactions to going to the background and back.
#include "engine/core/Application.h"

class GameApplication : public engine::Application {
public:
    GameApplication();
    ~GameApplication() override;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
