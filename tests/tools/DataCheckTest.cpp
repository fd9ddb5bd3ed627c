// The data checker on small crafted data sets, one kind of finding after
// another, from loose folders and from pack archives, through its library
// and through the built tool.
#include "DataCheck.h"
#include "support/TestPaths.h"
#include "CheckReport.h"
#include "PackReader.h"
#include "PackWriter.h"
#include "PngWriter.h"

#include "core/ClassRegistry.h"
#include "core/Link.h"
#include "io/PackArchive.h"
#include "support/TestEnvironment.h"
#include "support/ToneEncoder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

// An element with an element link, as controls have them.
class Door : public Element {
    // Gives Door the class identity of an Element subclass, under the type name that
    // RegisterDoor's entry and the scenes' "Type = Door" lines use.
    ENGINE_CLASS(Door, Element)

public:
    // Declares the one-item property "Handle" and binds it to the Handle link. A Door whose scene
    // sets no Handle is still checked: the LinksAndPicturesThatDoNotResolve expectations show the
    // link falling back to the name "handle".
    Door() { DeclareNamedString("Handle", Handle, 1, this); }
    // Typed to Widget. A Handle that names an Element is therefore reported with its actual class,
    // as for "side" below, and is not taken as a match.
    Link<Widget> Handle;
};

// Check passes this as options.registerMoreClasses, so the checker knows Door beside its own
// classes. The first test expects RegisteredClasses() to be empty afterwards, so the registration
// lasts only for one check.
void RegisterDoor() {
    RegisterClass("Door", MakeObject<Door>, "Test");
}

using Files = std::map<std::string, std::string>;

// Returns real encoded sound bytes, not a placeholder. The Sound_BadClick expectation shows that a
// file which is not Ogg Vorbis fails to load, so the clean data set's music/theme.ogg needs
// genuine content to draw no finding. Keeping it at 0.05 seconds keeps the data set small.
std::string Tone() {
    testing_support::Tone tone;
    tone.seconds = 0.05;
    return testing_support::EncodeTone(tone);
}

// Writes a 2 × 2 picture to picture.png in the current folder and reads the bytes back.
// EXPECT_TRUE reports a failed write but does not stop the test, so the caller then gets whatever
// ReadFile returns.
std::string PngBytes() {
    // Sixteen bytes: four pixels of four bytes each, matching the width and height of 2 passed to
    // WritePng. The fonts rely on this size: a 2 × 2 picture holds exactly one 2 × 2 glyph cell.
    const uint8_t pixels[4 * 4] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 9, 9, 9, 255};
    std::string error;
    EXPECT_TRUE(WritePng("picture.png", pixels, 2, 2, error)) << error;
    return ReadFile("picture.png");
}

// What every data set must hold because the game reads it on its way to the
// first screen: the cursor pictures and configuration, two fonts and the
// paused caption. Given through settings so they can point at few files.
const char* const kSettingsEveryGameReads = "settings.Cursor_Default = gui/logo.png;\n"
                                            "settings.Cursor_Default = gui/logo.png;\n"
                                            "settings.Cursor_Link = gui/logo.png;\n"
                                            "settings.Cursor_Link = gui/logo.png;\n"
                                            "settings.Cursor_Exit = gui/logo.png;\n"
                                            "settings.Cursor_Exit = gui/logo.png;\n"
                                            "settings.Cursor_Use = gui/logo.png;\n"
                                            "settings.Cursor_Use = gui/logo.png;\n"
                                            "settings.Cursor_Info = gui/logo.png;\n"
                                            "settings.Cursor_Info = gui/logo.png;\n"
                                            "settings.Font_HeaderText = fonts/plain.config;\n"
                                            "settings.Font_DialogueText = fonts/plain.config;\n"
                                            "settings.String_GamePaused = str.paused;\n"
                                            "settings.LoadScreen_Frame = gui/logo.png;\n"
                                            "settings.LoadScreen_Fill = gui/logo.png;\n"
                                            "settings.LoadScreen_Overlay = gui/logo.png;\n";

// A small data set that is clean: settings, a string table, a screen-like
// scene showing a picture, a font, the cursor, and a level whose files the
// level list names.
Files CleanData() {
    // One picture is shared by fonts/plain.png, gui/logo.png, the garden's stone2.png and
    // icon.png. The stone's path "stone%d.png" with FrameIndex 2 resolves to stone2.png, and the
    // single Levels entry "garden" is what makes the garden's scene and script count as used.
    const std::string png = PngBytes();
    // Twelve paths and three scene files: globals, Title and garden. These are the counts the
    // first test expects in filesListed, scenesChecked and the summary line.
    return {
        {"config/globals.scene", std::string("Widget = settings;\n"
                                             "settings.Type = Globals;\n"
                                             "settings.String_Ok = str.ok;\n"
                                             "settings.Music_Game = music/theme.ogg;\n"
                                             "settings.Path_DunhavenUI = gui/Title.scene;\n"
                                             "settings.Levels = garden;\n"
                                             "settings.LevelCount = 1;\n") +
                                     kSettingsEveryGameReads},
        {"config/cursor.config", "Sprite = gui/logo.png;\nHotspot.x = 1;\n"},
        {"text/str.config", "ok = OK;\npaused = Paused;\n"},
        {"fonts/plain.config", "ImagePath = fonts/plain.png;\nHeight = 2;\nGlyph = 65 2;\n"},
        {"fonts/plain.png", png},
        {"music/theme.ogg", Tone()},
        {"gui/Title.scene", "Widget = logo;\n"
                            "Widget = frame;\n"
                            "logo.Type = Bitmap;\n"
                            "logo.SpritePath = gui/logo.png;\n"
                            "logo.Position = 10;\n"
                            "logo.Position = 20;\n"
                            "logo.Parent = frame;\n"
                            "frame.Type = Widget;\n"},
        {"gui/logo.png", png},
        {"levels/garden/garden.scene",
         "Widget = stone;\nstone.Type = Bitmap;\nstone.SpritePath = levels/garden/stone%d.png;\n"
         "stone.FrameIndex = 2;\n"},
        {"levels/garden/stone2.png", png},
        {"levels/garden/garden.lua", "-- script\n"},
        {"icon.png", png},
    };
}

// Only adds or overwrites files and never deletes any. A file written by an earlier call in the
// same test stays on disk. ASSERT_TRUE leaves only this helper on failure, so the calling test
// goes on to check whatever was written.
void WriteData(const std::string& root, const Files& files) {
    for (const auto& [path, bytes] : files) {
        ASSERT_TRUE(WriteFile(root + "/" + path, bytes)) << path;
    }
}

// Formats each finding in report order. Every expectation below therefore compares exactly the
// text a user would see, in the order the checker reports it.
std::vector<std::string> Lines(const CheckReport& report) {
    std::vector<std::string> lines;
    for (const Finding& finding : report.Findings()) {
        lines.push_back(CheckReport::FormatLine(finding));
    }
    return lines;
}

// Each line ends with a newline, so an empty list joins to "". Comparing two joined texts shows a
// mismatch line by line in the failure output.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// Runs the library check on a folder or a pack archive, with Door registered. A failing run is
// reported through EXPECT_TRUE together with its error text, and the (possibly partial) report is
// still returned so the test can continue.
CheckReport Check(const std::string& data) {
    DataCheckOptions options;
    options.data = data;
    options.registerMoreClasses = RegisterDoor;
    CheckReport report;
    std::string error;
    EXPECT_TRUE(RunDataCheck(options, report, error)) << error;
    return report;
}

// The clean data set with `changes` applied (an empty text removes a file).
CheckReport CheckChanged(const Files& changes) {
    // Starts from the clean set each time. An empty text means "leave this file out", so a change
    // cannot write an empty file. Leaving a file out only stops it being written: a copy already
    // on disk from an earlier call stays, which is why one test below clears the folder between
    // calls.
    Files files = CleanData();
    for (const auto& [path, bytes] : changes) {
        if (bytes.empty()) {
            files.erase(path);
        } else {
            files[path] = bytes;
        }
    }
    // Always the folder "data", relative to the current path.
    WriteData("data", files);
    return Check("data");
}

