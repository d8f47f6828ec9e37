// fuzz_seeds ASSETS OUT: writes the seed corpus of every fuzz target into OUT/<target>/. The seeds are
// what our writers make: the demo content the content compiler built in ASSETS (pictures, sheets, fonts,
// maps, levels, clips, skeletons and their action tables, sounds, the game data), and files written here
// with the same writers for the formats the demo content does not ship (language files, ".meta"
// companions, packed images, settings stores, mailbox rows, teach files of every kind). scripts/fuzz.sh
// runs it before fuzzing; a target without seeds is an error there.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SeedMaker.h"

#include "PlayerState.h"

#include "AIFileWriter.h"
#include "LanguageFileWriter.h"
#include "MapFileWriter.h"
#include "MetaWriter.h"
#include "OutputStream.h"
#include "PackedImageWriter.h"
#include "TeachFileWriter.h"
#include "data/analytics/RDBehaviorData.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/player/MissionSystem.h"
#include "data/player/PlayerNeighbours.h"
#include "features/MailSystem.h"
#include "shop/ADs.h"
#include "engine/platform/UserDefault.h"
#include "features/SignInManager.h"
#include "qelCore/storage/KVStorage2D.h"
#include "qelCore/storage/SQLite.h"
#include "shop/PaymentLogic.h"
#include "tutorial/GuideManager.h"

namespace fs = std::filesystem;

