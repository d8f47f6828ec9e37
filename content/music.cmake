# Demo sounds: the editor's sound table "Scene/music.bin" and the effects it names ("sounds/*.wav"),
# synthesised by gd_sounds, and the board's obstacle sounds.
set(GD_SOUND_OUTPUTS ${GD_ASSETS_DIR}/Scene/music.bin ${GD_ASSETS_DIR}/sounds/click.wav
  ${GD_ASSETS_DIR}/sounds/match.wav ${GD_ASSETS_DIR}/sounds/combo.wav
  # The board's obstacle sounds (WAV data under the names the game plays).
  ${GD_ASSETS_DIR}/sounds/battle_wood_break.mp3 ${GD_ASSETS_DIR}/sounds/battle_collected.mp3
  ${GD_ASSETS_DIR}/sound/block.mp3 ${GD_ASSETS_DIR}/sound/shell.mp3)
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

# The board's, the battle layer's and the screens' other sounds: the demo's match sound (the screens' "ui_"
# sounds the click) under the names the game plays, so no sound the game asks for is missing.
set(GD_DEMO_SOUND_NAMES
  music/map.mp3
  sound/add_moves.mp3
  sound/big_bomb.mp3
  sound/bomb.mp3
  sound/break.mp3
  sound/butterfly.mp3
  sound/charge.mp3
  sound/colour_ball.mp3
  sound/colour_bomb.mp3
  sound/combo_1.mp3
  sound/combo_2.mp3
  sound/combo_3.mp3
  sound/combo_4.mp3
  sound/combo_5.mp3
  sound/create_bomb.mp3
  sound/create_colour_bomb.mp3
  sound/create_line.mp3
  sound/elf.mp3
  sound/line.mp3
  sound/shuffle.mp3
  sound/swap_fail.mp3
  sounds/battle_5step_add.mp3
  sounds/battle_butterfly_die.mp3
  sounds/battle_crzk_generate.mp3
  sounds/battle_goal_get.mp3
  sounds/battle_gold_generate.mp3
  sounds/battle_hint.mp3
  sounds/battle_ice_generate.mp3
  sounds/battle_last_5step.mp3
  sounds/battle_normal_change_special.mp3
  sounds/battle_normal_die.mp3
  sounds/battle_normal_hit1.mp3
  sounds/battle_normal_hit2.mp3
  sounds/battle_normal_hit3.mp3
  sounds/battle_normal_hit4.mp3
  sounds/battle_normal_hit5.mp3
  sounds/battle_normal_hit6.mp3
  sounds/battle_normal_hit7.mp3
  sounds/battle_normal_land1.mp3
  sounds/battle_normal_land2.mp3
  sounds/battle_normal_land3.mp3
  sounds/battle_normal_land4.mp3
  sounds/battle_normal_land5.mp3
  sounds/battle_normal_move.mp3
  sounds/battle_ranse.mp3
  sounds/battle_stage_clear.mp3
  sounds/battle_stage_clear_gunsalute.mp3
  sounds/battle_stage_win.mp3
  sounds/battle_star_get.mp3
  sounds/battle_treasure_get_box.mp3
  sounds/battle_treasure_land.mp3
  sounds/battle_use_item1.mp3
  sounds/sound_5xiao_shandian.mp3
  sounds/sound_item1.mp3
  sounds/sound_item2.mp3
  sounds/sound_item3.mp3
  sounds/sound_item6.mp3
  sounds/sound_shuffle.mp3
  sounds/ui_curtain.mp3
  sounds/ui_daily_paper.mp3
  sounds/ui_gift_hit.mp3
  sounds/ui_gift_shake.mp3
  sounds/ui_guide_glasshit.mp3
  sounds/ui_heart_broken.mp3
  sounds/ui_item_get.mp3
  sounds/ui_life_get.mp3
  sounds/ui_lucky_spin.mp3
  sounds/ui_mark_fly.mp3
  sounds/ui_progress_up.mp3
  sounds/ui_roadgift_down.mp3
  sounds/ui_win_star01.mp3
  sounds/ui_win_star02.mp3
  sounds/ui_win_star03.mp3)
set(GD_DEMO_SOUND_COPIES "")
foreach(name IN LISTS GD_DEMO_SOUND_NAMES)
  if(name MATCHES "/ui_")
    set(src ${GD_ASSETS_DIR}/sounds/click.wav)
  else()
    set(src ${GD_ASSETS_DIR}/sounds/match.wav)
  endif()
  add_custom_command(OUTPUT ${GD_ASSETS_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${src} ${GD_ASSETS_DIR}/${name}
    DEPENDS ${src} VERBATIM)
  list(APPEND GD_DEMO_SOUND_COPIES ${GD_ASSETS_DIR}/${name})
endforeach()
add_custom_target(gd_demo_sound_names DEPENDS ${GD_DEMO_SOUND_COPIES})
add_dependencies(gd_demo_sound_names gd_sound_content)
add_dependencies(assets gd_demo_sound_names)

# The level music of the general settings ("music/level.mp3"): the demo's combo chord, looped.
add_custom_command(OUTPUT ${GD_ASSETS_DIR}/music/level.mp3
  COMMAND ${CMAKE_COMMAND} -E copy ${GD_ASSETS_DIR}/sounds/combo.wav ${GD_ASSETS_DIR}/music/level.mp3
  DEPENDS ${GD_ASSETS_DIR}/sounds/combo.wav
  COMMENT "The demo level music" VERBATIM)
add_custom_target(gd_level_music DEPENDS ${GD_ASSETS_DIR}/music/level.mp3)
add_dependencies(gd_level_music gd_sound_content)
add_dependencies(assets gd_level_music)
