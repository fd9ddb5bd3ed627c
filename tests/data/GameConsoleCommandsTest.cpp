// The console commands the game serves: the active player's name and files.
#include "GameDataFixture.h"

#include "GameConsoleCommands.h"
#include "script/CommandTable.h"
#include "ui/ConsoleCommands.h"

using testing_support::LogCapture;
using testing_support::WriteFile;

namespace {

// Loads the state file first so that a current player exists, then registers the general console
// commands and the game's own on top of them.
class GameConsoleCommandsTest : public GameDataTest {
protected:
    void SetUp() override {
        GameDataTest::SetUp();
        LoadStateFile();
        ASSERT_NE(gameState, nullptr);
        RegisterConsoleCommands();
        InstallGameConsoleCommands();
    }
};

// Without an argument the command fails. Ann, the first registered name, gets player id 0, so this
// player's files are the ones prefixed 0_.
TEST_F(GameConsoleCommandsTest, SetPlayerNameRegistersTheActivePlayerAndResetsDeleteItsFiles) {
    State* player = CurrentPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(ExecuteCommandLine("setPlayerName"));
    EXPECT_TRUE(ExecuteCommandLine("setPlayerName Ann"));
    EXPECT_STREQ(player->PlayerName.FirstString().CStr(), "Ann");
    EXPECT_EQ(player->PlayerId.FirstInt(), 0);

    ASSERT_TRUE(WriteFile(Path("0_harbour.save"), "a"));
    ASSERT_TRUE(WriteFile(Path("0_lighthouse.save"), "b"));
    ASSERT_TRUE(WriteFile(Path("1_harbour.save"), "other player"));
    // Only the named level's save of player 0 goes. resetAllProgress then removes player 0's
    // remaining saves, but never those of player 1.
    EXPECT_TRUE(ExecuteCommandLine("resetLevelProgress harbour"));
    EXPECT_FALSE(Has("0_harbour.save"));
    EXPECT_TRUE(Has("0_lighthouse.save"));
    EXPECT_TRUE(ExecuteCommandLine("resetAllProgress"));
    EXPECT_FALSE(Has("0_lighthouse.save"));
    EXPECT_TRUE(Has("1_harbour.save"));
}

TEST_F(GameConsoleCommandsTest, ResetGameDeletesOnlyThePlayersLevelSaves) {
    ASSERT_TRUE(ExecuteCommandLine("setPlayerName Ann"));
    ASSERT_TRUE(WriteFile(Path("0_harbour.save"), "found objects"));
    ASSERT_TRUE(WriteFile(Path("1_harbour.save"), "other player"));
    CurrentPlayer()->CurrentLevel.SetFirstInt(3);
    // The return value is not checked because opening the title fails without a scene; the
    // progress reset and file deletion must still have happened.
    ExecuteCommandLine("resetGame"); // the title it opens has no scene here
    EXPECT_EQ(CurrentPlayer()->CurrentLevel.FirstInt(), 0);
    EXPECT_FALSE(Has("0_harbour.save")) << "a new game must not find the old level's objects";
    EXPECT_TRUE(Has("1_harbour.save"));
}

TEST_F(GameConsoleCommandsTest, SaveGameStowsTheItemInHandAndNeedsARegisteredPlayer) {
    State* player = CurrentPlayer();
    ASSERT_NE(player, nullptr);
    {
        LogCapture log;
        // With no player name registered, saving is refused and the reason is logged.
        EXPECT_FALSE(ExecuteCommandLine("saveGame"));
        EXPECT_TRUE(log.Contains("No player name registered!"));
    }
    ASSERT_TRUE(ExecuteCommandLine("setPlayerName Ann"));
    player->ActiveItem.SetFirstString("lamp");
    // Saving moves the item in hand into the inventory, so it lands in slot 0 and the hand is left
    // empty.
    EXPECT_TRUE(ExecuteCommandLine("saveGame"));
    EXPECT_FALSE(player->HasActiveItem());
    EXPECT_STREQ(player->InventoryItemAt(0).CStr(), "lamp");
}

} // namespace