// Compares the whole joined text, so the order of findings matters and any extra finding fails the
// expectation. Called with only a report, it expects no findings at all.
#define EXPECT_FINDINGS(report, ...)                                                                         \
    EXPECT_EQ(Joined(Lines(report)), Joined(std::vector<std::string>{__VA_ARGS__}))

// The built tool, which shares its name with the library call in Check but takes one argument
// string. The status and the printed output are what the tool tests compare.
testing_support::ToolRun RunDataCheck(const std::string& arguments) {
    return testing_support::RunTool("datacheck", arguments);
}

} // namespace

// Besides the absence of findings, the check must give back what it borrowed: the current folder,
// the open archive and the class registry must be as they were before the run.
TEST(DataCheck, CleanDataSetHasNoFindingsAndEngineStateIsLeftEmpty) {
    WriteData("data", CleanData());
    const fs::path before = fs::current_path();
    CheckReport report = Check("data");
    EXPECT_FINDINGS(report);
    // The twelve entries of CleanData.
    EXPECT_EQ(report.filesListed, 12);
    EXPECT_EQ(report.scenesChecked, 3);
    // Plural forms are used for zero; the tool test further down shows the singular forms for a
    // count of one.
    EXPECT_EQ(report.Summary(), "datacheck: 12 files, 3 scene files checked: 0 errors, 0 warnings");
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_FALSE(IsArchiveOpen());
    EXPECT_TRUE(RegisteredClasses().empty());
}

TEST(DataCheck, SceneFilesThatDoNotLoadOrNameUnknownClasses) {
    CheckReport report = CheckChanged({
        {"gui/Empty.scene", "# nothing listed\nlogo.Type = Bitmap;\n"},
        {"gui/Classes.scene",
         "Widget = a;\nWidget = b;\nWidget = c;\nWidget = a;\nWidget = q;\n"
         "a.Type = Bitmap;\nb.Type = Buton;\nc.Position = 1;\nq.Type = Boss;\nq.Whatever = 1;\n"},
        {"gui/Item.widget", "Widget = one;\nWidget = two;\none.Type = Widget;\ntwo.Type = Nothing;\n"},
    });
    // In this expectation the per-element findings of a file come first, then the load failure of
    // Empty. The unused-file warnings for all three files follow every other finding.
    EXPECT_FINDINGS(
        report, "error: gui/Classes.scene: element \"b\": class \"Buton\" is not registered",
        "error: gui/Classes.scene: element \"c\" has no Type",
        "error: gui/Classes.scene: element \"a\" is listed twice under \"Widget\"",
        "warning: gui/Classes.scene: element \"q\": class \"Boss\" is not built yet, so the game skips this "
        "element",
        "error: gui/Empty.scene: does not load: it lists no elements under \"Widget\"",
        "warning: gui/Item.widget: only the first of the 2 elements listed under \"Widget\" is read "
        "(\"one\")",
        "warning: gui/Classes.scene: nothing uses this file",
        "warning: gui/Empty.scene: nothing uses this file",
        "warning: gui/Item.widget: nothing uses this file");
}

TEST(DataCheck, KeysAndValuesTheClassesDoNotTake) {
    // Every slip here is deliberate: a misspelt key, a word for a number, "yes" for a boolean,
    // four Scale items where two are taken, parents that are missing or are no widget, a key whose
    // element is not listed, and a key without an element. frame.Position = 1.5 draws no finding,
    // so Position accepts a number that is not whole.
    CheckReport report = CheckChanged({
        {"gui/Title.scene", "Widget = logo;\nWidget = frame;\nWidget = data;\n"
                            "logo.Type = Bitmap;\nlogo.SpritePath = gui/logo.png;\n"
                            "logo.Postion = 1;\n"
                            "logo.FrameIndex = first;\n"
                            "logo.Visible = yes;\n"
                            "logo.Scale = 1;\nlogo.Scale = 1;\nlogo.Scale = 1;\nlogo.Scale = 1;\n"
                            "logo.Parent = data;\n"
                            "frame.Type = Widget;\n"
                            "frame.Parent = fram;\n"
                            "frame.Position = 1.5;\n"
                            "data.Type = Element;\n"
                            "ghost.Position = 1;\n"
                            "Loose = 1;\n"},
    });
    // The keys in the order the table sorts them.
    EXPECT_FINDINGS(
        report, "error: gui/Title.scene: key \"Loose\" belongs to no element",
        "error: gui/Title.scene: Widget \"frame\": parent \"fram\" is no element of this file, so it is "
        "drawn "
        "at the top level",
        "error: gui/Title.scene: key \"ghost.Position\": no element \"ghost\" is listed under \"Widget\"",
        "error: gui/Title.scene: Bitmap \"logo\": \"FrameIndex\" item 0: \"first\" is not a whole number",
        "warning: gui/Title.scene: Bitmap \"logo\": parent Element \"data\" is no widget, so it is drawn at "
        "the top level",
        "error: gui/Title.scene: Bitmap \"logo\": Bitmap has no property \"Postion\"",
        "warning: gui/Title.scene: Bitmap \"logo\": \"Scale\" holds 2 items; the file gives 4 and the "
        "rest are ignored",
        "error: gui/Title.scene: Bitmap \"logo\": \"Visible\" item 0: \"yes\" is not true or false");
}

// Ten elements, and six faults expected: front, side, room, anim, broken and bell. quiet has no
// sound, back's Handle resolves and knob and plain are valid targets, so those give nothing.
TEST(DataCheck, LinksAndPicturesThatDoNotResolve) {
    CheckReport report = CheckChanged({
        {"gui/Doors.scene",
         "Widget = front;\nWidget = back;\nWidget = side;\nWidget = knob;\nWidget = plain;\n"
         "Widget = room;\nWidget = broken;\nWidget = anim;\nWidget = bell;\nWidget = quiet;\n"
         "bell.Type = Speaker;\nbell.Sound = audio/bell.ogg;\n"
         "quiet.Type = Speaker;\n"                   // no sound: "null"
         "front.Type = Door;\n"                      // default "handle": absent
         "back.Type = Door;\nback.Handle = knob;\n"  // resolves
         "side.Type = Door;\nside.Handle = plain;\n" // not a widget
         "knob.Type = Widget;\nplain.Type = Element;\n"
         "room.Type = Instance;\nroom.Path = rooms/none.scene;\n"
         "broken.Type = Bitmap;\nbroken.SpritePath = gui/broken.png;\n"
         "anim.Type = Bitmap;\nanim.SpritePath = gui/frame%02d.png;\nanim.FrameIndex = 7;\n"},
        {"gui/broken.png", "this is no picture"},
    });
    // Findings from elsewhere in the data set do not matter here, so each expected line is counted
    // exactly once rather than matched against the full list.
    const std::vector<std::string> lines = Lines(report);
    EXPECT_EQ(
        std::count(lines.begin(), lines.end(),
                   "error: gui/Doors.scene: Door \"front\": link \"Handle\" names no Widget \"handle\" in "
                   "this file"),
        1);
    EXPECT_EQ(
        std::count(lines.begin(), lines.end(),
                   "error: gui/Doors.scene: Door \"side\": link \"Handle\" names no Widget \"plain\" (its "
                   "class is Element)"),
        1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "error: gui/Doors.scene: Instance \"room\": scene \"rooms/none.scene\" not found"),
              1);
    // "%02d" with FrameIndex 7 gives "frame07", so the error names the expanded path and not the
    // pattern.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "error: gui/Doors.scene: Bitmap \"anim\": sprite \"gui/frame07.png\" not found"),
              1);
    // The reason the picture loader gives is not pinned down, so only the text up to the opening
    // parenthesis is matched.
    const auto broken = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind(
                   "error: gui/Doors.scene: Bitmap \"broken\": sprite \"gui/broken.png\" cannot be loaded (",
                   0) == 0;
    });
    EXPECT_NE(broken, lines.end()) << Joined(lines);
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "error: gui/Doors.scene: Speaker \"bell\": sound \"audio/bell.ogg\" not found"),
              1);
    // The six counted errors in total: four counted above, the prefixed "broken" line and bell's
    // sound. Any other error, for example one for quiet's absent sound, would raise this count.
    EXPECT_EQ(report.ErrorCount(), 6) << Joined(lines);
}

