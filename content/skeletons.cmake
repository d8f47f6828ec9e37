# Skeletal animations: content/skeletons/<name>.json (readable sources) with their loose pictures in
# content/skeletons/<name>/ (painted by gd_skelpaint) become ${GD_ASSETS_DIR}/EFFECT/<name>.json,
# <name>.atlas and the packed page <name>.png, compiled (and checked) by gd_skelc.
file(GLOB GD_SKELETON_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/skeletons/*.json)
file(GLOB_RECURSE GD_SKELETON_PICTURES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/skeletons/*.png)
set(GD_SKELETON_OUTPUTS "")
foreach(src IN LISTS GD_SKELETON_SOURCES)
  get_filename_component(n ${src} NAME_WE)
  list(APPEND GD_SKELETON_OUTPUTS ${GD_ASSETS_DIR}/EFFECT/${n}.json ${GD_ASSETS_DIR}/EFFECT/${n}.atlas
    ${GD_ASSETS_DIR}/EFFECT/${n}.png)
endforeach()
if(GD_SKELETON_SOURCES)
  add_custom_command(OUTPUT ${GD_SKELETON_OUTPUTS}
    COMMAND gd_skelc -o ${GD_ASSETS_DIR}/EFFECT ${GD_SKELETON_SOURCES}
    DEPENDS gd_skelc ${GD_SKELETON_SOURCES} ${GD_SKELETON_PICTURES}
    COMMENT "Compiling the skeletons" VERBATIM)
  add_custom_target(gd_skeletons DEPENDS ${GD_SKELETON_OUTPUTS})
  add_dependencies(assets gd_skeletons)
endif()
