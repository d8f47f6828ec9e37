# The labels' font "fonts/arial.ttf": the free font the engine falls back to for that name (DejaVu Sans of
# fonts-dejavu-core, see scripts/deps.sh), under the name the layouts use, so a label finds its font in
# the assets at the first look instead of searching the system's font folders each time.
set(GD_LABEL_FONT_SRC /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
add_custom_command(OUTPUT ${GD_ASSETS_DIR}/fonts/arial.ttf
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${GD_LABEL_FONT_SRC} ${GD_ASSETS_DIR}/fonts/arial.ttf
  DEPENDS ${GD_LABEL_FONT_SRC}
  COMMENT "The labels' font" VERBATIM)
add_custom_target(gd_label_font DEPENDS ${GD_ASSETS_DIR}/fonts/arial.ttf)
add_dependencies(assets gd_label_font)
