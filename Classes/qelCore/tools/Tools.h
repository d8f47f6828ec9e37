#pragma once
// Framework tools: number parsing and printing with the standard stream rules, string splitting,
// and posting work to the GL thread.
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {
class RenderTexture;
class Node;
class RenderTexture;
class Texture2D;
}  // namespace engine

namespace fw {

class Tools {
public:
    // The longest leading number after blanks, read with the standard stream rules; 0 when there is none.
    // ("12abc" gives 12, "abc" 0, " 2.5" 2.5; "-1" read unsigned wraps as the stream does.)
    static int toInt(const std::string& s);
    static unsigned int toUInt(const std::string& s);
    static uint64_t toUInt64(const std::string& s);
    static float toFloat(const std::string& s);

    // The value written to a string stream with default formatting (floats with six significant digits,
    // enumerations as their integer value).
    template <class T>
    static std::string toString(const T& v) {
        std::ostringstream os;
        if constexpr (std::is_enum_v<T>) {
            os << static_cast<std::underlying_type_t<T>>(v);
        } else {
            os << v;
        }
        return os.str();
    }

    // Splits at any single character of delimiters. Empty pieces are kept and the piece after the last
    // separator is always added: "" gives one empty piece, ",a,,b," with "," gives "", a, "", b, "".
    // An empty delimiter set gives the whole string as one piece.
    static std::vector<std::string> split(const std::string& s, const std::string& delimiters);
    static void split(const std::string& s, std::string delimiters, std::vector<std::string>& out);
    static void split(std::string& s, std::string delimiters, std::vector<std::string>& out);

    // The one splitter of the code base; the splitting functions of the game's Tools and of the save
    // texts forward here. Appends to `out` the pieces of s between separators: a separator is any single
    // character of `separators`, or the whole text of it with SplitAt::Text. Empty pieces are kept
    // (SplitEmpty::Keep, as split above), dropped (Drop), or kept except the one after a final
    // separator (KeepButLast: "a|b|" gives a, b; "|a" gives "", a; "" gives nothing). Empty separators
    // give s as one piece (with Drop, none for an empty s).
    enum class SplitAt { AnyChar, Text };
    enum class SplitEmpty { Keep, Drop, KeepButLast };
    static void splitInto(const std::string& s, const std::string& separators, SplitAt at, SplitEmpty empty,
                          std::vector<std::string>& out);

    // The editor's layout measures y downwards from the top of the design area, the engine upwards from
    // the bottom: both return (x, H - y) with H the design height of fw::GlobleConfig.
    static engine::Vec2 ConvertPointFromGL(const engine::Vec2& p);
    static engine::Vec2 ConvertPointToGL(const engine::Vec2& p);

    // Renders node (the running scene when null) into an off-screen target of the window's pixel size,
    // cleared to transparent black, and returns the picture as a new autoreleased texture. Without
    // saveToFile, callback (when set) gets the texture and an empty name at once. With it, a process-wide
    // counter counts up and the picture is written with alpha to "ScreenShot_%04d.png" in the writable
    // path; callback then gets the texture and that file name once the file is written. Null (logged,
    // no callback) when the renderer cannot read back pixels (the headless null backend) or there is
    // nothing to draw. The pixel format: RGBA8888 keeps the alpha channel; RGB888 gives an opaque
    // picture (what was left transparent is black) and writes the file without alpha.
    enum class PixelFormat { RGBA8888, RGB888 };
    using ScreenShotCallback = std::function<void(engine::Texture2D* texture, const std::string& fileName)>;
    static engine::Texture2D* screenShot(bool saveToFile, ScreenShotCallback callback, engine::Node* node = nullptr,
                                         PixelFormat format = PixelFormat::RGBA8888);
    // The same into a given render texture (cleared to transparent black first; the node, or the running
    // scene, drawn with its own transform at the texture's pixel size): callback gets the render texture
    // and "" at once, or the file name once "ScreenShot_%04d.png" is written. Returns the render texture;
    // null (logged, no callback) without one or without anything to draw.
    using RenderTextureCallback = std::function<void(engine::RenderTexture* target, const std::string& fileName)>;
    static engine::RenderTexture* screenShot(engine::RenderTexture* target, bool saveToFile,
                                             RenderTextureCallback callback, engine::Node* node = nullptr);
    static int getScreenShotCount();

    // Runs fn once on the GL thread at the start of the next frame, after what was posted before it.
    // Safe to call from any thread.
    static void pushFunctionToTavoThread(std::function<void()> fn);
};

}  // namespace fw
