#pragma once
// fw::UIRichTextSimple: the form element that shows markup text (widget type 12). It wraps one
// fw::RichText, optionally inside a scrolling list, translates its text through the language tables,
// places the laid-out text by its anchor type, and adds two tags of its own:
//   <aniplayer name=".." color="#rrggbb" action="n" scaleX=".." scaleY=".."/>  an animation in the text
//   <netImage url=".." default="local.png" width="w" height="h"/>             a downloaded picture
//
// netImage downloads only https addresses that start with an entry of the allow-list
// (netImageSettings().allowedPrefixes, empty by default: nothing is fetched and the default picture
// stays). Plain http is accepted only for a loopback host (127.0.0.1, localhost) that the allow-list
// names explicitly. The body size and the number of downloaded pictures kept are bounded by the server
// client's limits (fw::ServerFunction).
//
// When a download ends the text is laid out again by the widget whose text showed the picture (not the
// one that registered the tags last), and not at all when that widget is gone.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "qelCore/ui/UIBase.h"
#include "qelCore/ui/UIData.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UILabel.h"

namespace engine::ui {
class ListView;
class Layout;
}  // namespace engine::ui

namespace fw {

class RichText;

// A text widget: forms reach its text through UILabelBase like any label's.
class UIRichTextSimple : public CreateT<UIRichTextSimple, UILabelBase> {
public:
    static constexpr int kSourceControlType = 12;

    struct NetImageSettings {
        // Address prefixes a picture may come from, such as "https://cdn.example.com/pics/".
        std::vector<std::string> allowedPrefixes;
        // More prefixes, asked for at each check (the game reads them from its settings then).
        std::function<std::vector<std::string>()> prefixSource;
    };
    static NetImageSettings& netImageSettings();
    // Whether netImage may fetch the address under the current settings.
    static bool isNetImageAllowed(const std::string& url);

    // Code-made element (null on failure).
    static UIRichTextSimple* create(const std::string& text, const engine::Rect& rect, bool singleLine,
                                    float verticalSpace);

    UIRichTextSimple(const std::string& form, const std::string& element, const UISourceControlData& data);
    UIRichTextSimple() = default;
    ~UIRichTextSimple() override;
    bool init() override;
    bool initWith(const std::string& text, const engine::Rect& rect, bool singleLine, float verticalSpace);

    void setAnchorType(UIAnchorType type) override;
    void setString(const std::string& text) override;
    void setString(const std::string& text, bool translate);
    void setString(int n) override;
    const std::string& getString() const override { return text_; }

    engine::Size getRealSize();
    int getRenderElementsRowCount() const;
    // Registers "aniplayer" and "netImage", bound to this widget.
    void addAniPlayerTagDescription();

    RichText* getRichText() const { return richText_; }
    engine::ui::ListView* getListView() const { return listView_; }
    bool isScrollable() const { return scrollable_; }
    bool isSingleLine() const { return singleLine_; }

private:
    bool initFromData();
    void rebuild(const std::string& translated);

    bool scrollable_ = false;
    bool singleLine_ = false;
    std::string text_;
    RichText* richText_ = nullptr;
    engine::ui::ListView* listView_ = nullptr;
    engine::ui::Layout* listContainer_ = nullptr;
    int32_t boxWidth_ = 0;
    int32_t boxHeight_ = 0;
    float verticalSpace_ = 0;
    engine::Size realSizeCache_;
    // From the editor data until init.
    UISourceControlData data_;
    bool fromData_ = false;
};

// Adds the rich-text widget to the default creator table (type 12).
void addUIRichTextCreater();

}  // namespace fw
