/*
 * Holds the fixed table of media keys and turns a binding into readable key text. Callers walk the
 * table through a span and filter it by screen bits themselves.
 */
#include "view/doc/media/media_key_map.h"

#include <QKeySequence>

namespace {

constexpr unsigned kBoth = unsigned(MediaScreen::Audio) | unsigned(MediaScreen::Video);
constexpr unsigned kVideo = unsigned(MediaScreen::Video);
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;

using A = MediaKeyAction;
// The sign of the amount gives the direction: -10 seeks ten seconds back, and 1 raises the volume
// by one step. Keys that belong together repeat the same help text word for word.
constexpr MediaKeyBinding kBindings[] = {
    {Qt::Key_Space, kNone, A::PlayPause, 0, kBoth, "play or pause"},
    {Qt::Key_Left, kNone, A::SeekBy, -10, kBoth, "10 s back or forward"},
    {Qt::Key_Right, kNone, A::SeekBy, 10, kBoth, "10 s back or forward"},
    {Qt::Key_Left, kShift, A::SeekBy, -5, kBoth, "5 s back or forward"},
    {Qt::Key_Right, kShift, A::SeekBy, 5, kBoth, "5 s back or forward"},
    {Qt::Key_Home, kNone, A::SeekToStart, 0, kBoth, "to the start or the end"},
    {Qt::Key_End, kNone, A::SeekToEnd, 0, kBoth, "to the start or the end"},
    {Qt::Key_Up, kNone, A::VolumeBy, 1, kBoth, "volume up or down by 10 %"},
    {Qt::Key_Down, kNone, A::VolumeBy, -1, kBoth, "volume up or down by 10 %"},
    {Qt::Key_M, kNone, A::ToggleMute, 0, kBoth, "mute or unmute"},
    {Qt::Key_F, kNone, A::ToggleFullScreen, 0, kVideo, "full screen on or off (so does a double click on the picture)"},
    {Qt::Key_F11, kNone, A::ToggleFullScreen, 0, kVideo,
     "full screen on or off (so does a double click on the picture)"},
    {Qt::Key_Escape, kNone, A::LeaveFullScreen, 0, kVideo, "leave full screen"},
};

} // namespace

// The span views an array of static lifetime, so references to its entries stay valid after the
// call and may be kept in callbacks.
std::span<const MediaKeyBinding> mediaKeyBindings() { return kBindings; }

QString mediaKeyText(const MediaKeyBinding &binding)
{
    // Portable text gives the same key names on each platform, for example "Shift+Left".
    return QKeySequence(QKeyCombination(binding.modifiers, Qt::Key(binding.key))).toString(QKeySequence::PortableText);
}
