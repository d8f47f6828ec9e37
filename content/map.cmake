# The demo map of the framework's map layers: content/map/demo_map.json -> "MAP/demo.map" with its item files
# demo_mitem.json -> "MAP/demo.mitem" and demo_bitem.json -> "MAP/demo.bitem", and the demo AI file
# demo_ai.json -> "AI/demo.ai" (gd_contentc); the pictures "vfs/map_ground.png", "vfs/map_build.png",
# "vfs/map_water.png" and "vfs/map_light.png" (gd_mapart).
set(GD_MAP_SRC ${CMAKE_CURRENT_LIST_DIR}/map)
set(GD_MAP_OUTPUTS "")
foreach(pair "demo_map.json=MAP/demo.map" "demo_mitem.json=MAP/demo.mitem" "demo_bitem.json=MAP/demo.bitem"
             "demo_ai.json=AI/demo.ai")
  string(REPLACE "=" ";" parts ${pair})
  list(GET parts 0 src)
  list(GET parts 1 dst)
  add_custom_command(OUTPUT ${GD_ASSETS_DIR}/${dst}
    COMMAND $<TARGET_FILE:gd_contentc> ${GD_MAP_SRC}/${src} ${GD_ASSETS_DIR}/${dst}
    DEPENDS gd_contentc ${GD_MAP_SRC}/${src}
    COMMENT "Compiling the demo map file ${dst}" VERBATIM)
  list(APPEND GD_MAP_OUTPUTS ${GD_ASSETS_DIR}/${dst})
endforeach()
set(GD_MAP_PICS ${GD_ASSETS_DIR}/vfs/map_ground.png ${GD_ASSETS_DIR}/vfs/map_build.png
  ${GD_ASSETS_DIR}/vfs/map_water.png ${GD_ASSETS_DIR}/vfs/map_light.png)
add_custom_command(OUTPUT ${GD_MAP_PICS}
  COMMAND gd_mapart ${GD_ASSETS_DIR}
  DEPENDS gd_mapart
  COMMENT "Drawing the demo map pictures" VERBATIM)
add_custom_target(map_content DEPENDS ${GD_MAP_OUTPUTS} ${GD_MAP_PICS})
add_dependencies(assets map_content)