// pond's region holds the word "x". flat has four numbers, which make two points. group's format
// matches no child, since its one child is called f1. sparks names a missing sprite. dust spawns
// on a Bitmap whose own sprite is missing.
TEST(DataCheck, EffectsWithBadPolygonsFormatsNamingNoChildAndMissingParticlePictures) {
    CheckReport report = CheckChanged({
        {"gui/Effects.scene",
         "Widget = pond;\nWidget = flat;\nWidget = group;\nWidget = f1;\nWidget = sparks;\n"
         "Widget = dust;\nWidget = shapeless;\nWidget = wave;\n"
         "pond.Type = Region;\npond.Region = 0,0,10,0,x,10;\n"
         "flat.Type = Region;\nflat.Region = 0,0,10,0;\n"
         "group.Type = FrameGroup;\ngroup.format = frame%d;\n"
         "f1.Type = Widget;\nf1.Parent = group;\n"
         "sparks.Type = Emitter;\nsparks.SpritePath = gui/spark.png;\n"
         "dust.Type = Emitter;\ndust.SpritePath = gui/logo.png;\ndust.Pattern = shapeless;\n"
         "shapeless.Type = Bitmap;\nshapeless.SpritePath = gui/none.png;\n"
         "wave.Type = Oscillator;\nwave.nodes = f1;\nwave.target = Position;\n"},
    });
    const std::vector<std::string> lines = Lines(report);
    // Exactly one occurrence; the same finding reported twice fails just as a missing one does.
    auto has = [&](const std::string& line) { return std::count(lines.begin(), lines.end(), line) == 1; };
    EXPECT_TRUE(has("error: gui/Effects.scene: Region \"pond\": region \"0,0,10,0,x,10\" does not parse (an "
                    "item is not a number)"));
    EXPECT_TRUE(
        has("error: gui/Effects.scene: Region \"flat\": region \"0,0,10,0\" has fewer than 3 points"));
    EXPECT_TRUE(has("error: gui/Effects.scene: FrameGroup \"group\": format \"frame%d\" names none of its 1 "
                    "children"));
    EXPECT_TRUE(has("error: gui/Effects.scene: Emitter \"sparks\": sprite \"gui/spark.png\" not found"));
    EXPECT_TRUE(has("error: gui/Effects.scene: Emitter \"dust\": pattern \"shapeless\" has no picture to "
                    "spawn on"));
    // The bitmap's own picture, and nothing about the emitters' absent vortex or the oscillator's empty
    // nodes.
    EXPECT_EQ(report.ErrorCount(), 6) << Joined(lines);
}

// The settings the game reads with the first cursor picture replaced.
std::string SettingsEveryGameReadsWithCursor(const std::string& picture) {
    // Only the first occurrence of "gui/logo.png" is replaced. That is the first of
    // Cursor_Default's two items, which is why the findings below name "item 0" while item 1 keeps
    // the existing picture.
    std::string settings = kSettingsEveryGameReads;
    const std::string first = "gui/logo.png";
    // find cannot miss, because the constant above always holds the path being replaced.
    settings.replace(settings.find(first), first.size(), picture);
    return settings;
}

// Each setting names one kind of fault: a missing scene, a missing key in an existing table, a
// missing table, a file that exists but is no sound, missing music, and a missing cursor picture.
// Sound_Bogus names a loadable file and draws no finding.
TEST(DataCheck, SettingsNamingMissingFilesAndStrings) {
    CheckReport report = CheckChanged({
        {"config/globals.scene", "Widget = settings;\nsettings.Type = Globals;\n"
                                 "settings.String_Ok = str.okay;\n"
                                 "settings.String_Yes = menu.yes;\n"
                                 "settings.Music_Game = music/gone.ogg;\n"
                                 "settings.Sound_Bogus = music/theme.ogg;\n"
                                 "settings.Sound_BadClick = text/str.config;\n"
                                 "settings.Quests = config/none.scene;\n"
                                 "settings.Path_DunhavenUI = gui/Title.scene;\n"
                                 "settings.Levels = garden;\n" +
                                     SettingsEveryGameReadsWithCursor("gui/pointer.png")},
    });
    // Settings left at their defaults (String_No, the music of the map, ...)
    // belong to features this game does not read yet, and are not reported.
    EXPECT_FINDINGS(
        report, "error: config/globals.scene: setting \"Quests\": scene \"config/none.scene\" not found",
        "error: config/globals.scene: setting \"String_Ok\": string table \"str\" has no key \"okay\"",
        "error: config/globals.scene: setting \"String_Yes\": no string table \"menu\" holds "
        "\"menu.yes\"",
        "error: config/globals.scene: setting \"Sound_BadClick\": sound \"text/str.config\" cannot be loaded "
        "(Sound "
        "text/str.config: not an Ogg Vorbis file)",
        "error: config/globals.scene: setting \"Music_Game\": music \"music/gone.ogg\" not found",
        "error: config/globals.scene: setting \"Cursor_Default\" item 0: sprite \"gui/pointer.png\" not "
        "found");
}

// rope has both its icon items/rope.png and its name in text/item.config. hook has neither, so the
// expected messages show the paths being derived from the item name: items/hook.png and
// "item.hook". "Sound = rope creak" maps to audio/creak.ogg, and "Persist = " holds no items at
// all.
TEST(DataCheck, ItemsWithoutIconOrNameAndProductsOfUnknownIngredients) {
    CheckReport report = CheckChanged({
        {"config/items.config", "Item = rope;\nItem = hook;\nProduct = rope rope ghost;\n"
                                "Sound = rope creak;\nPersist = ;\n"},
        {"items/rope.png", PngBytes()},
        {"text/item.config", "rope = Rope;\n"},
    });
    // A line with the wrong number of items is reported with its own text and skipped, and the
    // check goes on to the next lines.
    EXPECT_FINDINGS(report,
                    "error: config/items.config: \"Persist = \" does not name the right number of items; "
                    "skipped",
                    "error: config/items.config: item \"rope\" names the sound audio/creak.ogg, which is missing",
                    "error: config/items.config: item \"hook\" has no icon items/hook.png",
                    "error: config/items.config: item \"hook\" has no display name \"item.hook\" in the "
                    "string tables",
                    "error: config/items.config: product \"rope\" needs \"ghost\", which is no item");
}

// Three listed levels: garden has files, attic has a script that ends inside a function header,
// and cellar has no folder at all. Only literal names in scripts are checked: ShowObject("gate")
// is reported, while HideObject(gate) takes a variable and is not.
TEST(DataCheck, LevelsWithoutFilesScriptsThatDoNotCompileUnnamedTreasuresAndUnknownLiteralNames) {
    // LevelCount and the three Levels entries agree. The constant supplies every setting the game
    // reads on the way to the first screen, so no default-setting errors mix in.
    const std::string settings = "Widget = settings;\nsettings.Type = Globals;\nsettings.String_Ok = str.ok;\n"
                                 "settings.Music_Game = music/theme.ogg;\n"
                                 "settings.Path_DunhavenUI = gui/Title.scene;\n"
                                 "settings.LevelCount = 3;\nsettings.Levels = garden;\nsettings.Levels = attic;\n"
                                 "settings.Levels = cellar;\n" +
                                 std::string(kSettingsEveryGameReads);
    // attic.scene's box has no SpritePath and still draws no finding, as the exact expectation
    // below shows.
    CheckReport report = CheckChanged({
        {"config/globals.scene", settings},
        {"levels/garden/garden.scene",
         "Widget = stone;\nstone.Type = Doodad;\nstone.fancyName = pebble;\n"
         "stone.SpritePath = levels/garden/stone%d.png;\nstone.FrameIndex = 2;\n"
         "stone.IconPath = levels/garden/stone2.png;\n"},
        {"levels/garden/garden.lua", "Find('stone')\nShowObject(\"gate\", false)\nHideObject(gate)\n"},
        {"levels/attic/attic.scene", "Widget = box;\nbox.Type = Bitmap;\n"},
        {"levels/attic/attic.lua", "function Initialize(\n"},
    });
    // The compile error is quoted as the Lua compiler reports it, with the script's path and the
    // line number where the input ended.
    EXPECT_FINDINGS(report,
                    "error: levels/garden/garden.lua: ShowObject(\"gate\"): the level's scene has no element "
                    "\"gate\"",
                    "error: levels/attic/attic.lua: does not compile: levels/attic/attic.lua:2: <name> or '...' "
                    "expected near '<eof>'",
                    "error: config/globals.scene: level \"cellar\" has no scene levels/cellar/cellar.scene",
                    "error: levels/garden/garden.scene: Doodad \"stone\": the treasure type \"pebble\" has no name "
                    "\"treasure.pebble\" in the string tables");
}

