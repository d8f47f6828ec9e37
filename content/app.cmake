# The game's start-up: the preload scene's cover picture "img/loading_cover.jpg" (gd_makeapp). The list of
# resources the title warms up, "resourceConfig.json", is a raw file (raw/resourceConfig.json).
set(GD_APP_OUTPUTS ${GD_ASSETS_DIR}/img/loading_cover.jpg)
add_custom_command(OUTPUT ${GD_APP_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GD_ASSETS_DIR}/img
  COMMAND gd_makeapp ${GD_ASSETS_DIR}
  DEPENDS gd_makeapp
  COMMENT "Making the start-up pictures" VERBATIM)
add_custom_target(gd_app_content DEPENDS ${GD_APP_OUTPUTS})
add_dependencies(assets gd_app_content)
