# Particle effects: content/particles/particle.json -> "ParticleEx/particle.bin" and flyer.json ->
# "Scene/flyer.bin" (gd_contentc), the effects' pictures "particles/*.png" (gd_particlepics) and the
# engine particle descriptions content/particles/plist/*.plist -> "particles/*.plist" (copied).
set(GD_PARTICLE_SRC ${CMAKE_CURRENT_LIST_DIR}/particles)
set(GD_PARTICLE_OUTPUTS ${GD_ASSETS_DIR}/ParticleEx/particle.bin ${GD_ASSETS_DIR}/Scene/flyer.bin)
add_custom_command(OUTPUT ${GD_ASSETS_DIR}/ParticleEx/particle.bin
  COMMAND $<TARGET_FILE:gd_contentc> ${GD_PARTICLE_SRC}/particle.json ${GD_ASSETS_DIR}/ParticleEx/particle.bin
  DEPENDS gd_contentc ${GD_PARTICLE_SRC}/particle.json
  COMMENT "Compiling the particle effects" VERBATIM)
add_custom_command(OUTPUT ${GD_ASSETS_DIR}/Scene/flyer.bin
  COMMAND $<TARGET_FILE:gd_contentc> ${GD_PARTICLE_SRC}/flyer.json ${GD_ASSETS_DIR}/Scene/flyer.bin
  DEPENDS gd_contentc ${GD_PARTICLE_SRC}/flyer.json
  COMMENT "Compiling the particle description table" VERBATIM)
set(GD_PARTICLE_PICS ${GD_ASSETS_DIR}/particles/dot.png ${GD_ASSETS_DIR}/particles/star.png
  ${GD_ASSETS_DIR}/particles/sparkle.png)
add_custom_command(OUTPUT ${GD_PARTICLE_PICS}
  COMMAND gd_particlepics ${GD_ASSETS_DIR}
  DEPENDS gd_particlepics
  COMMENT "Making the particle pictures" VERBATIM)
file(GLOB GD_PARTICLE_PLISTS CONFIGURE_DEPENDS ${GD_PARTICLE_SRC}/plist/*.plist)
foreach(f IN LISTS GD_PARTICLE_PLISTS)
  get_filename_component(n ${f} NAME)
  add_custom_command(OUTPUT ${GD_ASSETS_DIR}/particles/${n}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${GD_ASSETS_DIR}/particles/${n} DEPENDS ${f} VERBATIM)
  list(APPEND GD_PARTICLE_OUTPUTS ${GD_ASSETS_DIR}/particles/${n})
endforeach()
add_custom_target(particle_content DEPENDS ${GD_PARTICLE_OUTPUTS} ${GD_PARTICLE_PICS})
add_dependencies(assets particle_content)