namespace {

using seeds::Bytes;
using seeds::put;

std::string g_out;
std::map<std::string, int> g_count;

Bytes readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string flatName(const fs::path& rel) {
    std::string n = rel.generic_string();
    for (char& c : n)
        if (c == '/') c = '_';
    return n;
}

// Every file of the assets folder whose name ends in one of `endings` (and starts with `prefix`, a
// path relative to the assets folder, when given) goes to `target`.
void fromAssets(const fs::path& assets, const std::string& target, const std::vector<std::string>& endings,
                const std::string& prefix = std::string()) {
    for (const auto& e : fs::recursive_directory_iterator(assets)) {
        if (!e.is_regular_file()) continue;
        const std::string rel = fs::relative(e.path(), assets).generic_string();
        if (!prefix.empty() && rel.compare(0, prefix.size(), prefix) != 0) continue;
        for (const std::string& end : endings) {
            if (rel.size() >= end.size() && rel.compare(rel.size() - end.size(), end.size(), end) == 0) {
                put(target, flatName(rel), readFile(e.path()));
                break;
            }
        }
    }
}

void languageSeeds() {
    tools::LanguageBase base;
    base.pairs = {{"title", "Glimmerdeep"}, {"font", "fonts/main.ttf"}};
    base.fonts = {{"en", {"fonts/main.ttf"}}, {"de", {"fonts/main.ttf", "fonts/extra.ttf"}}};
    base.tags = {"en", "de", "fr"};
    base.textIds[0] = {{"Play", 1}, {"Shop", 2}};
    base.textIds[1] = {{"Start", 1}, {"Continue", 2}};
    base.textIds[3] = {{"Level %d", 9}};
    tools::LanguageTexts texts;
    texts.texts[0] = {{1, "Spielen"}, {2, "Laden"}};
    texts.texts[1] = {{1, "Anfang"}, {2, "Weiter"}};
    texts.texts[3] = {{9, "Stufe %d"}};
    Bytes b, t;
    if (!tools::writeLanguageBase(base, b) || !tools::writeLanguageTexts(texts, t)) {
        std::fprintf(stderr, "fuzz_seeds: the language writer refused the seeds\n");
        return;
    }
    // The target reads the first half as the base file and the whole input as a language file.
    auto pair = [](const Bytes& first, const Bytes& second) {
        Bytes out = first;
        out.insert(out.end(), second.begin(), second.end());
        return out;
    };
    put("lang_file", "base_twice", pair(b, b));
    put("lang_file", "texts_twice", pair(t, t));
    Bytes padded = t;
    padded.resize(std::max(t.size(), b.size()), 0);
    put("lang_file", "base_then_texts", pair(b, padded));
    put("lang_file", "texts", t);
}

void metaSeeds() {
    struct Case {
        uint16_t mask;
        int8_t head;
        const char* first;
        const char* second;
    } cases[] = {{0, 0, "a.part", "b.part"},
                 {0x1234, 2, "img/first.part", "img/second.part"},
                 {0x44, -3, "deep/folder/one.p1", "two.p2"},
                 {0xFFFF, 127, "x", "y"}};
    int n = 0;
    for (const Case& c : cases) {
        Bytes out;
        if (tools::writeMetaCompanion(out, c.mask, c.head, c.first, c.second))
            put("meta_companion", "companion" + std::to_string(n++), out);
    }
}

void packedImageSeeds(const fs::path& assets) {
    int n = 0;
    for (const char* pic : {"img/star.png", "img/1.png", "demo/ui_ball.png", "img/gamebg.jpg"}) {
        const Bytes file = readFile(assets / pic);
        if (file.empty()) continue;
        put("packed_image", "whole" + std::to_string(n), tools::packImageWhole(file));
        Bytes stripped;
        if (tools::packPngStripped(file, stripped)) put("packed_image", "stripped" + std::to_string(n), stripped);
        ++n;
    }
}

void storeSeeds() {
    auto& store = engine::UserDefault::getInstance();
    store.setFilePath("/nonexistent-gd-fuzz-seeds/UserDefault.txt");  // memory only
    store.setIntegerForKey("Gold", 777);
    store.setStringForKey("BoosterCount", "1,2,3,4,5,6,7,8,9,");
    store.setStringForKey("LevelStars", "3,2,0,");
    store.setStringForKey("LevelScore", "5000,4000,0,");
    store.setBoolForKey("IsNewPlayer", false);
    store.setFloatForKey("MusicVolume", 0.75f);
    store.setDoubleForKey("LastSeen", 1767225600.25);
    store.setStringForKey("Escaped\tkey", "line one\nline two\\ with a tab\t");
    const std::string text = store.serialize();
    put("settings_store", "store", text);
    put("saved_state", "store", text);
    // An older store: no header and no end marker.
    std::string older;
    for (size_t at = text.find('\n') + 1; at < text.size();) {
        const size_t nl = text.find('\n', at);
        const std::string line = text.substr(at, nl - at);
        if (line.rfind("# end ", 0) != 0) older += line + "\n";
        at = nl + 1;
    }
    put("settings_store", "older_store", older);
    store.detach();
}

// A save as the game writes it: every manager of the player's state loads the empty store, takes a few
// values and saves.
void savedStateSeeds() {
    auto& store = engine::UserDefault::getInstance();
    store.setFilePath("/nonexistent-gd-fuzz-seeds/saved_state.txt");  // memory only
    static NoConfigPlatform noConfig;
    GameData::setPlatform(&noConfig);
    LevelManager::setLevelCountSource([] { return 30; });
    freshPlayerState();
    GameData* gd = GameData::getInstance();
    gd->load();
    gd->gold = 1234;
    gd->boosterStock[0] = 3;
    gd->saveAll();
    LevelManager* lm = LevelManager::getInstance();
    lm->load();
    lm->currentLevel = 12;
    lm->save();
    MissionSystem::getInstance().load();
    MissionSystem::getInstance().saveTodayMissionData();
    GuideManager::getInstance()->load();
    GuideManager::getInstance()->save();
    SignInManager::getInstance().load();
    SignInManager::getInstance().save();
    PaymentLogic::getInstance().load();
    PaymentLogic::getInstance().buyCompleteFunc("buy_60");
    put("saved_state", "played", store.serialize());
    store.detach();
    GameData::setPlatform(nullptr);
}

// Save databases written by the two-key tables: the behaviour store's tables and the mailbox.
void saveDatabaseSeeds() {
    const fs::path dir = fs::temp_directory_path() / ("gd-fuzz-seeds-db-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "kelGame.db").string();
    {
        auto db = std::make_shared<fw::SQLite>();
        if (!db->open(path.c_str())) {
            std::fprintf(stderr, "fuzz_seeds: no save database could be written\n");
            return;
        }
        fw::KVStorage2D behaviour(db, "Behavior");
        behaviour.set(0, 1, 5);
        behaviour.set(0, 24, 3);
        fw::KVStorage2D daily(db, "EveryDayBehavior");
        daily.set(2, 36, 1);
        fw::KVStorage2D levels(db, "EveryLevelBehavior");
        levels.set(12, 0, 4);
        fw::KVStorage2D mails(db, "UserMailBox");
        mails.set(1, 0, "4");
        mails.set(1, 1, "1,7");
        mails.set(1, 2, "50,2");
        mails.set(1, 3, "0,1");
        if (!behaviour.save() || !daily.save() || !levels.save() || !mails.save())
            std::fprintf(stderr, "fuzz_seeds: the save database seed was not saved\n");
    }
    put("save_database", "tables", readFile(path));
    fs::remove_all(dir);
}

void mailboxSeeds() {
    std::vector<qel::BehaviorMail> mails(3);
    mails[0].kind = 1;
    mails[0].rewards = {RewardInfo(ITEM_GOLD, 100)};
    mails[1].kind = 4;
    mails[1].rewards = {RewardInfo(ITEM_GOLD, 50), RewardInfo(ITEM_PROP_HAMMER, 2, true), RewardInfo(ITEM_PROP_PRE_LINE, 1)};
    mails[2].kind = 0;
    int n = 0;
    for (const auto& m : mails) {
        const auto row = qel::RDBehaviorData::mailToRow(m);
        std::string in = row[0];
        for (int i = 1; i < 4; ++i) in += std::string(1, '\0') + row[size_t(i)];
        put("behavior_mailbox", "mail" + std::to_string(n++), in);
    }
}

// The money path's saved texts, written by their own writers: a journal, granted orders, waiting video
// requests and a collect record (NUL between them).
void moneySeeds() {
    const std::string journal = PaymentLogic::journalText({{1, 60, ""}, {2, 100, "GPA.12-34,5"}, {7, 7001, "o"}});
    const std::string orders = PaymentLogic::ordersText({"GPA.12-34,5", "desktop-1-2"});
    const std::string requests = ADs::requestsText({{3, 1}, {7, 2}, {19, 64}});
    const std::string mails = MailSystem::listText(
        {{MailSystem::MAIL_CDKEY, {RewardInfo(ITEM_GOLD, 100), RewardInfo(ITEM_PROP_CROSS, 1, true)}},
         {MailSystem::MAIL_RETURN_GIFT, {}}});
    const std::string nul(1, '\0');
    put("money_saved_state", "all", journal + nul + orders + nul + requests + nul + mails);
    put("money_saved_state", "empty", nul + nul + nul + "v1;");
    put("money_saved_state", "nested", nul + nul + nul + "{\"a\":[[[[{\"b\":\"]]\"}]]]]}");
}

void remoteConfigSeeds(const fs::path& assets) {
    const Bytes json = readFile(assets / "raw/default.json");
    if (json.empty()) return;
    const std::string body(json.begin(), json.end());
    // Input: the key on the first line, the defaults file after it. Keys: the file's own top-level ones.
    std::vector<std::string> keys = {"", "missing"};
    for (size_t at = body.find('"'); at != std::string::npos && keys.size() < 8;) {
        const size_t end = body.find('"', at + 1);
        if (end == std::string::npos) break;
        if (body.find_first_not_of(" \t\r\n", end + 1) != std::string::npos &&
            body[body.find_first_not_of(" \t\r\n", end + 1)] == ':')
            keys.push_back(body.substr(at + 1, end - at - 1));
        at = body.find('"', end + 1);
    }
    int n = 0;
    for (const std::string& k : keys) put("remote_config", "key" + std::to_string(n++), k + "\n" + body);
}

// A teach file with every element kind, an unknown kind, fields past the schema and an empty teach.
void teachSeeds() {
    using tools::TeachField;
    tools::TeachFile f;
    f.types = {{"all", {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {"none", {}}};
    tools::TeachStep all;
    all.sourceType = 0;
    all.fields = {TeachField::number(77), TeachField::string("tap"), TeachField::rect(10, 20, 30, 40),
                  TeachField::number(1234), TeachField::pair(5, 2), TeachField::number(-3),
                  TeachField::pair(250, -50), TeachField::number(1), TeachField(), TeachField()};
    tools::TeachStep none;
    none.sourceType = 1;
    none.fields = {TeachField(), TeachField()};
    f.teaches = {{all, none}, {}};
    put("teach_file", "every_kind", tools::buildTeachFile(f));
    put("teach_file", "empty", tools::buildTeachFile(tools::TeachFile()));
    // The cell lists of the game's step types, as the demo teaches write them and as they break.
    const std::pair<const char*, const char*> cells[] = {
        {"pair", "0_3,0_4"}, {"list", "3_4,5_4"}, {"signs", "-1_2,+3_-4"}, {"junk", "3x_4,,y_,_"}, {"one", "7"}};
    for (const auto& [name, text] : cells) put("teach_cells", name, Bytes(text, text + std::strlen(text)));
}

// Map files the demo content does not ship: a build layer with extras, an unknown layer type, slopes in the
// physical grid; item files with every transform; an AI file with every parameter kind.
void mapAndAISeeds() {
    tools::MapFileSpec m;
    m.mapItemName = m.buildItemName = "seed";
    m.width = 5;
    m.height = 4;
    m.tileWidth = 16;
    m.tileHeight = 24;
    tools::MapLayerSpec ground;
    for (int i = 0; i < 20; ++i) ground.tiles.push_back(int16_t(i % 7 - 1));
    ground.properties = {{1, 1}, {65535, 2}};
    tools::MapLayerSpec unknown;
    unknown.type = 3;
    tools::MapLayerSpec build;
    build.type = 1;
    build.builds = {{0, 1, 0}, {2, 3, 1}};
    tools::MapBuildExtra e;
    e.column = 3;
    e.row = 2;
    e.rotation = 45;
    build.extras = {e};
    build.properties = {{-1, 1}, {4, 1}, {5, 2}};
    m.layers = {ground, unknown, build};
    for (int i = 0; i < 20; ++i) m.phy.push_back(int8_t(i % 2 ? 15 + i % 6 : 10 + i % 3));
    put("map_files", "layers.map", tools::buildMapFile(m));
    put("map_files", "generated.map", tools::buildMapFile(tools::generateGroundMap(12, 9, 8, 5, 3, "t0").map));
    tools::MapItemFileSpec items;
    items.textures = {"a", "b"};
    for (int i = 0; i < 8; ++i) {
        items.modules.push_back({int8_t(i % 2), int16_t(i * 8), 0, 8, 8});
        items.items.push_back({int16_t(i), int8_t(i)});
    }
    put("map_files", "items.mitem", tools::buildMapItemFile(items));
    tools::BuildItemFileSpec b;
    b.textures = {"c"};
    b.modules = {{0, 0, 0, 8, 12}, {0, 8, 0, 4, 4}};
    b.groups = {{1, 2}, {}};
    b.builds = {{{0, 1, 2, 0}, {1, -3, 4, 6}}, {{1, 0, 0, 7}}};
    put("map_files", "builds.bitem", tools::buildBuildItemFile(b));

    using tools::AIParamSpec;
    tools::AIFileSpec ai;
    ai.conditionSchemas = {{1, {0, 1, 2, 3, 4, 5, 6}}, {2, {}}};
    ai.actionSchemas = {{3, {6, 3}}};
    tools::AIBlockSpec block;
    block.conditions = {{1, 1,
                         {AIParamSpec::of(70000), AIParamSpec::of("a"), AIParamSpec::of(-2), AIParamSpec::of("b"),
                          AIParamSpec::of(3), AIParamSpec::of(std::vector<int32_t>{4, 5}),
                          AIParamSpec::of(std::vector<int32_t>{6, 7, 8})}},
                        {2, 0, {}},
                        {9, -1, {}}};
    block.actions = {{3, 0, {AIParamSpec::of(std::vector<int32_t>{}), AIParamSpec::of("go")}}};
    block.secondActions = {{4, 0, {}}};
    ai.types = {{"all", {{"s", {block, tools::AIBlockSpec()}}}}, {"empty", {}}};
    put("ai_file", "every_kind.ai", tools::buildAIFile(ai));
    put("ai_file", "empty.ai", tools::buildAIFile(tools::AIFileSpec()));
}

}  // namespace

namespace seeds {

bool put(const std::string& target, const std::string& name, const Bytes& data) {
    const fs::path dir = fs::path(g_out) / target;
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    if (!out) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", (dir / name).c_str());
        return false;
    }
    ++g_count[target];
    return true;
}

bool put(const std::string& target, const std::string& name, const std::string& text) {
    return put(target, name, Bytes(text.begin(), text.end()));
}

}  // namespace seeds

// The data-file reader's target: every read in turn over values written by the format writer, then the
// same reads run past the end, a reset and the reads again; and every binary data file of the demo.
void inputStreamSeeds(const fs::path& assets) {
    tools::OutputStream data;
    data.WriteUInt8(7);
    data.WriteJInt16(-2);
    data.WriteJInt32(0x12345678);
    data.WriteJInt64(-1234567890123LL);
    data.WriteInt32(77);
    data.WriteJInt16(300);
    data.WriteBool(true);
    data.WriteJFloat(12.34f);
    data.WriteStringUTF8("glyph");
    data.WriteEncryptStringUTF8("secret", 0x5A);
    data.WriteArray1Int32({1, -2, 3});
    data.WriteArray2Int16({{1, 2}, {}, {-3}});
    const Bytes reads = {0, 1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 9, 3, 2, 2, 2, 10, 8, 20, 7, 250, 7, 9, 2, 2};
    Bytes seed;
    seed.push_back(static_cast<uint8_t>(reads.size()));
    seed.insert(seed.end(), reads.begin(), reads.end());
    seed.insert(seed.end(), data.bytes().begin(), data.bytes().end());
    put("input_stream", "every_read", seed);
    // No data at all: the stream over an empty buffer.
    Bytes empty;
    empty.push_back(static_cast<uint8_t>(reads.size()));
    empty.insert(empty.end(), reads.begin(), reads.end());
    put("input_stream", "no_data", empty);
    fromAssets(assets, "input_stream", {".bin"});
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds ASSETS OUT\n");
        return 2;
    }
    const fs::path assets = argv[1];
    g_out = argv[2];
    if (!fs::is_directory(assets)) {
        std::fprintf(stderr, "fuzz_seeds: %s is not the built assets folder\n", argv[1]);
        return 1;
    }
    fromAssets(assets, "image_decode", {".png", ".jpg"});
    fromAssets(assets, "plist_sheet", {".plist"});
    fromAssets(assets, "particle_plist", {".plist"}, "particles/");
    fromAssets(assets, "fnt_font", {".fnt"});
    fromAssets(assets, "tmx_reader", {".tmx"});
    fromAssets(assets, "level_file", {".bin"}, "export/");
    inputStreamSeeds(assets);
    fromAssets(assets, "gamedata", {"gamedata.bin"});
    fromAssets(assets, "questvar", {"Scene/questvar.bin"});
    fromAssets(assets, "sceneconfig", {"Scene/scene.config"});
    fromAssets(assets, "sound_list", {"Scene/music.bin"});
    fromAssets(assets, "particle_file", {"ParticleEx/particle.bin"});
    fromAssets(assets, "flyer_file", {"Scene/flyer.bin"});
    fromAssets(assets, "action_file", {"gameaction.bin"});
    fromAssets(assets, "teach_file", {"teachData.bin"});
    fromAssets(assets, "map_files", {".map", ".mitem", ".bitem"}, "MAP/");
    fromAssets(assets, "ai_file", {".ai"}, "AI/");
    mapAndAISeeds();
    teachSeeds();
    fromAssets(assets, "actor_file", {".actor"});
    fromAssets(assets, "sp_file", {".sp"}, "ANIMATION/");
    fromAssets(assets, "skeleton_json", {".json"}, "EFFECT/");
    fromAssets(assets, "skeleton_atlas", {".atlas"}, "EFFECT/");
    fromAssets(assets, "video_decode", {".mp4"});
    fromAssets(assets, "audio_decode", {".wav"});
    fromAssets(assets, "packed_image", {".bin"}, "vfs/");
    packedImageSeeds(assets);
    languageSeeds();
    metaSeeds();
    storeSeeds();
    savedStateSeeds();
    saveDatabaseSeeds();
    mailboxSeeds();
    moneySeeds();
    remoteConfigSeeds(assets);
    fromAssets(assets, "ui_form_file", {"UI/uiform.bin"});
    fromAssets(assets, "ui_control_file", {"UI/uicontrol.bin"});
    seeds::readerShapeSeeds();
    seeds::uiLayoutSeeds();
    for (const auto& [target, n] : g_count) std::printf("fuzz_seeds: %s: %d\n", target.c_str(), n);
    return 0;
}
