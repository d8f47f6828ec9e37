# Board pictures: the piece sheet "bubbles.plist"/"bubbles.png", the floor tiles, rim tiles, exit mark,
# battle background, swap flash, cell highlight, score bar and extra-moves item under img/, drawn by gd_boardart.
set(GD_BOARD_ART_OUTPUTS ${GD_ASSETS_DIR}/bubbles.plist ${GD_ASSETS_DIR}/bubbles.png
  ${GD_ASSETS_DIR}/img/tile_center.png ${GD_ASSETS_DIR}/img/gamebg.jpg ${GD_ASSETS_DIR}/img/star.png
  ${GD_ASSETS_DIR}/img/tx.png ${GD_ASSETS_DIR}/img/bar1.png ${GD_ASSETS_DIR}/img/bar2.png
  ${GD_ASSETS_DIR}/img/bar3.png ${GD_ASSETS_DIR}/img/5move.png
  ${GD_ASSETS_DIR}/img/wheel.png ${GD_ASSETS_DIR}/img/yinying2.png)
add_custom_command(OUTPUT ${GD_BOARD_ART_OUTPUTS}
  COMMAND gd_boardart ${GD_ASSETS_DIR}
  DEPENDS gd_boardart
  COMMENT "Drawing the board pictures" VERBATIM)
add_custom_target(gd_board_art DEPENDS ${GD_BOARD_ART_OUTPUTS})
add_dependencies(assets gd_board_art)
