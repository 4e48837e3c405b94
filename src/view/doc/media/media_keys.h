#pragma once
// Binds the shared media keys of one screen to its actions: a window shortcut per binding of
// the table, live while the screen is shown. Esc is the application's Back key; a screen that
// gives it a meaning of its own does so in its Back.
#include "view/doc/media/media_key_map.h"

#include <QObject>
#include <functional>

class MediaKeys : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const MediaKeyBinding &)>;

    MediaKeys(QWidget *screen, MediaScreen which, Handler handler);

private:
    void activated(const MediaKeyBinding &binding);

    QWidget *m_screen;
    Handler m_handler;
};
