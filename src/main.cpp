// Pellory: a viewer for the files on your disk.
#include "my_app.h"

#include <QApplication>
#include <QDateTime>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // the embedded web view needs it
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pellory"));
    QApplication::setApplicationDisplayName(QStringLiteral("Pellory"));
    QApplication::setDesktopFileName(QStringLiteral("pellory"));

    QStringList args = QApplication::arguments().mid(1);
    // Start-up measurement: print the wall-clock time of the first painted frame and quit.
    const bool measureStartup = args.removeAll(QStringLiteral("--measure-startup")) > 0;

    MyApp::prepare();
    MyApp window;
    if (measureStartup) {
        QObject::connect(&window, &MyApp::firstPainted, &app, [] {
            std::printf("first-paint-epoch-ms %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }
    window.show();
    if (!args.isEmpty()) {
        const QString path = args.front();
        QTimer::singleShot(0, &window, [&window, path] { window.openFile(path); });
    }
    return app.exec();
}
