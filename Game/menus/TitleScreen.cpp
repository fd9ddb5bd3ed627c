/*
 * Runs the title menu: it binds its widgets by name, shows a delayed overlay on push, and routes
 * button clicks and posted messages to play, quit, the sub-menus or a start-over. Play chooses one
 * of four paths: a game-complete prompt, a pop back to a map beneath the title, entry into a level
 * already loaded, or loading the player's level afresh. A yes to that prompt, read in OnReturn,
 * posts kStartOver, which resets the player's saves and starts a transition carrying kGoToIntro.
 */
#include "menus/TitleScreen.h"

#include "anim/SceneAnims.h"
#include "core/EngineState.h"
#include "core/Log.h"
#include "data/Profiles.h"
#include "data/SaveFiles.h"
#include "data/State.h"
#include "menus/MenuSupport.h"
#include "play/LevelScenes.h"
#include "play/LevelScreen.h"
#include "ui/Prompt.h"
#include "ui/UI.h"
#include "ui/UiSettings.h"

// Shared by every title screen in the process: false until the first OnPush completes, so only
// that first push waits kFirstOverlayDelay before the overlay appears.
bool TitleScreen::titleShownBefore = false;

namespace {

// Transition index passed to every screen change, push and pop made from the title.
constexpr int32_t kTransition = 1;
// Control name the idle animation plays under; OnPush starts it with looping on.
constexpr const char* kIdleControl = "title_idle";
constexpr const char* kMapScreenClass = "MapScreen";
// Setting name and lookup key of the game-complete question. Play shows it and OnReturn rebuilds
// the same text to recognise the answer, so both read these constants.
constexpr const char* kGameCompleteSetting = "Prompt_GameComplete";
constexpr const char* kGameCompleteKey = "prompt.game_complete";

} // namespace

TitleScreen::TitleScreen() {
    Name.SetFirstString("NewTitleScreen");
    // Each named link is bound to a widget of the screen's scene by name; the count argument is
    // the number of entries the link holds.
    DeclareNamedString("overlayGroup", overlayGroup, 1, this);
    DeclareNamedString("playButton", playButton, 1, this);
    DeclareNamedString("optionsButton", optionsButton, 1, this);
    DeclareNamedString("quitButton", quitButton, 1, this);
    DeclareNamedString("helpButton", helpButton, 1, this);
    DeclareNamedString("welcomeText", welcomeText, 1, this);
    // idleAnim is a plain string link with an empty default, unlike the named widget links, yet
    // Inert still requires it to resolve.
    DeclareString("idleAnim", idleAnim, 1, this, "");
    DeclareNamedString("creditsButton", creditsButton, 1, this);
}

// Reports whether the screen cannot act: true when any required link fails to resolve.
// creditsButton is resolved but left out of the list, so a title without a credits button still
// counts as usable.
bool TitleScreen::Inert() {
    creditsButton.Resolve();
    return !LinksResolved(GetName(), {&overlayGroup, &playButton, &optionsButton, &quitButton, &helpButton,
                                      &welcomeText, &idleAnim});
}

bool TitleScreen::OnPush() {
    if (Inert()) {
        return true;
    }
    // The overlay starts hidden with colour channels 0–2 at 1 and alpha at 0, so the later FadeIn
    // starts from fully transparent white.
    Widget* overlay = overlayGroup.Get();
    overlay->Visible.SetFirstBool(false);
    for (int i = 0; i < 4; ++i) {
        overlay->Color.SetFloat(i, i < 3 ? 1.0f : 0.0f);
    }
    // On the first push the overlay waits kFirstOverlayDelay, and on later pushes it is posted
    // with no delay. Handling kShowOverlay also unlocks input and shows the cursor.
    PostMessage(kShowOverlay, titleShownBefore ? 0.0f : kFirstOverlayDelay);
    PlayTitleMusicIfSilent();
    PlayAnim(scene, idleAnim.Get(), kIdleControl, true);
    UpdateWelcomeText();
    // Set after the delay above was chosen, so this push still saw the earlier value.
    titleShownBefore = true;
    return true;
}

// Hides the welcome box when there is no registered player or the welcome setting can't be
// formatted with the player's name; otherwise shows the formatted sentence.
void TitleScreen::UpdateWelcomeText() {
    TextBox* box = welcomeText.Get();
    if (!box) {
        return;
    }
    const State* player = RegisteredCurrentPlayer();
    String text;
    if (!player || !FormatSettingText("String_PlayerWelcome", "str.player_welcome",
                                      player->PlayerName.FirstString().CStr(), text)) {
        box->Visible.SetFirstBool(false);
        return;
    }
    box->UseLookup.SetFirstBool(false); // the finished sentence, not a key
    box->SetText(text.CStr());
    box->Visible.SetFirstBool(true);
}

// Pushes a sub-menu over the title by class name; a failure is only logged and the title stays as
// it was.
void TitleScreen::OpenMenu(const char* className) {
    if (!GetUI().PushScreenByName(className, kTransition)) {
        LogFormat("TitleScreen: the %s could not be opened", className);
    }
}

