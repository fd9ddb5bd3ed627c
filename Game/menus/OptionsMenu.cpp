/*
 * Runs the options screen. OnPush copies the stored options and the live audio and picture
 * settings into the controls. While the screen is open, slider messages apply the sound volume,
 * the music preview and the brightness at once. OK (Keep) writes the live values into the stored
 * Options and switches the window mode when it differs. Cancel (RollBack) restores the stored
 * sound volume and brightness. Message and OnPush first check Inert, which needs the stored
 * options and all seven links, so an incomplete menu passes every message to Screen. OnPop ends
 * the music preview whichever button closed the menu.
 */
#include "menus/OptionsMenu.h"

#include "audio/Audio.h"
#include "audio/Sound.h"
#include "core/EngineState.h"
#include "core/Log.h"
#include "data/Options.h"
#include "io/Resources.h"
#include "menus/MenuSupport.h"
#include "platform/Platform.h"
#include "play/LevelScenes.h"
#include "ui/Prompt.h"
#include "ui/UI.h"
#include "ui/UiSettings.h"

namespace {

constexpr int32_t kTransition = 1;

// The engine's `options` object cast to Options; null when the cast fails, and Inert then makes
// the whole menu inert.
Options* StoredOptions() {
    return ObjectCast<Options>(options);
}

} // namespace

OptionsMenu::OptionsMenu() {
    Name.SetFirstString("NewOptionsMenu");
    DeclareNamedString("okButton", okButton, 1, this);
    DeclareNamedString("cancelButton", cancelButton, 1, this);
    DeclareNamedString("creditsButton", creditsButton, 1, this);
    DeclareNamedString("fullscreenButton", fullscreenButton, 1, this);
    DeclareNamedString("soundVolumeSlider", soundVolumeSlider, 1, this);
    DeclareNamedString("musicVolumeSlider", musicVolumeSlider, 1, this);
    DeclareNamedString("brightnessSlider", brightnessSlider, 1, this);
}

// True when the options are missing or any of the seven links declared in the constructor is
// unresolved; every later Get() on these links relies on this check.
bool OptionsMenu::Inert() {
    return !StoredOptions() ||
           !LinksResolved(GetName(), {&okButton, &cancelButton, &creditsButton, &fullscreenButton,
                                      &soundVolumeSlider, &musicVolumeSlider, &brightnessSlider});
}

// Only the music slider starts from the stored option; the sound slider and brightness slider read
// the current live settings. When inert it returns false and sets nothing.
bool OptionsMenu::OnPush() {
    if (Inert()) {
        return false;
    }
    const Options& stored = *StoredOptions();
    fullscreenButton.Get()->SetChecked(stored.Fullscreen.FirstBool());
    musicVolumeSlider.Get()->Value.SetFirstFloat(stored.MusicVolume.FirstFloat());
    soundVolumeSlider.Get()->Value.SetFirstFloat(Audio::GetSoundVolume());
    brightnessSlider.Get()->Value.SetFirstFloat(GetUI().services.PictureBrightness());
    return true;
}

bool OptionsMenu::OnPop() {
    // Kept or not, the option's level is the music's again.
    GetUI().services.PreviewMusicVolume(-1.0f);
    return Screen::OnPop();
}

void OptionsMenu::PlaySample() {
    // The sample's path comes from a global text setting, with a default path as fallback; a sound
    // the resources cannot find is skipped without a log line.
    const String path = GlobalText("Sound_SampleDing", "audio/ding.ogg");
    Sound* sample = Resources::FindSound(path.CStr());
    if (!sample) {
        return;
    }
    // One sample at a time: quick releases restart it instead of piling up
    // until the sound has no instance left to play.
    sample->Implementation()->Stop(Audio::kNoSource);
    sample->Implementation()->Play(false, 1.0f, 1.0f);
}

