#pragma once
// OptionsMenu: sound volume, music volume, brightness and full screen.
//
// The sliders act live: the music volume while it is dragged, the sound
// volume (with a sample sound at the new level) and the brightness when
// released. OK keeps the live values in the options and applies the full
// screen box; cancel restores the values the options held, and the box is
// forgotten. The credits button opens the credits. Music plays at the
// option "MusicVolume", which only OK writes: while the menu is open the
// music plays at the slider's level as a preview, so a menu that closes
// unconfirmed (cancel, or the game shutting down) leaves the option as it was.
//
// Properties (links into its own scene, in this order): okButton,
// cancelButton, creditsButton (buttons), fullscreenButton (check box),
// soundVolumeSlider, musicVolumeSlider, brightnessSlider (sliders).

#include "core/Link.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/Screen.h"
#include "ui/Slider.h"

class OptionsMenu : public Screen {
    ENGINE_CLASS(OptionsMenu, Screen)

public:
    OptionsMenu();

    bool OnPush() override;
    bool Message(int32_t message, Object* sender) override;
    /// A prompt closing over the menu closes the menu as well.
    bool OnReturn(Screen* popped) override;
    /// Ends the music volume preview, however the menu closes.
    bool OnPop() override;

    Link<Button> okButton;
    Link<Button> cancelButton;
    Link<Button> creditsButton;
    Link<CheckBox> fullscreenButton;
    Link<Slider> soundVolumeSlider;
    Link<Slider> musicVolumeSlider;
    Link<Slider> brightnessSlider;

private:
    bool Inert();
    void SetBrightness(float value);
    void Keep();
    void RollBack();
    /// Plays the sample sound at the new volume, stopping the one before.
    void PlaySample();
};
