# Demo clip animations: content/clips/<name>.json -> ${GD_ASSETS_DIR}/ANIMATION/<name>.actor, compiled by
# gd_contentc; their pictures, packed images "vfs/clip_*.bin", are painted by gd_makeclips. The pictures
# that forms draw side by side lie on one sheet, "vfs/clip_ui.bin" (tools/lib/ClipSheets.h): the compiler
# (--pack-clips) points the clips at it, so their layers draw in one call. Form pictures drawn beside the
# clips lie on it too, as the frames of its list "vfs/clip_ui.plist".
file(GLOB GD_CLIP_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/clips/*.json)
set(GD_CLIP_OUTPUTS "")
foreach(src IN LISTS GD_CLIP_SOURCES)
  get_filename_component(n ${src} NAME_WE)
  add_custom_command(OUTPUT ${GD_ASSETS_DIR}/ANIMATION/${n}.actor
    COMMAND gd_contentc ${src} ${GD_ASSETS_DIR}/ANIMATION/${n}.actor --pack-clips
    DEPENDS gd_contentc ${src}
    COMMENT "Compiling the clip animation ${n}" VERBATIM)
  list(APPEND GD_CLIP_OUTPUTS ${GD_ASSETS_DIR}/ANIMATION/${n}.actor)
endforeach()
set(GD_CLIP_PICTURES "")
foreach(sheet ui title loading glow praise)
  list(APPEND GD_CLIP_PICTURES ${GD_ASSETS_DIR}/vfs/clip_${sheet}.bin)
endforeach()
# The form pictures painted onto "clip_ui" as well (the panel, the bar track, the digit page) are its frames.
list(APPEND GD_CLIP_PICTURES ${GD_ASSETS_DIR}/vfs/clip_ui.plist)
add_custom_command(OUTPUT ${GD_CLIP_PICTURES}
  COMMAND gd_makeclips ${GD_ASSETS_DIR}
  DEPENDS gd_makeclips
  COMMENT "Painting the demo clip pictures" VERBATIM)
add_custom_target(gd_clip_content DEPENDS ${GD_CLIP_OUTPUTS} ${GD_CLIP_PICTURES})
add_dependencies(assets gd_clip_content)
