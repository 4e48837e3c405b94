#pragma once
// The keys the media players share: what each does and on which screen. One table serves the
// screens' shortcuts and the command line's help, so the two cannot drift apart.
#include <QString>
#include <Qt>
#include <span>

enum class MediaScreen : unsigned { Audio = 1, Video = 2 };

enum class MediaKeyAction {
    PlayPause,
    SeekBy, // `amount` seconds
    SeekToStart,
    SeekToEnd,
    VolumeBy, // `amount` steps of the volume level
    ToggleMute,
    ToggleFullScreen,
    LeaveFullScreen,
};

struct MediaKeyBinding {
    int key;
    Qt::KeyboardModifiers modifiers;
    MediaKeyAction action;
    int amount;
    unsigned screens; // MediaScreen bits
    // The words the key table (the help, the manual, the README) gives the binding.
    const char *help;

    [[nodiscard]] bool on(MediaScreen screen) const { return screens & unsigned(screen); }
    // Held keys repeat seeking and volume; a held toggle acts once.
    [[nodiscard]] bool repeats() const
    {
        return action == MediaKeyAction::SeekBy || action == MediaKeyAction::VolumeBy;
    }
};

[[nodiscard]] std::span<const MediaKeyBinding> mediaKeyBindings();
// "Shift+Left", "Space", "F11": the key as the help and the README write it.
[[nodiscard]] QString mediaKeyText(const MediaKeyBinding &binding);