// For a level, the music named in its LevelOptions element is checked for existence and counts as
// used. That is why the garden's own piece draws no unused warning.
TEST(DataCheck, ALevelsMusicMustExistAndIsUsedByItsLevel) {
    // Returns a scene that stays valid apart from the music path, so any finding comes from the
    // music alone.
    const auto garden = [](const std::string& music) {
        return "Widget = stone;\nWidget = options;\nstone.Type = Bitmap;\n"
               "stone.SpritePath = levels/garden/stone%d.png;\nstone.FrameIndex = 2;\n"
               "options.Type = LevelOptions;\noptions.Music = " +
               music + ";\n";
    };
    // The content is not a real sound: only the file's presence is checked, so a present file is
    // enough to give no findings.
    EXPECT_FINDINGS(CheckChanged({{"levels/garden/garden.scene", garden("music/garden.ogg")},
                                  {"music/garden.ogg", "OggS: only its presence is checked"}}));
    // The piece written before stays in the folder, now used by nothing.
    EXPECT_FINDINGS(CheckChanged({{"levels/garden/garden.scene", garden("music/missing.ogg")}}),
                    "error: levels/garden/garden.scene: level \"garden\" plays the music music/missing.ogg, "
                    "which does not exist",
                    "warning: music/garden.ogg: nothing uses this file");
}

// Items rope, hook and brass_key, and the product grapple built from rope and hook, each with an
// icon and a name. Only the script calls are faulty: missing doodads, a link to a level with no
// scene, and a lock key no level gives. BindItem(computed) is not a literal and is ignored.
TEST(DataCheck, GadgetsNamingMissingDoodadsLinksToNoLevelAndLockKeysNoLevelGives) {
    const std::string png = PngBytes();
    CheckReport report = CheckChanged({
        {"config/items.config", "Item = rope;\nItem = hook;\nItem = brass_key;\nProduct = grapple rope hook;\n"},
        {"text/item.config", "rope = Rope;\nhook = Hook;\nbrass_key = Key;\ngrapple = Grapple;\n"},
        {"items/rope.png", png},
        {"items/hook.png", png},
        {"items/brass_key.png", png},
        {"items/grapple.png", png},
        {"levels/garden/garden.lua", "CreateLock('gate', 'gate_closed', \"gate_open\", 'brass_key')\n"
                                     "CreateLevelLink('to_shed', 'stone', 'garden_shed')\n"
                                     "CreateLevelLink('to_moon', stone, 'moon')\n"
                                     "BindItem('rope')\nBindItem(computed)\n"},
        // A sub-level: loaded with the garden because its name holds the garden's.
        {"levels/garden_shed/garden_shed.scene", "Widget = hook;\nhook.Type = Bitmap;\n"},
        {"levels/garden_shed/garden_shed.lua", "BindItem('hook')\nCreateLock('box', 'hook', 'hook', 'grapple')\n"
                                               "CreateSwitch('lever', 'lever_off', 'hook')\n"},
    });
    // The shed's lock needs grapple and draws no "no level gives" finding, while brass_key, which
    // no BindItem names, does. The shed's own BindItem('hook') resolves, because its scene lists
    // hook.
    EXPECT_FINDINGS(report,
                    "error: levels/garden/garden.lua: CreateLock(\"gate\"): the level's scene has no doodad "
                    "\"gate_closed\"",
                    "error: levels/garden/garden.lua: CreateLock(\"gate\"): the level's scene has no doodad "
                    "\"gate_open\"",
                    "error: levels/garden/garden.lua: BindItem(\"rope\"): the level's scene has no doodad \"rope\"",
                    "error: levels/garden_shed/garden_shed.lua: CreateSwitch(\"lever\"): the level's scene has no "
                    "doodad \"lever_off\"",
                    "error: levels/garden/garden.lua: CreateLevelLink leads to \"moon\", a level without a scene "
                    "levels/moon/moon.scene",
                    "error: levels/garden/garden.lua: CreateLock needs the item \"brass_key\", which no level "
                    "gives");
}

// The settings file sets only levels, the title scene and the music. Every setting the game reads
// on the way to the first screen is therefore checked through its built-in default path, and each
// default that is not in the data is an error.
TEST(DataCheck, DefaultsOfSettingsTheGameReadsMustBeInTheData) {
    CheckReport report = CheckChanged({
        {"config/globals.scene",
         "Widget = settings;\nsettings.Type = Globals;\nsettings.Levels = garden;\n"
         "settings.Path_DunhavenUI = gui/Title.scene;\nsettings.Music_Game = music/theme.ogg;\n"},
    });
    const std::vector<std::string> lines = Lines(report);
    const auto has = [&](const std::string& line) {
        return std::count(lines.begin(), lines.end(), line) == 1;
    };
    // Each cursor setting holds two pictures. This line pins the second one, item 1, of
    // Cursor_Link.
    EXPECT_TRUE(has("error: config/globals.scene: setting \"Cursor_Link\" item 1 (built-in default): sprite "
                    "\"gui/Cursor/emberlow_link.png\" not found"))
        << Joined(lines);
    EXPECT_TRUE(has("error: config/globals.scene: setting \"Font_HeaderText\" (built-in default): font "
                    "\"fonts/Times_New_Roman_20.config\" not found"))
        << Joined(lines);
    EXPECT_TRUE(has("error: config/globals.scene: setting \"String_GamePaused\" (built-in default): string "
                    "table \"str\" has no key \"game_paused\""))
        << Joined(lines);
    EXPECT_TRUE(has("error: config/globals.scene: setting \"LoadScreen_Fill\" (built-in default): sprite "
                    "\"gui/LoadScreen/fill.tga\" not found"))
        << Joined(lines);
    // Ten cursor pictures, two fonts, the caption, three loading pictures;
    // the cursor configuration is there.
    EXPECT_EQ(report.ErrorCount(), 16) << Joined(lines);
    // With no setting naming fonts/plain.config, its picture is reported unused, and it comes last
    // among the findings.
    EXPECT_EQ(lines.back(), "warning: fonts/plain.png: nothing uses this file");
}

