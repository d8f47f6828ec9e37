# Tables of the skeletal animations played through the animation players: content/spine/<name>.json ->
# ${GD_ASSETS_DIR}/ANIMATION/<name>.sp (action table, boxes, sound times), compiled by gd_contentc. The
# skeletons themselves come from content/skeletons.cmake ("EFFECT/<name>.json" and ".atlas").
file(GLOB GD_SP_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/spine/*.json)
set(GD_SP_OUTPUTS "")
foreach(src IN LISTS GD_SP_SOURCES)
  get_filename_component(n ${src} NAME_WE)
  add_custom_command(OUTPUT ${GD_ASSETS_DIR}/ANIMATION/${n}.sp
    COMMAND gd_contentc ${src} ${GD_ASSETS_DIR}/ANIMATION/${n}.sp
    DEPENDS gd_contentc ${src}
    COMMENT "Compiling the skeletal animation table ${n}" VERBATIM)
  list(APPEND GD_SP_OUTPUTS ${GD_ASSETS_DIR}/ANIMATION/${n}.sp)
endforeach()
add_custom_target(gd_sp_content DEPENDS ${GD_SP_OUTPUTS})
add_dependencies(assets gd_sp_content)
