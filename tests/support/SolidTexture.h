#pragma once
// A texture of one colour (0xRRGGBBAA), painted by the picture writer's canvas.
#include <cstdint>

#include "PictureWriter.h"
#include "engine/render/Texture2D.h"

namespace gdtest {

inline engine::Texture2D* solidTexture(int w, int h, uint32_t rgba) {
    tools::Canvas c(w, h, rgba);
    return engine::Texture2D::createWithRawRGBA(c.rgba.data(), w, h, false);
}

}  // namespace gdtest
