#pragma once
// How the game's scenes reach the UI framework: the root form of a scene, a picture of that form, the
// named refresh events and the common back-key handler.
#include <string>

namespace engine {
class Scene;
class Node;
}  // namespace engine

namespace qel {
namespace sceneui {

// Builds the UI layers under the scene and makes the named form its root form (layer 0).
void showRootForm(engine::Scene* scene, const std::string& formName);
// Makes the named child of the scene's root form visible; false when the form or the child is missing.
bool showFormChild(const std::string& formName, const std::string& childName);
// Runs (or queues for the next tick) the functions registered under the event.
void fireEvent(const std::string& event, bool deferred);
// The common back-key handler: true when something took the key.
bool handleBack();

}  // namespace sceneui
}  // namespace qel
