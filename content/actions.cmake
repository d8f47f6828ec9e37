# Editor actions: content/actions/gameaction.json -> "gameaction.bin" in the assets folder, compiled by
# gd_contentc (which refuses a source the game could not read).
set(GD_ACTIONS_SRC ${CMAKE_CURRENT_SOURCE_DIR}/actions/gameaction.json)
add_custom_command(OUTPUT ${GD_ASSETS_DIR}/gameaction.bin
  COMMAND $<TARGET_FILE:gd_contentc> ${GD_ACTIONS_SRC} ${GD_ASSETS_DIR}/gameaction.bin
  DEPENDS gd_contentc ${GD_ACTIONS_SRC}
  COMMENT "Compiling the editor actions gameaction.bin" VERBATIM)
add_custom_target(gameaction_content DEPENDS ${GD_ASSETS_DIR}/gameaction.bin)
add_dependencies(assets gameaction_content)
