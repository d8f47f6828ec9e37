# The demo clip "video/demo.mp4": two seconds of a moving test pattern, encoded by gd_makevideo.
set(GD_VIDEO_OUTPUTS ${GD_ASSETS_DIR}/video/demo.mp4)
add_custom_command(OUTPUT ${GD_VIDEO_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GD_ASSETS_DIR}/video
  COMMAND gd_makevideo ${GD_ASSETS_DIR}/video/demo.mp4
  DEPENDS gd_makevideo
  COMMENT "Making the demo clip" VERBATIM)
add_custom_target(gd_video_content DEPENDS ${GD_VIDEO_OUTPUTS})
add_dependencies(assets gd_video_content)
