#pragma once
// Connects the player data's and the daily features' hooks to the services of this build (the sound
// manager's switches, the UI events, the ad bridge). The launch calls it before the first scene.
namespace qel {

void connectAppServices();
// Gives the common UI tools the game's view of the screens and scenes (connectAppServices and the
// scene registration call it).
void installUIHost();
// Gives the reward pop-ups their form class ("mail_get" through the shared UI) and the payments' videos
// (connectAppServices calls it).
void installRewardPopUps();
// Gives the payments the game server's client for the gift packs (connectAppServices calls it).
void installPackServer();
// Gives the mail and gift forms the redeem request and the notification rewards.
void installFeatureServices();
// Gives the game's teach steps the level's HUD form (its cell conversions and touch hand-over).
void installTeachLevelHost();

}  // namespace qel
