#pragma once
// Connects the player data's and the daily features' hooks to the services of this build (the sound
// manager's switches, the UI events, the ad bridge). The launch calls it before the first scene.
namespace qel {

void connectAppServices();

}  // namespace qel
