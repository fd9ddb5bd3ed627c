// The demo's built data: data.pack holds every file the demo's settings,
// cursor, console and first screen name, and the staging folder matches it.
#include "PackReader.h"
#include "support/TestPaths.h"

#include "core/ConfigTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

#ifdef TEST_DATA_PACK
// The pack and staging paths come from compile definitions. Without TEST_DATA_PACK both tests skip
// before using these empty paths.
constexpr bool kDataBuilt = true;
const std::string kPack = TEST_DATA_PACK;
const std::string kStaging = TEST_DATA_STAGING;
#else
constexpr bool kDataBuilt = false;
const std::string kPack;
const std::string kStaging;
#endif

// Each byte is cast to unsigned char before std::tolower, because passing a negative char is
// undefined. File names are lowered before they are compared with the pack's listing.
std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Takes the name from each listing line as the text before its first tab, so "gui/a.scene\t123\n"
// yields "gui/a.scene". A failed PackList is only recorded, and the set holds whatever the listing
// held.
std::set<std::string> PackNames() {
    std::string listing, error;
    EXPECT_TRUE(PackList(kPack, listing, error)) << error;
    std::set<std::string> names;
    size_t at = 0;
    while (at < listing.size()) {
        const size_t end = listing.find('\n', at);
        const std::string line = listing.substr(at, end - at);
        names.insert(line.substr(0, line.find('\t')));
        // For a last line with no newline, find returns npos and substr runs to the end. Setting
        // at to the listing's size then ends the loop.
        at = end == std::string::npos ? listing.size() : end + 1;
    }
    return names;
}

// Every value of the keys of a staged key/value file for which `wanted` says yes.
std::vector<std::string> Values(const std::string& file, bool (*wanted)(const std::string& key)) {
    // Reads the staged copy, not the pack. A failed Load is recorded without stopping, and
    // whatever the table holds is still scanned.
    ConfigTable table;
    EXPECT_TRUE(table.Load((kStaging + "/" + file).c_str())) << file;
    std::vector<std::string> values;
    for (int32_t i = 0; i < table.Count(); ++i) {
        const ConfigTable::Entry& entry = table.At(i);
        if (!wanted(entry.key.CStr())) {
            continue;
        }
        // A key can carry several values, and all of them are collected.
        for (const String& value : entry.values) {
            values.emplace_back(value.CStr());
        }
    }
    return values;
}

bool StartsWith(const std::string& text, const char* start) {
    return text.rfind(start, 0) == 0;
}

} // namespace

TEST(DemoDataTest, PackHoldsEveryFileTheDemoNames) {
    if (!kDataBuilt) {
        GTEST_SKIP() << "the data build is off (DUNHAVEN_DATA)";
    }
    ASSERT_TRUE(fs::exists(kPack));
    const std::set<std::string> names = PackNames();
    // Keys with these prefixes name files. Cursor_Hotspots and any key containing "Pos" hold
    // numbers, so they are left out. Font keys count only when TEST_DATA_FONTS is defined.
    std::vector<std::string> named = Values("config/globals.scene", [](const std::string& key) {
        const bool font = StartsWith(key, "demo.Font_");
        const bool media = StartsWith(key, "demo.Sound_") || StartsWith(key, "demo.Music_") ||
                           StartsWith(key, "demo.Cursor_") || StartsWith(key, "demo.LoadScreen_") ||
                           key == "demo.DiaryMenu_LockedIcon";
        const bool numbers = key == "demo.Cursor_Hotspots" || key.find("Pos") != std::string::npos;
#ifdef TEST_DATA_FONTS
        return (font || media) && !numbers;
#else
        return media && !numbers && !font;
#endif
    });
    // Guards against a filter that matches nothing, which would make the checks below pass without
    // checking anything.
    EXPECT_GT(named.size(), 60u);
    for (const std::string& file : Values("config/cursor.config", [](const std::string& key) { return key == "Sprite"; })) {
        named.push_back(file);
    }
    for (const std::string& file :
         Values("gui/WelcomePanel.scene", [](const std::string& key) { return key.find(".SpritePath") != std::string::npos; })) {
        named.push_back(file);
    }
#ifdef TEST_DATA_FONTS
    for (const std::string& file : Values("config/console.config", [](const std::string& key) { return key == "Font"; })) {
        named.push_back(file);
    }
#endif
    // The files read above must themselves be packed.
    named.push_back("gui/IntroScreen.scene");
    named.push_back("gui/WelcomePanel.scene");
    named.push_back("config/globals.scene");
    named.push_back("text/str.config");
    for (const std::string& file : named) {
        // Each named file must be both in the pack (compared in lower case) and in the staging
        // folder.
        EXPECT_TRUE(names.count(Lower(file))) << file << " is named but not in data.pack";
        EXPECT_TRUE(fs::exists(kStaging + "/" + file)) << file << " is not staged";
    }
    // Nothing of the recipes or the build itself is packed.
    for (const std::string& name : names) {
        EXPECT_FALSE(StartsWith(name, "recipes/")) << name;
        // Pack names are compared lowered, so this also rejects "CMakeLists.txt".
        EXPECT_NE(name, "cmakelists.txt");
    }
}

TEST(DemoDataTest, StagingFolderAndPackHoldTheSameFiles) {
    if (!kDataBuilt) {
        GTEST_SKIP() << "the data build is off (DUNHAVEN_DATA)";
    }
    std::set<std::string> staged;
    for (const auto& entry : fs::recursive_directory_iterator(kStaging)) {
        if (entry.is_regular_file()) {
            // generic_string gives forward slashes on every platform, matching the pack's names.
            // Directories are skipped.
            staged.insert(Lower(fs::relative(entry.path(), kStaging).generic_string()));
        }
    }
    // Set equality fails both on files missing from the pack and on extra files in it.
    EXPECT_EQ(staged, PackNames());
}
