/*
 * Implements ScreenServices mostly by forwarding each call to its part: transition, background,
 * paused view, music channel or loading progress. The constructor routes the music channel's
 * deferred messages through Post and installs the loading drawer. Post hands messages to the
 * poster the owner sets, and OnDeferredMessage takes them back: the music channel first, then
 * delayed screenshots. Startup allocates the images; Shutdown, also run by the destructor,
 * releases them.
 */
#include "ui/ScreenServices.h"

#include "core/Log.h"
#include "io/File.h"
#include "io/Resources.h"
#include "io/StringTable.h"
#include "platform/GameWindow.h"
#include "render/Font.h"
#include "render/Screenshot.h"
#include "ui/ScreenGameHooks.h"
#include "ui/UiSettings.h"

namespace {} // namespace

float FontCaption::TextWidth(const char* text) {
    // Without a font, widths and height are 0 and drawing does nothing.
    return font ? float(font->TextWidth(text)) : 0.0f;
}

float FontCaption::HeightValue() {
    return font ? float(font->Height()) : 0.0f;
}

void FontCaption::DrawText(const char* text) {
    if (font) {
        font->Draw(text);
    }
}

String SavedBackgroundPath() {
    const String folder = GetScreenGameHooks().PlayerFolder();
    if (folder.Empty()) {
        return String();
    }
    // The folder and the file name are joined with no separator added.
    return folder + GlobalText(setting::kBackgroundFilename);
}

ScreenServices::ScreenServices() {
    music.SetOps(SoundMusicOps());
    // Messages sent before SetPoster is called are dropped by Post.
    music.SetPoster([this](int32_t code, void* data, float delay) { Post(code, data, delay); });
    progress.SetDrawer([this](float fraction) {
        // A game without a window (servers, tests) loads without a picture.
        if (GameWindowExists()) {
            // The background is drawn behind the loading picture only when one has been captured
            // or loaded.
            DrawLoadingPicture(fraction, background.HasPicture());
        }
    });
}

ScreenServices::~ScreenServices() {
    Shutdown();
}

bool ScreenServices::Startup() {
    // All three allocations are attempted even when an earlier one fails, since each runs before
    // the test.
    const bool transitionMade = transition.Allocate();
    const bool backgroundMade = background.Allocate();
    const bool pausedMade = paused.Allocate();
    if (!transitionMade || !backgroundMade || !pausedMade) {
        LogLine("Screen services: the snapshot images could not all be made; transitions and "
                "backgrounds may stay empty");
        return false;
    }
    return true;
}

void ScreenServices::Shutdown() {
    // The music is reset first, then the loading progress is ended by beginning an empty directory
    // with reset.
    music.Reset();
    progress.Begin("", true);
    transition.Release();
    background.Release();
    paused.Release();
    texts.Clear();
}

void ScreenServices::SetPoster(Poster value) {
    // Replaces any earlier poster.
    poster = std::move(value);
}

void ScreenServices::Post(int32_t code, void* data, float delay) {
    // With no poster, the message is lost, so a delayed screenshot is then never taken.
    if (poster) {
        poster(code, data, delay);
    }
}

void ScreenServices::StartTransition(int32_t type, float duration, int32_t completionMessage) {
    transition.Start(type, duration, completionMessage);
}

int32_t ScreenServices::DrawTransition(float elapsed) {
    return transition.Draw(elapsed);
}

bool ScreenServices::CaptureBackground(bool blur) {
    return background.Capture(blur);
}

void ScreenServices::DrawBackground() {
    background.Draw();
}

bool ScreenServices::SaveBackground() {
    const String path = SavedBackgroundPath();
    if (path.Empty()) {
        LogLine("Background not saved: there is no current player folder");
        return false;
    }
    return background.Save(path.CStr());
}

bool ScreenServices::LoadSavedBackground() {
    // Once the game is finished, the player folder is not consulted at all.
    if (GetScreenGameHooks().IsGameFinished()) {
        const String picture = GlobalText(setting::kGameCompleteBackground);
        return background.Load(picture.CStr());
    }
    const String path = SavedBackgroundPath();
    // A player with no saved file gets false without Load being tried.
    if (path.Empty() || !LooseExists(path.CStr())) {
        return false;
    }
    return background.Load(path.CStr());
}

void ScreenServices::SetBackgroundBrightness(float value) {
    background.SetBrightness(value);
}

void ScreenServices::DrawPausedView(bool firstFrame) {
    if (firstFrame) {
        // Only the first frame reads the still; later frames reuse it.
        paused.Capture();
    }
    const String key = GlobalText(setting::kGamePausedText);
    if (!LookupString(key.CStr(), caption.text)) {
        // A key missing from the string table leaves the caption empty rather than showing the
        // key.
        caption.text = "";
    }
    headerFont.font = Resources::FindFont(GlobalText(setting::kHeaderFont.name, "").CStr());
    dialogueFont.font = Resources::FindFont(GlobalText(setting::kDialogueFont.name, "").CStr());
    // The fonts are looked up again on every call; a missing font leaves that caption operation
    // null.
    caption.measure = headerFont.font ? &headerFont : nullptr;
    caption.draw = dialogueFont.font ? &dialogueFont : nullptr;
    paused.Draw(caption);
}

void ScreenServices::PlayMusic(Sound* sound, float fade) {
    music.PlayMusic(sound, fade);
}

void ScreenServices::PlayMusicByName(const char* path) {
    PlayMusic(Resources::FindMusic(path), MusicChannel::kDefaultFade);
}

void ScreenServices::StopMusic(float fade) {
    music.StopMusic(fade);
}

void ScreenServices::UpdateMusic(float elapsed) {
    // A preview of 0 or more wins, for example 0.3 plays at 0.3; the default -1 uses the option,
    // or 1.0 when it is unset.
    music.Update(elapsed, musicVolumePreview >= 0.0f ? musicVolumePreview : OptionFloat("MusicVolume", 1.0f));
}

bool ScreenServices::TakeScreenshot(const char* name, float delay) {
    if (delay > 0.0f) {
        // The name is copied into texts so the caller's buffer need not outlive the delay; a null
        // or empty name posts null data. True is returned whatever happens later.
        Post(kScreenshotMessage, name && name[0] ? texts.Keep(name) : nullptr, delay);
        return true;
    }
    return SaveScreenshot(name);
}

void ScreenServices::BeginLoadingProgress(const char* directory, bool reset) {
    progress.Begin(directory, reset);
}

// The leading scope operator calls the free function, not this member; the background is passed
// only when asked for.
void ScreenServices::DrawLoadingPicture(float fraction, bool withBackground) {
    ::DrawLoadingPicture(fraction, withBackground ? &background : nullptr);
}

bool ScreenServices::OnDeferredMessage(int32_t code, void* data) {
    // The music channel gets the first chance at every code.
    if (music.OnDeferredMessage(code, data)) {
        return true;
    }
    if (code != kScreenshotMessage) {
        return false;
    }
    String name;
    // Non-null data that texts does not hold is dropped but still reported as handled; null data
    // leaves the name empty.
    if (data && !texts.Take(data, name)) {
        LogLine("Delayed screenshot dropped: its name was not one the screen stack sent");
        return true;
    }
    TakeScreenshot(name.CStr(), 0.0f);
    return true;
}
