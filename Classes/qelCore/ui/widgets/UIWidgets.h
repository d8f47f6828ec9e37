#pragma once
// Adds the framework's widget classes to the default creator table (fw::addUIDefaultCreater), by
// source-control type id, and hooks the widgets' scene start work into the UI manager. Call it once,
// before fw::registerUIDefaultCreater.
namespace fw {
void addUIWidgetCreaters();
}
