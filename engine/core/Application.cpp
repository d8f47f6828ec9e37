#include "engine/core/Application.h"

#include "engine/base/Log.h"

namespace engine {
namespace {
Application* g_app = nullptr;
}

Application::Application() {
    if (g_app) logWarning("Application: a second application object replaces the first");
    g_app = this;
}

Application::~Application() {
    if (g_app == this) g_app = nullptr;
}

Application* Application::getInstance() { return g_app; }

bool Application::launch() {
    if (launched_) {
        logWarning("Application: launched twice; ignored");
        return true;
    }
    launched_ = true;
    return applicationDidFinishLaunching();
}

void Application::enterBackground() {
    if (background_) return;
    background_ = true;
    applicationDidEnterBackground();
}

void Application::enterForeground() {
    if (!background_) return;
    background_ = false;
    applicationWillEnterForeground();
}

}  // namespace engine
