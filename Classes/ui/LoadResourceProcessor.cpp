#include "ui/LoadResourceProcessor.h"

#include "ui/FrameLoader.h"
#include "ui/ResourceManager.h"

void LoadResourceProcessor::start() {
    auto* loader = new FrameLoader();
    ResourceManager::getInstance().initFrameLoader(loader);
    loader->completionCallback = [this] {
        if (completionCallback) completionCallback();
        delete this;
    };
    // A run dropped unfinished (the program ends first) takes the processor with it.
    loader->abandonedCallback = [this] { delete this; };
    loader->progressCallback = [this, loader] {
        if (progressCallback)
            progressCallback(float(loader->currentIndex) * 100.0f / float(loader->resources.size()));
    };
    loader->load();
}
