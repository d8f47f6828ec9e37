# Editor data: content/gamedata/*.json -> "gamedata.bin", "Scene/questvar.bin", "Scene/scene.config" and
# "teachData.bin" in the assets folder, compiled by gd_contentc (which refuses a source the game could not
# read). "demo/shop_small.bin" is a second catalogue (only the shop's tables) with five shop products,
# fewer than the shop's places (the host: --show-form shop --shop-catalogue demo/shop_small.bin).
set(GD_GAMEDATA_SRC ${CMAKE_CURRENT_SOURCE_DIR}/gamedata)
set(GD_GAMEDATA_OUTPUTS "")
foreach(pair "gamedata.json=gamedata.bin" "questvar.json=Scene/questvar.bin" "scene_config.json=Scene/scene.config"
             "teach.json=teachData.bin"
             "shop_small.json=demo/shop_small.bin")
  string(REPLACE "=" ";" parts ${pair})
  list(GET parts 0 src)
  list(GET parts 1 dst)
  add_custom_command(OUTPUT ${GD_ASSETS_DIR}/${dst}
    COMMAND $<TARGET_FILE:gd_contentc> ${GD_GAMEDATA_SRC}/${src} ${GD_ASSETS_DIR}/${dst}
    DEPENDS gd_contentc ${GD_GAMEDATA_SRC}/${src}
    COMMENT "Compiling editor data ${dst}" VERBATIM)
  list(APPEND GD_GAMEDATA_OUTPUTS ${GD_ASSETS_DIR}/${dst})
endforeach()
add_custom_target(gamedata_content DEPENDS ${GD_GAMEDATA_OUTPUTS})
add_dependencies(assets gamedata_content)
