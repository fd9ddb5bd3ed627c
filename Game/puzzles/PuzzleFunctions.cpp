/*
 * Opens a puzzle screen by name with a chosen layout and offers that to scripts as PlayPuzzle.
 * PlayPuzzle first tries the path built from the Path_Puzzles setting, or its default pattern, and
 * then the bare name. The loaded screen must be a Puzzle that accepts the layout before it is
 * pushed. Every failure after loading releases the screen and returns false.
 */
#include "puzzles/PuzzleFunctions.h"

#include "core/Log.h"
#include "core/Scene.h"
#include "puzzles/Puzzle.h"
#include "play/CountedFunctions.h"
#include "script/ScriptArgs.h"
#include "ui/ConsoleCommands.h"
#include "ui/UI.h"
#include "ui/UiSettings.h"

namespace {

constexpr const char* kPuzzlePathSetting = "Path_Puzzles";
constexpr const char* kPuzzlePathDefault = "puzzles/%s/%s.scene";
constexpr int32_t kPuzzleTransition = 1;

// The release is deferred, and when the screen belongs to a scene, the whole scene is released
// instead of the screen.
void Release(Screen* screen) {
    GetUI().ReleaseLater(screen->scene ? static_cast<Element*>(screen->scene) : screen);
}

void PlayPuzzleFunction(ScriptArgs& args) {
    // Anything but two arguments with a text name is refused, and a missing layout text is passed
    // on as an empty string.
    if (args.Count() != 2 || !args.Text(1)) {
        LogLine("PlayPuzzle: wants a puzzle name and a layout name");
        args.ReturnBool(false);
        return;
    }
    args.ReturnBool(PlayPuzzle(args.Text(1), args.Text(2) ? args.Text(2) : ""));
}

} // namespace

bool PlayPuzzle(const char* name, const char* layout) {
    name = name ? name : "";
    UI& ui = GetUI();
    const String path = FormatLevelPath(GlobalText(kPuzzlePathSetting, kPuzzlePathDefault).CStr(), name);
    Screen* screen = ui.LoadScreenFile(path.CStr());
    if (!screen) {
        screen = ui.LoadScreenFile(name);
    }
    if (!screen) {
        LogFormat("PlayPuzzle: no puzzle %s", name);
        return false;
    }
    auto* puzzle = ObjectCast<Puzzle>(screen);
    if (!puzzle || !puzzle->StartPuzzle(layout)) {
        LogFormat("PlayPuzzle: %s %s", name,
                  puzzle ? "does not start with that layout" : "holds no puzzle screen");
        Release(screen);
        return false;
    }
    if (!ui.PushScreen(puzzle, kPuzzleTransition)) {
        Release(screen);
        return false;
    }
    LogFormat("PlayPuzzle: %s opens with layout %s", name, layout ? layout : "");
    return true;
}

void RegisterPuzzleFunctions(ScriptState& state) {
    RegisterCounted<"PlayPuzzle", 2, 2, PlayPuzzleFunction>(state);
}
