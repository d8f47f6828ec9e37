#pragma once
// Adds the framework's widget classes to the default creator table (fw::addUIDefaultCreater), by
// source-control type id. Call it before fw::registerUIDefaultCreater.
namespace fw {
void addUIWidgetCreaters();
}
