/*
 * Chooses the player behind the interface: an installed factory makes it, otherwise QtMultimedia's
 * is used, and setting an empty factory brings that back.
 */
#include "view/doc/media/video_player_interface.h"

#include "view/doc/media/qt_video_player.h"

namespace {
VideoPlayer::Factory &installedFactory()
{
    static VideoPlayer::Factory factory;
    return factory;
}
} // namespace

VideoPlayer *VideoPlayer::create(const QString &file, QObject *parent)
{
    if (const Factory &factory = installedFactory())
        return factory(file, parent);
    return new QtVideoPlayer(file, parent);
}

void VideoPlayer::setFactory(Factory factory) { installedFactory() = std::move(factory); }
