/*
 * Registers the current application object and passes launch, hide and show calls to the game's
 * hooks, dropping repeated ones.
 */
#include "engine/core/Application.h"

#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"

namespace engine {
namespace {
Application* g_app = nullptr;
}

Application::Application() {
    if (g_app) logWarning("Application: a second application object replaces the first");
    g_app = this;
}

Application::~Application() {
    // An object that was already replaced must not unregister its successor.
    if (g_app == this) g_app = nullptr;
}

Application* Application::getInstance() { return g_app; }

bool Application::launch() {
    if (launched_) {
        logWarning("Application: launched twice; ignored");
        return true;
    }
    // Set before the hooks run, so a launch() made from inside one is ignored.
    launched_ = true;
    initGLContextAttrs();
    return applicationDidFinishLaunching();
}

void Application::enterBackground() {
    if (background_) return;
    background_ = true;
    // Runs before the flush, so settings the game changes here are written too.
    applicationDidEnterBackground();
    // The process may be killed while hidden: what is pending reaches the disk now.
    UserDefault& settings = UserDefault::getInstance();
    settings.flushIfDirty();
    settings.waitForWrites();
}

void Application::enterForeground() {
    if (!background_) return;
    background_ = false;
    applicationWillEnterForeground();
}

}  // namespace engine
