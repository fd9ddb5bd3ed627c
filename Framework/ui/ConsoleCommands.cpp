// Every handler returns false for a wrong argument count, which the console
// reports as ": ERROR"; none of them raises.
#include "ui/ConsoleCommands.h"

#include "core/Element.h"
#include "core/EngineState.h"
#include "core/Log.h"
#include "core/Var.h"
#include "io/FileListing.h"
#include "io/StringTable.h"
#include "platform/Platform.h"
#include "script/CommandTable.h"
#include "script/ScriptState.h"
#include "ui/Console.h"
#include "ui/UI.h"
#include "ui/UiSettings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// resetGame empties the screen stack and then pushes the screen of this class; the transition
// values are the ones these handlers pass to the screen stack, 0 for the silent pops of a reset
// and 1 for every other console change.
constexpr const char* kTitleScreenClass = "TitleScreen";
constexpr int32_t kTransitionNone = 0;
constexpr int32_t kTransitionDefault = 1;

// The commands of the scene editor that this engine does not have.
constexpr const char* kCommandsWithoutEffect[] = {"setAll",        "createRegion",        "createHotspot",
                                                  "snapPositions", "applyShadows",        "listRootChildren",
                                                  "centerPivot",   "autoPositionBitmaps", "fixJournal"};

// Arguments are rejoined with commas and no blanks, so {"a", "b c"} gives "a,b c"; no arguments
// give an empty string.
String Joined(const CommandArguments& arguments) {
    String text;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) {
            text += ",";
        }
        text += arguments[i];
    }
    return text;
}

// Returns false so the command fails with the console's error report as well as this log line,
// e.g. "play: this build has no first screen to start from yet".
bool Missing(const char* command, const char* what) {
    LogFormat("%s: this build has no %s yet", command, what);
    return false;
}

// Registers a command of exactly `count` arguments that the game serves
// through `member` (called with no argument or with the first one).
void RegisterGameCommand(const char* name, std::function<bool()> ConsoleGameCommands::*member,
                         const char* what) {
    // The member is read through the member pointer on every call, not at registration, so a game
    // that fills ConsoleGameCommands after RegisterConsoleCommands still gets its handler called;
    // this form takes no argument.
    RegisterCommand(name, [name, member, what](const CommandArguments& arguments) {
        if (!arguments.empty()) {
            return false;
        }
        const auto& serve = GetConsoleGameCommands().*member;
        return serve ? serve() : Missing(name, what);
    });
}

// The one-argument form: exactly one argument, handed to the game as a C string.
void RegisterGameCommand(const char* name, std::function<bool(const char*)> ConsoleGameCommands::*member,
                         const char* what) {
    RegisterCommand(name, [name, member, what](const CommandArguments& arguments) {
        if (arguments.size() != 1) {
            return false;
        }
        const auto& serve = GetConsoleGameCommands().*member;
        return serve ? serve(arguments[0].CStr()) : Missing(name, what);
    });
}

// Commands without arguments that act on the engine.
void RegisterSimpleCommand(const char* name, bool (*act)()) {
    // The && short-circuits: with any argument `act` never runs, so "toggleFps x" fails without
    // toggling.
    RegisterCommand(name, [act](const CommandArguments& arguments) { return arguments.empty() && act(); });
}

// With no argument it logs the current state; with one, only the exact text "true" asks for
// fullscreen, so "1" or "True" ask for a window.
bool SwitchFullscreen(const CommandArguments& arguments) {
    Platform& platform = GetPlatform();
    const bool current = platform.WindowIsFullscreen();
    if (arguments.empty()) {
        LogLine(current ? "true" : "false");
        return true;
    }
    if (arguments.size() != 1) {
        return false;
    }
    const bool wanted = arguments[0] == "true";
    // The window and the Fullscreen option change only on a real switch, and the option only when
    // `options` exists and has that property.
    if (wanted != current) {
        platform.SetWindowFullscreen(wanted);
        if (Var* option = options ? options->FindProperty("Fullscreen") : nullptr) {
            option->SetFirstBool(wanted);
        }
    }
    return true;
}

// Takes no argument; the stack is reset and the title screen pushed even when the game gave no
// resetPlayerData, since Missing's false is not returned here.
bool ResetGame(const CommandArguments& arguments) {
    if (!arguments.empty()) {
        return false;
    }
    if (const auto& reset = GetConsoleGameCommands().resetPlayerData) {
        reset();
    } else {
        Missing("resetGame", "player data to reset");
    }
    UI& ui = GetUI();
    // Pops with no transition until PopScreen reports false; the command's result is that of the
    // final push.
    while (ui.PopScreen(kTransitionNone)) {
    }
    return ui.PushScreenByName(kTitleScreenClass, kTransitionDefault);
}

