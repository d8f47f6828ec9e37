// The demo forms of the built assets: every form builds with a creator for each widget type and logs no
// error, and the elements the game's screens look for are found by name.
#include <cctype>
#include <filesystem>

#include "support/Files.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

// Stands in for every widget type: placed from the layout like the real widgets.
class PlacedWidget : public fw::UIBase {
public:
    PlacedWidget(const std::string& form, const std::string& control, const fw::UISourceControlData&) {
        setUIElementName(form, control);
        placeFromLayout();
    }
};

class UIDemoForms : public UITest {};

TEST_F(UIDemoForms, EveryFormBuildsWithoutALoggedError) {
    engine::FileUtils::getInstance().setSearchPaths({GD_ASSETS_DIR});
    ASSERT_TRUE(ui().initUIDataWithFile("UI/uiform.bin"));
    ASSERT_TRUE(ui().initUIControlDataWithFile("UI/uicontrol.bin"));
    EXPECT_EQ(ui().getSchemas().size(), static_cast<size_t>(fw::kUISourceControlTypeCount));
    for (int t = 0; t < fw::kUISourceControlTypeCount; ++t) {
        EXPECT_EQ(ui().getSchemas()[t].typeName, fw::uiSourceControlClassName(t));
        ui().registerUIControlCreateFunc(t, fw::makeUIControlCreater<PlacedWidget>());
    }
    ui().initUISystem(scene);
    const char* forms[] = {"cover", "zhuanchang", "map_b", "standby_b", "tower_tl", "tower", "battleui_b", "goal", "it_ls_b",
                           "item_use", "option_2", "more_5", "retry_1", "win_b", "lucky_shop", "mail_get"};
    std::vector<std::string> errors;
    engine::setLogSink([&](engine::LogLevel level, const std::string& line) {
        if (level >= engine::LogLevel::Warning) errors.push_back(line);
    });
    for (const char* name : forms) {
        fw::UIBase* form = ui().popUpFormByName(name, false);
        ASSERT_NE(form, nullptr) << name;
        EXPECT_FALSE(form->getElements().empty()) << name;
    }
    tick(30);
    engine::setLogSink(nullptr);
    EXPECT_TRUE(errors.empty()) << errors.front();
    // Elements the screens reach by name.
    const std::pair<const char*, const char*> named[] = {{"battleui_b", "tb1"}, {"battleui_b", "bt12"},
                                                         {"mail_get", "bt5"}, {"option_2", "bt5"}, {"goal", "or3"}};
    for (auto [form, element] : named) {
        fw::UIBase* f = ui().getPopUpForm<fw::UIBase>(form);
        ASSERT_NE(f, nullptr) << form;
        EXPECT_NE(f->findChildByName(form, element), nullptr) << form << " " << element;
    }
    engine::FileUtils::getInstance().reset();
}

// No language is read at start, so a label shows its editor text as it stands: a demo text that is a
// language key ("battle_moves") would be shown raw on the screen.
TEST(UIDemoFormSources, LabelsCarryTheTextTheyShow) {
    // A key: lower-case words joined by underscores, such as "battle_moves".
    auto isKey = [](const std::string& t) {
        bool underscore = false;
        for (char c : t) {
            if (c == '_') underscore = true;
            else if (!std::islower(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c))) return false;
        }
        return underscore && std::islower(static_cast<unsigned char>(t.front())) && t.back() != '_';
    };
    int files = 0;
    for (const auto& f : std::filesystem::directory_iterator(std::string(GD_SOURCE_DIR) + "/content/ui/forms")) {
        ++files;
        const std::string text = gdtest::readText(f.path().string());
        for (const char* field : {"\"text\": \"", "\"placeholder\": \""}) {
            for (size_t at = text.find(field); at != std::string::npos; at = text.find(field, at + 1)) {
                const size_t from = at + std::string(field).size(), to = text.find('"', from);
                const std::string value = text.substr(from, to - from);
                if (!value.empty() && isKey(value)) ADD_FAILURE() << f.path().filename() << " shows the key " << value;
            }
        }
    }
    EXPECT_GT(files, 10);
}

}  // namespace
}  // namespace uitest