// Four faulty references: the default cursor configuration names a missing sprite, a blank font's
// picture is not a picture, one font file is missing, and crowded declares more glyphs than its
// picture holds.
TEST(DataCheck, FontsAndTheCursorConfigurationLoadTheirPictures) {
    CheckReport report = CheckChanged({
        {"config/globals.scene",
         "Widget = settings;\nsettings.Type = Globals;\nsettings.Levels = garden;\n"
         "settings.Path_DunhavenUI = gui/Title.scene;\nsettings.Music_Game = music/theme.ogg;\n"
         "settings.String_Ok = str.ok;\n"
         "settings.Font_ItemText = fonts/crowded.config;\n"
         "settings.Font_Handwriting = fonts/none.config;\n"
         "settings.Font_ConsoleText = fonts/blank.config;\n" +
             std::string(kSettingsEveryGameReads)},
        {"fonts/crowded.config", "ImagePath = fonts/plain.png;\nHeight = 2;\nGlyph = 65 2;\nGlyph = 66 2;\n"},
        {"fonts/blank.config", "ImagePath = fonts/blank.png;\n"},
        {"fonts/blank.png", "not a picture at all"},
        {"config/cursor.config", "Sprite = gui/arrow.png;\n"},
    });
    // The lines are indexed by position from here on, so the order of these four errors is part of
    // what the test pins.
    const std::vector<std::string> lines = Lines(report);
    ASSERT_EQ(report.ErrorCount(), 4) << Joined(lines);
    // No CursorConfigPath is set, so the built-in default config/cursor.config is read, and the
    // sprite it names is checked in turn.
    EXPECT_EQ(lines[0],
              "error: config/globals.scene: setting \"CursorConfigPath\" (built-in default): cursor "
              "configuration \"config/cursor.config\": sprite \"gui/arrow.png\" not found");
    // The reason the picture loader gives is not pinned, so only the prefix up to "(" must match
    // at position 0.
    EXPECT_EQ(lines[1].rfind("error: config/globals.scene: setting \"Font_ConsoleText\": font "
                             "\"fonts/blank.config\": its picture \"fonts/blank.png\" cannot be loaded (",
                             0),
              0u)
        << lines[1];
    EXPECT_EQ(lines[2],
              "error: config/globals.scene: setting \"Font_Handwriting\": font \"fonts/none.config\" "
              "not found");
    // The 2 × 2 picture with Height 2 holds a single 2 × 2 cell. crowded's two Glyph lines need
    // two cells, so the font does not load; plain.config, with one Glyph line, loads from the same
    // picture.
    EXPECT_EQ(lines[3],
              "error: config/globals.scene: setting \"Font_ItemText\": font \"fonts/crowded.config\" "
              "does not load (Font fonts/crowded.config: 2 glyph lines but the image holds only 1 cells "
              "of 2 x 2 pixels)");
}

TEST(DataCheck, MissingSettingsFileIsAWarningAndAFileWithoutGlobalsAnError) {
    // Both files are left out. Without a settings file, the first finding is a warning and not an
    // error.
    CheckReport missing = CheckChanged({{"config/globals.scene", ""}, {"music/theme.ogg", ""}});
    const std::vector<std::string> lines = Lines(missing);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0],
              "warning: config/globals.scene: no settings file: the game runs on its built-in settings");
    // The built-in settings are checked as the game reads them.
    for (const std::string& line : lines) {
        if (line.rfind("error: ", 0) == 0) {
            EXPECT_NE(line.find("(built-in default)"), std::string::npos) << line;
        }
    }
    // Without a Levels list nothing names the garden, so its scene is left unused.
    EXPECT_EQ(
        std::count(lines.begin(), lines.end(), "warning: levels/garden/garden.scene: nothing uses this file"),
        1);
    // Clears the folder so the second run sees only the files it writes, with nothing left over
    // from the first.
    fs::remove_all("data");
    CheckReport wrong = CheckChanged(
        {{"config/globals.scene", "Widget = settings;\nsettings.Type = Widget;\n"}, {"music/theme.ogg", ""}});
    // at(0) throws if there are no findings, and gtest reports that as a failure of this test.
    EXPECT_EQ(
        Lines(wrong).at(0),
        "error: config/globals.scene: holds no Globals element, so the game keeps its built-in settings");
}

// A copy of the logo that nothing names, a note and a dot-file. Only the first two are reported;
// the dot-file draws no finding in the folder.
TEST(DataCheck, UnusedFilesAreWarningsInFoldersAndArchives) {
    Files files = CleanData();
    files["gui/old.png"] = files["gui/logo.png"];
    files["notes/todo.txt"] = "later";
    files[".hidden"] = "editor state";
    WriteData("data", files);
    CheckReport loose = Check("data");
    EXPECT_FINDINGS(loose, "warning: gui/old.png: nothing uses this file",
                    "warning: notes/todo.txt: nothing uses this file");
    EXPECT_EQ(loose.ErrorCount(), 0);

    // The dot-file is removed before packing, so the archive holds exactly the files the loose
    // check reported on, and the two finding lists can be compared whole.
    fs::remove("data/.hidden");
    std::string error;
    ASSERT_TRUE(PackCreate("data", "game.pack", error)) << error;
    CheckReport packed = Check("game.pack");
    // The archive must produce the same findings, in the same order, as the folder it was built
    // from.
    EXPECT_EQ(Joined(Lines(packed)), Joined(Lines(loose)));
    // The check closes the archive it opened, so the engine state is left as it was before the
    // run.
    EXPECT_FALSE(IsArchiveOpen());
}

// Four extra files that no scene names. Three count as used: the console configuration, the shared
// item script and the journal page of the listed level garden.
TEST(DataCheck, OptionalFilesOfTheSettingsAndJournalPagesOfListedLevelsAreUsed) {
    CheckReport report = CheckChanged({
        {"config/console.config", "Font = fonts/plain.config;\n"},
        {"config/items.lua", "-- shared item functions\n"},
        {"journal/garden.scene", "Widget = note;\nnote.Type = Widget;\n"},
        {"journal/pond.scene", "Widget = note;\nnote.Type = Widget;\n"},
    });
    // Only the page of a level the level list does not name is left over.
    EXPECT_FINDINGS(report, "warning: journal/pond.scene: nothing uses this file");
}

// frameRange 1 to 3 with "walk_%d.png" gives walk_1, walk_2 and walk_3. Only walk_3 is missing.
// The two existing frames draw no unused warning, so every frame that loads counts as used.
TEST(DataCheck, EveryFrameOfAnAnimatedMarkerLoadsAndCountsAsUsed) {
    Files files = CleanData();
    files["gui/walk_1.png"] = files["gui/logo.png"];
    files["gui/walk_2.png"] = files["gui/logo.png"];
    files["gui/Walker.scene"] = "Widget = walker;\nwalker.Type = PlayerMarker;\n"
                                "walker.sprite = gui/walk_1.png;\nwalker.framePath = gui/walk_%d.png;\n"
                                "walker.frameRange = 1;\nwalker.frameRange = 3;\n";
    WriteData("data", files);
    EXPECT_FINDINGS(Check("data"),
                    "error: gui/Walker.scene: PlayerMarker \"walker\": frame 3: sprite \"gui/walk_3.png\" not found",
                    "warning: gui/Walker.scene: nothing uses this file");
}

// The scene names GUI/Sign.PNG while the file is gui/sign.png. It must resolve in all three forms:
// the folder, the archive and a folder extracted from that archive.
TEST(DataCheck, LooseFilesAndTheArchiveFindPathsOfAnyCaseAlike) {
    Files files = CleanData();
    files["gui/sign.png"] = files["gui/logo.png"];
    files["gui/Title.scene"] = "Widget = logo;\nlogo.Type = Bitmap;\nlogo.SpritePath = GUI/Sign.PNG;\n";
    WriteData("data", files);
    EXPECT_FINDINGS(Check("data"));
    std::string error;
    ASSERT_TRUE(PackCreate("data", "data.pack", error)) << error;
    EXPECT_FINDINGS(Check("data.pack"));
    // A folder made from the archive runs like the archive.
    ASSERT_TRUE(PackExtract("data.pack", "extracted", error)) << error;
    EXPECT_FINDINGS(Check("extracted"));
}

// After packing, the gui folder is deleted, so those files exist only in the archive. The check of
// that folder finds no errors only because the data.pack inside it is read first.
TEST(DataCheck, AFolderIsReadAsTheGameReadsItTheArchiveFirst) {
    WriteData("data", CleanData());
    std::string error;
    ASSERT_TRUE(PackCreate("data", "data.pack", error)) << error;
    fs::remove_all("data/gui");
    // Changes the current folder for the whole process. It is set back below, before any further
    // relative paths are used.
    fs::current_path("data");
    ASSERT_TRUE(fs::copy_file("../data.pack", "data.pack"));
    // No argument means the current folder, and the output opens by saying the archive beside the
    // loose files is read first.
    testing_support::ToolRun here = RunDataCheck("");
    EXPECT_EQ(here.status, 0) << here.output;
    EXPECT_EQ(here.output.rfind("datacheck: reading data.pack first, then the loose files beside it\n", 0),
              0u)
        << here.output;
    fs::current_path("..");
    // Naming the folder from its parent must give the same output as running inside it.
    EXPECT_EQ(RunDataCheck("data").output, here.output);

    // Damaging the archive inside a folder yields a finding and status 1. A bad archive named
    // directly as the input yields status 2, as the next test shows.
    ASSERT_TRUE(WriteFile("data/data.pack", "damaged"));
    testing_support::ToolRun damaged = RunDataCheck("data");
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.output.find("error: data.pack: the game refuses this archive (entry count"),
              std::string::npos)
        << damaged.output;
}