// The arguments are rejoined with commas before the text runs in the level screen's script state;
// with no level screen it fails with a log line.
bool Exec(const CommandArguments& arguments) {
    if (arguments.empty()) {
        return false;
    }
    const auto& find = GetConsoleGameCommands().levelScriptState;
    ScriptState* state = find ? find() : nullptr;
    if (!state) {
        LogLine("exec: there is no level screen to run the script in");
        return false;
    }
    return RunScriptText(Joined(arguments).CStr(), *state);
}

bool CompleteMapLevel(const CommandArguments& arguments) {
    if (arguments.size() > 1) {
        return false;
    }
    // No argument gives -1 (the current level); otherwise strtol reads a base-10 number, so text
    // with no leading digits such as "abc" gives 0.
    const int32_t index = arguments.empty() ? -1 : int32_t(std::strtol(arguments[0].CStr(), nullptr, 10));
    const auto& complete = GetConsoleGameCommands().completeMapLevel;
    return complete ? complete(index) : Missing("completeMapLevel", "map screen");
}

void RegisterEngineStartCommands() {
    RegisterCommand("quit", [](const CommandArguments& arguments) {
        if (!arguments.empty()) {
            return false;
        }
        running = false;
        return true;
    });
    RegisterCommand("print", [](const CommandArguments& arguments) {
        if (arguments.empty()) {
            return false;
        }
        GetConsole().ShowWhileOpen(Joined(arguments).CStr());
        return true;
    });
    // Returns true for any argument count; with exactly one argument the level path is formatted
    // and the result discarded.
    RegisterCommand("edit", [](const CommandArguments& arguments) {
        if (arguments.size() == 1) {
            // The scene editor opened the formatted path; nothing opens it here.
            FormatLevelPath(GlobalText("Path_LevelScenes", "levels/%s/%s.scene").CStr(), arguments[0].CStr());
        }
        return true;
    });
    RegisterCommand("play", [](const CommandArguments& arguments) {
        if (!arguments.empty()) {
            return false;
        }
        const auto& play = GetConsoleGameCommands().play;
        return play ? play() : Missing("play", "first screen to start from");
    });
    RegisterCommand("exec", &Exec);
    // Each of these names is registered with a handler that fails whatever the arguments, so
    // running one gives the console's error report.
    for (const char* name : kCommandsWithoutEffect) {
        RegisterCommand(name, [](const CommandArguments&) { return false; });
    }
    RegisterCommand("fullscreen", &SwitchFullscreen);
}

void RegisterPlayerCommands() {
    RegisterGameCommand("loadLevel", &ConsoleGameCommands::loadLevel, "levels");
    // "load" is a second name for loadLevel, served by the same member.
    RegisterGameCommand("load", &ConsoleGameCommands::loadLevel, "levels");
    RegisterGameCommand("saveGame", &ConsoleGameCommands::saveGame, "level saves");
    RegisterGameCommand("resetLevelProgress", &ConsoleGameCommands::resetLevelProgress, "level saves");
    RegisterGameCommand("resetAllProgress", &ConsoleGameCommands::resetAllProgress, "player files");
    RegisterGameCommand("setPlayerName", &ConsoleGameCommands::setPlayerName, "player profiles");
    RegisterCommand("resetGame", &ResetGame);
}

void RegisterScreenCommands() {
    RegisterCommand("testScene", [](const CommandArguments& arguments) {
        return arguments.size() == 1 && GetUI().PushTestScreen(arguments[0].CStr());
    });
    RegisterGameCommand("playMovie", &ConsoleGameCommands::playMovie, "movie screen");
    RegisterGameCommand("showStory", &ConsoleGameCommands::showStory, "story screen");
    RegisterCommand("setUI", [](const CommandArguments& arguments) {
        return arguments.size() == 1 && GetUI().SetScreen(arguments[0].CStr(), kTransitionDefault);
    });
    RegisterCommand("pushUI", [](const CommandArguments& arguments) {
        return arguments.size() == 1 && GetUI().PushScreenByName(arguments[0].CStr(), kTransitionDefault);
    });
    // Captureless lambdas convert to the function pointer that RegisterSimpleCommand takes.
    RegisterSimpleCommand("popUI", [] { return GetUI().PopScreen(kTransitionDefault); });
    RegisterCommand("completeMapLevel", &CompleteMapLevel);
}

