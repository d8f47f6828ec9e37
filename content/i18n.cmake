# The language files: "i18n/i18n.bin" (the language list and the default texts' ids) and
# "i18n/<tag>/data.bin" per language, made by gd_makelang from i18n/languages.json.
set(GD_LANG_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/i18n/languages.json)
set(GD_LANG_OUTPUTS ${GD_ASSETS_DIR}/i18n/i18n.bin ${GD_ASSETS_DIR}/i18n/de/data.bin)
add_custom_command(OUTPUT ${GD_LANG_OUTPUTS}
  COMMAND gd_makelang ${GD_LANG_SOURCE} ${GD_ASSETS_DIR}
  DEPENDS gd_makelang ${GD_LANG_SOURCE}
  COMMENT "Making the language files" VERBATIM)
add_custom_target(gd_lang_content DEPENDS ${GD_LANG_OUTPUTS})
add_dependencies(assets gd_lang_content)
