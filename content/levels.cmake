# Levels: content/levels/level_<N>.txt -> ${GD_ASSETS_DIR}/export/level_<N>.bin and the catalogue
# ${GD_ASSETS_DIR}/export/level.bin, compiled (and linted) by gd_levelc.
file(GLOB GD_LEVEL_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/levels/level_*.txt)
set(GD_LEVEL_OUTPUTS ${GD_ASSETS_DIR}/export/level.bin)
foreach(src IN LISTS GD_LEVEL_SOURCES)
  get_filename_component(n ${src} NAME_WE)
  string(REGEX REPLACE "^level_0*" "" num ${n})
  list(APPEND GD_LEVEL_OUTPUTS ${GD_ASSETS_DIR}/export/level_${num}.bin)
endforeach()
if(GD_LEVEL_SOURCES)
  add_custom_command(OUTPUT ${GD_LEVEL_OUTPUTS}
    COMMAND gd_levelc -o ${GD_ASSETS_DIR} ${GD_LEVEL_SOURCES}
    DEPENDS gd_levelc ${GD_LEVEL_SOURCES}
    COMMENT "Compiling the level sources" VERBATIM)
  add_custom_target(gd_levels DEPENDS ${GD_LEVEL_OUTPUTS})
  add_dependencies(assets gd_levels)
endif()