// Applies the value to the picture and the level scenes at once but leaves the stored option
// alone. For example, stored 0.5 and slider 0.7 give the background an offset of 0.2.
void OptionsMenu::SetBrightness(float value) {
    ScreenServices& services = GetUI().services;
    services.SetPictureBrightness(value);
    GetLevelScenes().ApplyBrightness();
    // The backdrop was taken at the stored brightness: it only needs the difference.
    services.SetBackgroundBrightness(value - StoredOptions()->Brightness.FirstFloat());
}

// Sound volume and brightness are live already, so Keep copies them into the stored options. The
// window mode is the only thing that acts here, and only when the current mode differs from the
// box. A refused switch still leaves the stored option as the box set it, with a log line.
void OptionsMenu::Keep() {
    Options& stored = *StoredOptions();
    const bool fullscreen = fullscreenButton.Get()->checked.FirstBool();
    stored.Fullscreen.SetFirstBool(fullscreen);
    stored.SoundVolume.SetFirstFloat(Audio::GetSoundVolume());
    stored.MusicVolume.SetFirstFloat(musicVolumeSlider.Get()->Value.FirstFloat());
    stored.Brightness.SetFirstFloat(GetUI().services.PictureBrightness());
    if (GetPlatform().WindowIsFullscreen() != fullscreen && !GetPlatform().SetWindowFullscreen(fullscreen)) {
        LogFormat("OptionsMenu: the window could not be made %s", fullscreen ? "full screen" : "a window");
    }
}

// Restores the sound volume every time. Brightness and scenes are redone only when the live
// picture brightness differs from the stored one. The background offset returns to 0 because the
// backdrop already matches the stored value. The music needs nothing here, since OnPop ends its
// preview.
void OptionsMenu::RollBack() {
    Options& stored = *StoredOptions();
    Audio::SetSoundVolume(stored.SoundVolume.FirstFloat());
    ScreenServices& services = GetUI().services;
    if (stored.Brightness.FirstFloat() != services.PictureBrightness()) {
        services.SetPictureBrightness(stored.Brightness.FirstFloat());
        GetLevelScenes().ApplyBrightness();
        services.SetBackgroundBrightness(0.0f);
    }
}

// A message with no sender, or one reaching an inert menu, goes to Screen untouched. Slider
// messages act and then still fall through to Screen at the end. OK, cancel and credits are
// consumed.
bool OptionsMenu::Message(int32_t message, Object* sender) {
    if (!sender || Inert()) {
        return Screen::Message(message, sender);
    }
    const bool musicSlider = sender == musicVolumeSlider.Get();
    if ((message == kSliderMoved || message == kSliderReleased) && musicSlider) {
        GetUI().services.PreviewMusicVolume(musicVolumeSlider.Get()->Value.FirstFloat());
    } else if (message == kSliderReleased && sender == soundVolumeSlider.Get()) {
        Audio::SetSoundVolume(soundVolumeSlider.Get()->Value.FirstFloat());
        PlaySample();
    } else if (message == kSliderReleased && sender == brightnessSlider.Get()) {
        SetBrightness(brightnessSlider.Get()->Value.FirstFloat());
    } else if (message == kButtonClicked && sender == okButton.Get()) {
        Keep();
        GetUI().PopScreen(kTransition);
        return true;
    } else if (message == kButtonClicked && sender == cancelButton.Get()) {
        RollBack();
        GetUI().PopScreen(kTransition);
        return true;
    } else if (message == kButtonClicked && sender == creditsButton.Get()) {
        // A credits screen that fails to open is logged, and the options menu stays open.
        if (!GetUI().PushScreenByName("CreditsScreen", kTransition)) {
            LogLine("OptionsMenu: the credits could not be opened");
        }
        return true;
    }
    return Screen::Message(message, sender);
}

bool OptionsMenu::OnReturn(Screen* popped) {
    // Only a popped prompt closes the menu; any other returning screen is ignored, and the return
    // is always reported as handled.
    if (popped && popped->IsA("Prompt")) {
        GetUI().PopScreen(kTransition);
    }
    return true;
}