// Exit status follows the worst result: 0 for none or only warnings, 1 once there is an error, 2
// when the input cannot be opened or read as an archive, or when more than one argument is given.
TEST(DataCheck, ToolPrintsOneLinePerFindingAndExitsByTheWorst) {
    WriteData("data", CleanData());
    testing_support::ToolRun clean = RunDataCheck("data");
    EXPECT_EQ(clean.status, 0) << clean.output;
    EXPECT_EQ(clean.output, "datacheck: 12 files, 3 scene files checked: 0 errors, 0 warnings\n");

    // An unused spare picture is only a warning, so the status stays 0.
    ASSERT_TRUE(WriteFile("data/gui/spare.png", ReadFile("data/gui/logo.png")));
    EXPECT_EQ(RunDataCheck("data").status, 0);
    // Rewriting the title scene to name a missing sprite adds an error. The spare picture's
    // warning remains, which gives the singular counts checked below.
    ASSERT_TRUE(WriteFile("data/gui/Title.scene", "Widget = logo;\nlogo.Type = Bitmap;\n"
                                                  "logo.SpritePath = gui/lost.png;\n"));
    testing_support::ToolRun failing = RunDataCheck("data");
    EXPECT_EQ(failing.status, 1);
    EXPECT_NE(
        failing.output.find("error: gui/Title.scene: Bitmap \"logo\": sprite \"gui/lost.png\" not found\n"),
        std::string::npos)
        << failing.output;
    // A count of one uses the singular words "error" and "warning".
    EXPECT_NE(failing.output.find(" 1 error, 1 warning\n"), std::string::npos) << failing.output;

    EXPECT_EQ(RunDataCheck("nowhere").status, 2);
    // A file named as a pack that holds no archive is refused with status 2 and the reader's
    // reason.
    ASSERT_TRUE(WriteFile("fake.pack", "not an archive"));
    testing_support::ToolRun fake = RunDataCheck("fake.pack");
    EXPECT_EQ(fake.status, 2);
    EXPECT_NE(fake.output.find("fake.pack is not a readable pack archive: entry count"), std::string::npos)
        << fake.output;
    // The system's message for the missing path is printed after the path.
    EXPECT_EQ(RunDataCheck("nowhere").output, "datacheck: cannot open nowhere: No such file or directory\n");
    // The argument string is split at the blank, and two arguments are refused with status 2.
    EXPECT_EQ(RunDataCheck("one two").status, 2);
}

#ifdef TEST_DATA_STAGING
// Built only when TEST_DATA_STAGING names a staged copy of the demo data. That data must have no
// findings at all and must hold at least one scene file.
TEST(DataCheck, DemoDataHasNoFindings) {
    CheckReport report = Check(TEST_DATA_STAGING);
    EXPECT_EQ(Joined(Lines(report)), "");
    EXPECT_GT(report.scenesChecked, 0);
}
#endif

// The welcome panel plays two animations. Only slide.anim's channels are faulty: an unknown
// element, an unknown property, an item past Position's three, and a channel with no property at
// all. still.anim is valid, and panel.Position.1 lies within range.
TEST(DataCheck, ControlFacesAndAnimationChannelsOfTheScenesThatPlayThem) {
    CheckReport report = CheckChanged({
        {"gui/Menu.scene", "Widget = menu;\nWidget = panel;\nWidget = ok;\nWidget = box;\nWidget = fancy;\n"
                           "menu.Type = WelcomePanel;\nmenu.playButton = ok;\nmenu.slideBox = box;\n"
                           "menu.showAnim = gui/slide.anim;\nmenu.hideAnim = gui/still.anim;\n"
                           "panel.Type = Bitmap;\npanel.SpritePath = gui/logo.png;\n"
                           "ok.Type = Button;\nok.UpPath = gui/logo.png;\nok.OverPath = gui/missing.png;\n"
                           "box.Type = CheckBox;\nbox.sprites = gui/logo.png;\nbox.sprites = gui/logo.png;\n"
                           "box.sprites = gui/logo.png;\nbox.check = gui/nocheck.png;\n"
                           "fancy.Type = TextButton;\nfancy.Center = gui/nope.png;\n"},
        {"gui/slide.anim", "Channel = panel.Position.1,k;\nChannel = ghost.Position.0,k;\n"
                           "Channel = panel.Spin.0,k;\nChannel = panel.Position.7,k;\nChannel = panel,k;\n"
                           "k = 0,1;\n"},
        {"gui/still.anim", "Channel = panel.Position.0,k;\nk = 0,1;\n"},
    });
    const std::vector<std::string> lines = Lines(report);
    const std::string prefix = "error: gui/Menu.scene: ";
    // Each expected line must occur exactly once; a failure prints the missing line together with
    // the whole report.
    for (const std::string& expected : {
             prefix + "Button \"ok\": \"OverPath\": sprite \"gui/missing.png\" not found",
             prefix + "CheckBox \"box\": sprite \"gui/nocheck.png\" not found",
             prefix + "TextButton \"fancy\": \"Center\": sprite \"gui/nope.png\" not found",
             prefix +
                 "WelcomePanel \"menu\": animation \"gui/slide.anim\": channel \"ghost.Position.0\" names no "
                 "element \"ghost\" in this file",
             prefix + "WelcomePanel \"menu\": animation \"gui/slide.anim\": channel \"panel.Spin.0\" names no "
                      "property \"Spin\" of Bitmap \"panel\"",
             prefix +
                 "WelcomePanel \"menu\": animation \"gui/slide.anim\": channel \"panel.Position.7\" names an "
                 "item past the 3 of \"Position\"",
             prefix + "WelcomePanel \"menu\": animation \"gui/slide.anim\": channel \"panel\" is not "
                      "element.Property.item",
         }) {
        EXPECT_EQ(std::count(lines.begin(), lines.end(), expected), 1) << expected << "\n" << Joined(lines);
    }
    // The seven errors are the three control faces and the four channels listed above, and no
    // others.
    EXPECT_EQ(report.ErrorCount(), 7) << Joined(lines);
}