bool TitleScreen::Message(int32_t message, Object* sender) {
    // Only clicks with a sender are matched against the buttons; other messages, and clicks on
    // nothing listed here, fall through to the switch below.
    const bool click = message == kButtonClicked && sender;
    if (click && !Inert()) {
        if (sender == playButton.Get()) {
            // With a registered player the game goes on; otherwise the intro screen replaces the
            // title.
            if (RegisteredCurrentPlayer()) {
                Play();
            } else {
                GetUI().SetScreen("IntroScreen", kTransition);
            }
            return true;
        }
        if (sender == quitButton.Get()) {
            running = false; // the frame loop ends after this frame, as after a close request
            return true;
        }
        if (sender == optionsButton.Get()) {
            OpenMenu("OptionsMenu");
            return true;
        }
        if (sender == helpButton.Get()) {
            OpenMenu("HelpMenu");
            return true;
        }
        if (sender == creditsButton.Get()) {
            OpenMenu("CreditsScreen");
            return true;
        }
    }
    switch (message) {
    // Any kTextClicked reaching this screen opens the profiles menu, whichever text box sent it.
    case message::kTextClicked:
        OpenMenu("ProfilesMenu");
        return true;
    case kShowOverlay:
        // The fade is skipped when links are unresolved, but input is still unlocked and the
        // cursor shown, so the title never stays locked.
        if (!Inert()) {
            FadeIn(this, overlayGroup.Get(), 1.0f);
        }
        GetUI().UnlockInput();
        GetUI().ShowCursor(true);
        return true;
    case kPlay:
        Play();
        return true;
    case kStartOver:
        StartOver();
        return true;
    case kGoToIntro:
        GetUI().SetScreen("IntroScreen", kTransition);
        return true;
    default:
        return Screen::Message(message, sender);
    }
}

void TitleScreen::Play() {
    State* player = RegisteredCurrentPlayer();
    // A finished game does not resume: a yes/no prompt asks about starting over, and its answer
    // arrives in OnReturn when the prompt pops.
    if (player && player->IsGameFinished()) {
        LogLine("TitleScreen: the game is finished; starting over is offered");
        const String question = GlobalText(kGameCompleteSetting, kGameCompleteKey);
        ShowPrompt(question.CStr(), GlobalText("String_Yes", "str.yes").CStr(),
                   GlobalText("String_No", "str.no").CStr(), false);
        return;
    }
    UI& ui = GetUI();
    if (ui.FindScreen(kMapScreenClass, true)) {
        // The title shows over the map the game was left on: the map comes
        // first, and its play button starts the level.
        ui.PopScreen(kTransition);
        return;
    }
    LevelScenes& levels = GetLevelScenes();
    // The root level's screen is preferred; failing that, whichever game screen lies below the
    // title.
    Screen* level = levels.FindLevel(levels.RootLevel().CStr());
    if (!level) {
        level = ui.TopmostGameScreen(); // the level loaded below the title
    }
    if (!level) {
        // Nothing loaded to go back to (after leaving a level for the title):
        // the player's level loads and begins, or, without one, the first screen.
        if (!levels.StartCurrentLevel()) {
            ui.SetScreen("IntroScreen", kTransition);
        }
        return;
    }
    // Input is locked for the hand-off. Music stops over 0.5 s, the level receives kLevelEntry
    // after 1 s, and the title pops off.
    ui.LockInput();
    ui.services.StopMusic(0.5f);
    level->PostMessage(kLevelEntry, 1.0f, 1);
    ui.PopScreen(kTransition);
    ui.UnlockInput();
}

// Saves the state, resets the player, deletes their level saves, marks them active and saves
// again, all with input locked for 2 s and music fading over 1 s. The transition carries
// kGoToIntro, which Message turns into the intro screen.
void TitleScreen::StartOver() {
    UI& ui = GetUI();
    ui.services.StopMusic(1.0f);
    ui.LockInputFor(2.0f);
    LogLine("TitleScreen: the player starts over");
    if (State* player = RegisteredCurrentPlayer()) {
        SaveStateFile();
        ResetPlayer(*player);
        DeleteLevelSaves(*player); // the levels start afresh as well
        player->Active.SetFirstBool(true);
        SaveStateFile();
    }
    ui.services.StartTransition(8, 2.0f, kGoToIntro);
}

// Runs when any screen pushed over the title pops. The welcome text is refreshed, since the popped
// screen may have changed the player, and a yes to the game-complete prompt posts a start-over
// after 1 s.
bool TitleScreen::OnReturn(Screen* popped) {
    UpdateWelcomeText();
    GetUI().ShowCursor(true);
    const String question = GlobalText(kGameCompleteSetting, kGameCompleteKey);
    if (popped && PromptAnswer(question.CStr(), popped)) {
        PostMessage(kStartOver, 1.0f);
    }
    return true;
}

// After a movie the current level starts, a transition runs with no message to post, and the frame
// clock is restarted.
bool TitleScreen::OnMovieFinished() {
    GetLevelScenes().StartCurrentLevel();
    GetUI().services.StartTransition(9, 1.0f, -1);
    RestartFrameClock();
    return true;
}
