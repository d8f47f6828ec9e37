#pragma once
// The application object: the game derives from it and gets the launch, background and foreground
// calls. One instance exists at a time (getInstance). The host (or the platform glue) calls launch()
// once the view exists, and enterBackground() / enterForeground() when the app is hidden and shown.
#include <string>

namespace engine {

class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    // The game's hooks.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // The GL context the application wants (GLView::setGLContextAttrs); launch() asks first.
    virtual void initGLContextAttrs() {}

    // Called by the host. launch() returns what applicationDidFinishLaunching returned.
    bool launch();
    void enterBackground();
    void enterForeground();
    bool isLaunched() const { return launched_; }
    bool isInBackground() const { return background_; }

    // The language code of the device ("en" unless the host sets another).
    void setCurrentLanguageCode(const std::string& code) { language_ = code; }
    const std::string& getCurrentLanguageCode() const { return language_; }

private:
    bool launched_ = false;
    bool background_ = false;
    std::string language_ = "en";
};

}  // namespace engine
