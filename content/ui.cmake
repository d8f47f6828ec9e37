# The demo forms: content/ui/ui.json (the animation list, the widget schemas, the form list) and
# content/ui/forms/*.json -> "UI/uiform.bin" and "UI/uicontrol.bin" (gd_formc, checked against the editor
# actions of content/actions/gameaction.json).
set(GD_UI_SRC ${CMAKE_CURRENT_LIST_DIR}/ui)
file(GLOB GD_UI_FORM_SOURCES CONFIGURE_DEPENDS ${GD_UI_SRC}/forms/*.json)
set(GD_UI_OUTPUTS ${GD_ASSETS_DIR}/UI/uiform.bin ${GD_ASSETS_DIR}/UI/uicontrol.bin)
add_custom_command(OUTPUT ${GD_UI_OUTPUTS}
  COMMAND gd_formc ${GD_UI_SRC}/ui.json ${GD_ASSETS_DIR}/UI --actions ${CMAKE_CURRENT_LIST_DIR}/actions/gameaction.json
  DEPENDS gd_formc ${GD_UI_SRC}/ui.json ${GD_UI_FORM_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/actions/gameaction.json
  COMMENT "Compiling the demo forms" VERBATIM)
add_custom_target(ui_content DEPENDS ${GD_UI_OUTPUTS})
add_dependencies(assets ui_content)