void RegisterLevelCommands() {
    RegisterGameCommand("give", &ConsoleGameCommands::give, "items");
    RegisterGameCommand("giveOrb", &ConsoleGameCommands::giveOrb, "orbs");
    RegisterGameCommand("completeLevel", &ConsoleGameCommands::completeLevel, "level screen");
    RegisterGameCommand("findAll", &ConsoleGameCommands::findAll, "level screen");
    RegisterGameCommand("toggleHud", &ConsoleGameCommands::toggleHud, "HUD");
    RegisterSimpleCommand("toggleFps", [] {
        GetConsole().showFps = !GetConsole().showFps;
        return true;
    });
    RegisterSimpleCommand("test", [] {
        engineReady = !engineReady;
        return true;
    });
    RegisterSimpleCommand("lockInput", [] {
        GetUI().LockInput();
        return true;
    });
    RegisterSimpleCommand("unlockInput", [] {
        GetUI().UnlockInput();
        return true;
    });
    RegisterGameCommand("unlockJournals", &ConsoleGameCommands::unlockJournals, "journal");
    RegisterGameCommand("giveJournal", &ConsoleGameCommands::giveJournal, "journal");
}

void RegisterDataCommands() {
    // The string-table reload's own result becomes the command's result.
    RegisterSimpleCommand("reloadStrings", [] { return ReloadStringTables(); });
    RegisterSimpleCommand("getWordCount", [] {
        LogFormat("%lld", static_cast<long long>(CountStringTableWords()));
        return true;
    });
    // Accepts and ignores any arguments, unlike the other game commands.
    RegisterCommand("screenshotAllLevels", [](const CommandArguments&) {
        const auto& tour = GetConsoleGameCommands().screenshotAllLevels;
        return tour ? tour() : Missing("screenshotAllLevels", "levels");
    });
}

} // namespace

// A function-local static built on first call; its members stay empty until the game assigns them.
ConsoleGameCommands& GetConsoleGameCommands() {
    static ConsoleGameCommands commands;
    return commands;
}

// Called once at start-up; the groups register in this fixed order.
void RegisterConsoleCommands() {
    RegisterEngineStartCommands();
    RegisterPlayerCommands();
    RegisterScreenCommands();
    RegisterLevelCommands();
    RegisterDataCommands();
}

int64_t CountStringTableWords() {
    // Lists the "*.config" files under "text"; several files can resolve to one table through
    // StringTableName, which is why `counted` exists.
    const std::vector<String> files = ListFiles("text", "*.config", false);
    std::vector<StringTable*> counted;
    int64_t words = 0;
    for (const String& path : files) {
        StringTable* table = FindStringTable(StringTableName(path.CStr()).CStr());
        // A missing table or one already counted is skipped, so a shared table's words count once.
        if (!table || std::find(counted.begin(), counted.end(), table) != counted.end()) {
            continue;
        }
        counted.push_back(table);
        for (const auto& entry : table->Pairs().Entries()) {
            const String& text = entry.value;
            if (text.Empty()) {
                continue;
            }
            // Each non-empty text counts one word plus one per blank, tab or line feed: "hello
            // world\tfoo" counts 1 + 2 = 3, and "a  b" with two blanks also counts 3.
            ++words;
            for (const char* c = text.CStr(); *c; ++c) {
                words += *c == ' ' || *c == '\t' || *c == '\n';
            }
        }
    }
    return words;
}

String FormatLevelPath(const char* format, const char* argument) {
    std::string out;
    int replaced = 0;
    // A null format is treated as empty and gives an empty result.
    for (const char* c = format ? format : ""; *c; ++c) {
        // Only the first two "%s" are replaced; a third "%s" or any "%d" is copied as written.
        // With "levels/%s/%s.scene" and "forest" the result is "levels/forest/forest.scene".
        // Reading c[1] stays inside the string because c[0] is '%', so c[1] is at worst the
        // terminator.
        if (replaced < 2 && c[0] == '%' && c[1] == 's') {
            out += argument ? argument : "";
            ++replaced;
            // Steps over the 's' as well, since the loop's own increment passes only the '%'.
            ++c;
        } else {
            out += *c;
        }
    }
    return String(out.c_str());
}
