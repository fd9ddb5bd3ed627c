/*
 * Answers the screen and level-player hooks from the current player's State and the save-file
 * functions, through one object that InstallPlayerScreenHooks registers for both interfaces. Each
 * hook except SavePlayerState first checks for a current player: without one, queries give false,
 * an empty folder or -1, and actions do nothing. The installed screen-open query lets
 * SaveStateFile record whether MapScreen is open.
 */
#include "data/PlayerScreenHooks.h"

#include "data/Profiles.h"
#include "data/SaveFiles.h"
#include "data/State.h"
#include "play/LevelPlayerHooks.h"
#include "ui/ScreenGameHooks.h"
#include "ui/UI.h"

namespace {

class PlayerScreenHooks : public ScreenGameHooks, public LevelPlayerHooks {
public:
    String PlayerFolder() override { return CurrentPlayer() ? SaveDirectory() : String(); }
    bool IsGameFinished() override {
        State* player = CurrentPlayer();
        return player && player->IsGameFinished();
    }
    bool InSecondWorld() override {
        State* player = CurrentPlayer();
        return player && player->InSecondWorld();
    }
    // The second world is the game's second look.
    bool UseSecondLook() override { return InSecondWorld(); }
    bool IsRegisteredPlayer() override {
        State* player = CurrentPlayer();
        return player && IsRegistered(*player);
    }
    void CompactInventory() override {
        if (State* player = CurrentPlayer()) {
            player->CompactInventory();
        }
    }
    void EnterLevelSet(int32_t levelIndex) override {
        State* player = CurrentPlayer();
        if (!player) {
            return;
        }
        // A negative index keeps the stored level, so the item is still stowed and the state still
        // written.
        if (levelIndex >= 0) {
            player->CurrentLevel.SetFirstInt(levelIndex);
        }
        player->StowActiveItem();
        // Writing the state records whether the map is open (ShowMapOnLoad).
        SaveStateFile();
    }
    void ApplyLevelOrbCount() override {
        if (State* player = CurrentPlayer()) {
            player->ApplyLevelOrbCount();
        }
    }
    int32_t CurrentLevel() override {
        State* player = CurrentPlayer();
        return player ? player->CurrentLevel.FirstInt() : -1;
    }
    // Checks for a state root rather than a current player; false also when the write fails.
    bool SavePlayerState() override { return SaveStateFile(); }
    void DeleteLevelSaves() override {
        if (State* player = CurrentPlayer()) {
            ::DeleteLevelSaves(*player);
        }
    }
};

// One object serves both hook interfaces for the whole run.
PlayerScreenHooks hooks;

} // namespace

void InstallPlayerScreenHooks() {
    SetScreenGameHooks(&hooks);
    SetLevelPlayerHooks(&hooks);
    SetScreenOpenQuery(
        [](const char* screenName) { return GetUI().FindScreen(screenName, true) != nullptr; });
}
