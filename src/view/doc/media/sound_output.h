#pragma once
// Whether the system has a device to play sound on. Interface thread only.
#include <QString>
#include <functional>

class SoundOutput
{
public:
    using Check = std::function<bool()>;

    // True when the media back end lists an audio output device.
    [[nodiscard]] static bool available();
    // Test seam: replaces the device check; an empty check restores the back end's.
    static void setCheck(Check check);

    static inline const QString kMissingMessage = QStringLiteral("No sound output found");
};