// shell's treasure name is in text/treasure.config and pebble's is not. The gate region gives five
// numbers, which cannot form pairs. The title scene becomes a HUD with only its hint button, so
// the HUD's other children are reported as warnings.
TEST(DataCheck, LevelObjectsWithBadRegionsOrUnnamedTreasuresAndAHudMissingItsChildren) {
    CheckReport report = CheckChanged({
        {"text/treasure.config", "shell = Shell;\n"},
        {"levels/garden/garden.scene",
         "Widget = stone;\nWidget = shell;\nWidget = pebble;\nWidget = gate;\n"
         "stone.Type = Bitmap;\nstone.SpritePath = levels/garden/stone%d.png;\nstone.FrameIndex = 2;\n"
         "shell.Type = Doodad;\nshell.SpritePath = levels/garden/stone2.png;\n"
         "shell.IconPath = levels/garden/stone2.png;\nshell.fancyName = shell;\n"
         "pebble.Type = Doodad;\npebble.SpritePath = levels/garden/stone2.png;\n"
         "pebble.IconPath = levels/garden/stone2.png;\npebble.fancyName = pebble;\n"
         "gate.Type = Hotspot;\ngate.Region = 0,0, 40,0, 40;\n"},
        {"gui/Title.scene", "Widget = hud;\nWidget = hint_button;\nhud.Type = GameScreen;\n"
                            "hint_button.Type = Button;\nhint_button.UpPath = gui/logo.png;\n"
                            "hint_button.DownPath = gui/logo.png;\nhint_button.OverPath = gui/logo.png;\n"
                            "hint_button.DisabledPath = gui/logo.png;\n"},
    });
    const std::vector<std::string> lines = Lines(report);
    // Exactly one occurrence of each expected line.
    auto has = [&](const std::string& line) { return std::count(lines.begin(), lines.end(), line) == 1; };
    EXPECT_TRUE(
        has("error: levels/garden/garden.scene: Doodad \"pebble\": the treasure type \"pebble\" has no "
            "name \"treasure.pebble\" in the string tables"))
        << Joined(lines);
    EXPECT_TRUE(has("error: levels/garden/garden.scene: Hotspot \"gate\": region \"0,0, 40,0, 40\" does not "
                    "parse (the numbers do not come in pairs): the hotspot can never be clicked"))
        << Joined(lines);
    // Nothing about the hotspot's icon: a hotspot takes none from its file.
    EXPECT_EQ(report.ErrorCount(), 2) << Joined(lines);
    // The HUD: the hint button binds; every other child is a warning naming what it lacks.
    EXPECT_TRUE(
        has("warning: gui/Title.scene: GameScreen \"hud\": the HUD goes without it: link \"disc\" names "
            "no Bitmap \"disc\" in this file"))
        << Joined(lines);
    // No finding mentions the hint button's link, because hint_button is listed and binds.
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& line) { return line.find("hintButton") != std::string::npos; }),
        0);
}

TEST(DataCheck, StoriesWithMissingPagesLoopsUnreachedPagesMissingPicturesAndTextsTooLong) {
    // Boxes 10 pixels wide, 5 high, in the plain font: 'A' is 2 pixels, a line 2.
    std::string boxes;
    // Four identical boxes, 10 pixels wide and 5 high: the story text box, the single answer box
    // and the two boxes for double answers.
    for (const char* box : {"text", "one", "first", "second"}) {
        boxes += std::string(box) + ".Type = TextBox;\n" + box + ".Font = 2;\n" + box + ".Area = 10;\n" + box +
                 ".Area = 5;\n";
    }
    // The story has pages A to D. A leads to B and to the missing Gone, B and C lead to each
    // other, and only D reaches End, which nothing leads to. B's eight-letter text is 16 px, wider
    // than the 10 px box. C's one answer of five 4 px words wraps into three 2 px lines, which do
    // not fit the 5 px box.
    CheckReport report = CheckChanged({
        {"gui/StoryScreen.scene", "Widget = story;\nWidget = text;\nWidget = one;\nWidget = first;\n"
                                  "Widget = second;\nstory.Type = StoryScreen;\nstory.dialogueText = text;\n"
                                  "story.singleResponse = one;\nstory.doubleResponse = first;\n"
                                  "story.doubleResponse = second;\n" +
                                      boxes},
        {"dialogue/actors/smile.png", PngBytes()},
        {"dialogue/scripts/quay.config", "Actor = A, face, Left;\nPage = A, B, Gone;\nPage = B, C;\nPage = C, B;\n"
                                         "Page = D, End;\nEmote = A, smile;\nA = AAAA;\nA = AA;\nA = AA;\n"
                                         "B = AAAAAAAA;\nB = AA;\nC = AA;\nC = AA AA AA AA AA;\nD = AA;\nD = AA;\n"},
    });
    // Only the story file's lines are compared, so findings elsewhere, such as warnings about the
    // scene's other files, do not affect this expectation.
    std::vector<std::string> story;
    for (const std::string& line : Lines(report)) {
        // The path is matched anywhere in the line, so this catches both errors and warnings about
        // the story.
        if (line.find("dialogue/scripts/quay.config") != std::string::npos) {
            story.push_back(line);
        }
    }
    const std::string file = "dialogue/scripts/quay.config: ";
    EXPECT_EQ(Joined(story),
              Joined({
                  "error: " + file + "the picture of the actor \"A\" \"dialogue/actors/face.png\" does not load",
                  "error: " + file + "page \"A\": answer 2 leads to \"Gone\", a page the story does not have",
                  "error: " + file + "page \"B\": the text does not fit the story screen's box \"text\"",
                  "error: " + file + "page \"C\": answer 1 does not fit the story screen's box \"one\"",
                  "warning: " + file + "page \"A\": no answers lead on to the end: only skipping leaves",
                  "warning: " + file + "page \"B\": no answers lead on to the end: only skipping leaves",
                  "warning: " + file + "page \"C\": no answers lead on to the end: only skipping leaves",
                  "warning: " + file + "page \"D\": no answer leads here from the start page",
              }));
}

TEST(DataCheck, MapMarkersNeighboursReachAndChangesAgainstTheLevelList) {
    // Levels garden, pond, shed: shed has no marker, pond is an island, the
    // marker attic is no level; bend lists a waypoint that does not exist;
    // one change names an unknown level, one a missing widget.
    CheckReport report = CheckChanged({
        {"config/globals.scene", std::string("Widget = settings;\nsettings.Type = Globals;\n"
                                             "settings.String_Ok = str.ok;\n"
                                             "settings.Music_Game = music/theme.ogg;\n"
                                             "settings.Path_DunhavenUI = gui/Title.scene;\n"
                                             "settings.LevelCount = 3;\nsettings.Levels = garden;\n"
                                             "settings.Levels = pond;\nsettings.Levels = shed;\n") +
                                     kSettingsEveryGameReads},
        {"gui/MapScreen.scene", "Widget = map_screen;\nmap_screen.Type = MapScreen;\n"
                                "map_screen.map = map/town.scene;\nmap_screen.changes = map/changes.scene;\n"},
        {"map/town.scene", "Widget = garden;\nWidget = bend;\nWidget = attic;\nWidget = pond;\nWidget = roof;\n"
                           "garden.Type = LevelMarker;\ngarden.neighbors = bend;\n"
                           "bend.Type = Waypoint;\nbend.neighbors = attic;\nbend.neighbors = nowhere;\n"
                           "attic.Type = LevelMarker;\npond.Type = LevelMarker;\nroof.Type = Bitmap;\n"},
        {"map/changes.scene", "Widget = c1;\nWidget = c2;\nWidget = c3;\n"
                              "c1.Type = MapChange;\nc1.Level = cellar;\nc1.Target = roof;\n"
                              "c2.Type = MapChange;\nc2.Level = garden;\nc2.Target = ghost;\n"
                              "c3.Type = MapChange;\nc3.Level = pond;\nc3.Target = sky;\n"},
    });
    // The map findings are matched by fragments, so their exact wording and order beyond these
    // parts is left open.
    const std::string text = Joined(Lines(report));
    auto has = [&text](const std::string& fragment) { return text.find(fragment) != std::string::npos; };
    EXPECT_TRUE(has("error: map/town.scene: the level \"shed\" has no LevelMarker")) << text;
    EXPECT_TRUE(has("warning: map/town.scene: ") && has("attic") && has("names no entry of the Levels")) << text;
    EXPECT_TRUE(has("the neighbour \"nowhere\" is no other waypoint")) << text;
    EXPECT_TRUE(has("cannot be reached from the first level's marker \"garden\"")) << text;
    EXPECT_TRUE(has("error: map/changes.scene: ") && has("the level \"cellar\" is no entry of Levels")) << text;
    EXPECT_TRUE(has("the target \"ghost\" is no widget of the map")) << text;
    EXPECT_FALSE(has("\"sky\"")) << "the sky is a target of its own";
    // roof is a Bitmap in the town map, so c1's target resolves; only its unknown level cellar is
    // reported.
    EXPECT_FALSE(has("\"roof\" is no widget")) << text;
    // attic is reached through bend; only pond is cut off.
    EXPECT_FALSE(has("attic\" cannot be reached") || has("attic cannot be reached")) << text;
}

