# Demo sounds: the editor's sound table "Scene/music.bin" and the effects it names ("sounds/*.wav"),
# synthesised by gd_sounds.
set(GD_SOUND_OUTPUTS ${GD_ASSETS_DIR}/Scene/music.bin ${GD_ASSETS_DIR}/sounds/click.wav
  ${GD_ASSETS_DIR}/sounds/match.wav ${GD_ASSETS_DIR}/sounds/combo.wav)
add_custom_command(OUTPUT ${GD_SOUND_OUTPUTS}
  COMMAND gd_sounds ${GD_ASSETS_DIR}
  DEPENDS gd_sounds
  COMMENT "Making the demo sounds" VERBATIM)
add_custom_target(gd_sound_content DEPENDS ${GD_SOUND_OUTPUTS})
add_dependencies(assets gd_sound_content)
# The purchase sound of the coin effect ("sounds/ui_shop_buycoin.mp3"): the combo sound under that name
# (the audio decoder reads a sound by its content, not by its extension).
add_custom_command(OUTPUT ${GD_ASSETS_DIR}/sounds/ui_shop_buycoin.mp3
  COMMAND ${CMAKE_COMMAND} -E copy ${GD_ASSETS_DIR}/sounds/combo.wav ${GD_ASSETS_DIR}/sounds/ui_shop_buycoin.mp3
  DEPENDS ${GD_ASSETS_DIR}/sounds/combo.wav
  COMMENT "The demo purchase sound" VERBATIM)
add_custom_target(gd_purchase_sound DEPENDS ${GD_ASSETS_DIR}/sounds/ui_shop_buycoin.mp3)
add_dependencies(gd_purchase_sound gd_sound_content)
add_dependencies(assets gd_purchase_sound)