namespace {

// The errors the check of the clean data set plus `changes` finds in `file`.
std::string ErrorsIn(const std::string& file, const Files& changes) {
    // Runs a full check of the clean set with the given changes, and keeps only the error lines
    // whose file part is exactly the named file. Warnings and errors of other files are dropped.
    std::string errors;
    for (const std::string& line : Lines(CheckChanged(changes))) {
        // Including ": " after the file name stops one path from matching another path that merely
        // starts with it.
        if (line.rfind("error: " + file + ": ", 0) == 0) {
            errors += line + "\n";
        }
    }
    return errors;
}

// The window's default pieces, each 2 × 2 pixels.
void AddWindowPieces(Files& files) {
    // Eight frame pieces and eight fill pieces, from TL to BR, plus fill_BG: seventeen copies of
    // the 2 × 2 picture. A window's middle is then 2 pixels per tile.
    const std::string png = PngBytes();
    for (const char* piece : {"TL", "T", "TR", "L", "R", "BL", "B", "BR"}) {
        files[std::string("gui/Window/frame_") + piece + ".png"] = png;
        files[std::string("gui/Window/fill_") + piece + ".png"] = png;
    }
    files["gui/Window/fill_BG.png"] = png;
}

} // namespace

// Two text boxes name string keys that fail, one through a missing key and one through a missing
// table. The literal text and the box with UseLookup false give no finding, because neither is
// looked up.
TEST(DataCheck, TextBoxesAndTextWindowsWhoseStringKeysAreMissing) {
    const std::string scene = "Widget = box;\nWidget = other;\nWidget = plain;\nWidget = note;\n"
                              "box.Type = TextBox;\nbox.Text = str.welcome;\n"
                              "other.Type = TextBox;\nother.Text = menus.welcome;\n"
                              // Literal texts and a box that shows its text as it is.
                              "plain.Type = TextBox;\nplain.Text = Welcome home.;\n"
                              "note.Type = TextBox;\nnote.Text = str.raw;\nnote.UseLookup = false;\n";
    const std::string window = "Widget = w;\nw.Type = TextWindow;\nw.font = fonts/plain.config;\n"
                               "w.text = str.welcome;\nw.area = 10;\nw.area = 10;\n";
    EXPECT_EQ(ErrorsIn("gui/Texts.scene", {{"gui/Texts.scene", scene}}),
              "error: gui/Texts.scene: TextBox \"box\": text string table \"str\" has no key \"welcome\"\n"
              "error: gui/Texts.scene: TextBox \"other\": text no string table \"menus\" holds "
              "\"menus.welcome\"\n");
    // The window's default pieces are added, so the only error left in this file is its text.
    Files withWindow = {{"gui/Window.scene", window}};
    AddWindowPieces(withWindow);
    EXPECT_EQ(ErrorsIn("gui/Window.scene", withWindow),
              "error: gui/Window.scene: TextWindow \"w\": text string table \"str\" has no key \"welcome\"\n");
    // With the key in the table and the table that was named wrongly renamed.
    Files fixed = {{"gui/Texts.scene", scene},
                   {"gui/Window.scene", window},
                   {"text/str.config", "ok = OK;\npaused = Paused;\nwelcome = A;\n"},
                   {"text/menus.config", "welcome = AA;\n"}};
    AddWindowPieces(fixed);
    EXPECT_EQ(ErrorsIn("gui/Texts.scene", fixed), "");
    EXPECT_EQ(ErrorsIn("gui/Window.scene", fixed), "");
}

TEST(DataCheck, TextsThatDoNotFitTheirAreaWithTheirFont) {
    // The plain font: 'A' advances 2 pixels, a blank 0, lines are 2 pixels apart.
    auto scene = [](const char* boxHeight, const char* windowTiles) {
        return std::string("Widget = wide;\nWidget = tall;\nWidget = w;\n"
                           "wide.Type = TextBox;\nwide.Font = 2;\nwide.Text = str.wide;\n"
                           "wide.Area = 12;\nwide.Area = 40;\n"
                           "tall.Type = TextBox;\ntall.Font = 2;\ntall.Text = str.tall;\n"
                           "tall.Area = 12;\ntall.Area = ") +
               boxHeight +
               ";\n"
               // Window pieces of 2 × 2 pixels: the middle is 2 pixels per tile.
               "w.Type = TextWindow;\nw.font = fonts/plain.config;\nw.text = str.tall;\nw.area = 5;\n"
               "w.area = " +
               windowTiles + ";\n";
    };
    // In the 12 px wide box, "AAAAAA" is 12 px and does not fit, because a line must be narrower
    // than its area. The 8 px words of "tall" each take their own line, so 3 × 2 px = 6 px,
    // against a box 6 px high and a window middle of 2 tiles × 2 px = 4 px.
    Files files = {{"text/str.config", "ok = OK;\npaused = Paused;\nwide = AAA AAAAAA AA;\n"
                                       "tall = AAAA AAAA AAAA;\n"},
                   {"gui/Texts.scene", scene("6", "2")}};
    // The window pieces of 2 × 2 pixels are what make the middle 2 px per tile.
    AddWindowPieces(files);
    // Three lines of 2 pixels reach the box's bottom edge: the last must end above it.
    EXPECT_EQ(ErrorsIn("gui/Texts.scene", files),
              "error: gui/Texts.scene: TextBox \"wide\": text \"str.wide\" does not fit its area: the word "
              "\"AAAAAA\" is 12 px wide, the area 12 px (1 px too narrow: a line must be narrower than the "
              "area)\n"
              "error: gui/Texts.scene: TextBox \"tall\": text \"str.tall\" does not fit its area: 3 lines of 2 "
              "px take 6 px, the area is 6 px high (1 px too low)\n"
              "error: gui/Texts.scene: TextWindow \"w\": text \"str.tall\" does not fit its middle: 3 lines of "
              "2 px take 6 px, the area is 4 px high (2 px too low)\n");
    // "AAAAA" is 10 px, narrower than 12. A box 7 px high fits the 6 px of text, since the last
    // line ends above its edge. Three tiles give a 6 px middle, which the expectation shows is
    // enough for 6 px of text in a window.
    files["text/str.config"] = "ok = OK;\npaused = Paused;\nwide = AAA AAAAA AA;\ntall = AAAA AAAA AAAA;\n";
    files["gui/Texts.scene"] = scene("7", "3");
    EXPECT_EQ(ErrorsIn("gui/Texts.scene", files), "");
}

TEST(DataCheck, WindowsWithMissingFrameOrBackgroundPieces) {
    // framed lists only its first two frame pieces, and the rest come from the default pieces.
    // bare points at missing pictures but has frame and background drawing switched off.
    Files files = {{"gui/Frames.scene", "Widget = framed;\nWidget = bare;\n"
                                        "framed.Type = Window;\nframed.segments = gui/Window/frame_TL.png;\n"
                                        "framed.segments = gui/Window/frame_T.png;\n"
                                        // The text window draws neither frame nor background:
                                        // its missing pieces are no fault.
                                        "bare.Type = TextWindow;\nbare.font = fonts/plain.config;\n"
                                        "bare.segments = gui/none.png;\nbare.backgrounds = gui/none.png;\n"
                                        "bare.drawFrame = false;\nbare.drawBackground = false;\n"}};
    AddWindowPieces(files);
    // In the copy, the empty texts make CheckChanged leave these two pieces out, so they are never
    // written.
    Files broken = files;
    broken["gui/Window/frame_T.png"] = "";
    broken["gui/Window/fill_BG.png"] = "";
    // The broken copy must be checked first: WriteData never deletes files, so if the complete set
    // had already been written, the two pieces would still be on disk.
    EXPECT_EQ(ErrorsIn("gui/Frames.scene", broken),
              "error: gui/Frames.scene: Window \"framed\": frame piece top: sprite \"gui/Window/frame_T.png\" "
              "not found\n"
              "error: gui/Frames.scene: Window \"framed\": background piece centre: sprite "
              "\"gui/Window/fill_BG.png\" not found\n");
    // With every piece present, and bare drawing neither frame nor background, the scene has no
    // errors.
    EXPECT_EQ(ErrorsIn("gui/Frames.scene", files), "");
}
