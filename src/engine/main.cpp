// pellory-engine: opens PDF documents, renders their pages and decodes pictures for the app,
// in a process of its own, so a file that hangs or crashes a decoder costs only this process.
// Started by the app with the name of its local socket and the folder that pixels go through.
#include "engine/engine_host.h"
#include "render/picture_decoder.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>

#if defined(Q_OS_LINUX) && __has_include(<sys/resource.h>)
#include <sys/resource.h>
#define PELLORY_ENGINE_RLIMIT 1
#endif

namespace {

constexpr unsigned long long kAddressSpaceLimit = 2ULL * 1024 * 1024 * 1024;

// A hostile file that makes a decoder ask for ever more memory ends this process, not the machine.
// Windows would use a job object with a memory limit; not done yet.
void limitMemory()
{
#ifdef PELLORY_ENGINE_RLIMIT
    rlimit limit{kAddressSpaceLimit, kAddressSpaceLimit};
    setrlimit(RLIMIT_AS, &limit);
#endif
}

} // namespace

int main(int argc, char **argv)
{
    limitMemory();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pellory-engine"));
    QCommandLineParser parser;
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("The app's local socket."),
                                    QStringLiteral("name"));
    const QCommandLineOption pixels(QStringLiteral("pixels"), QStringLiteral("Folder for rendered pixels."),
                                    QStringLiteral("folder"));
    const QCommandLineOption testCommands(QStringLiteral("test-commands"),
                                          QStringLiteral("Obey the test messages (hang, crash, exit, allocate)."));
    const QCommandLineOption slotBytes(QStringLiteral("slot-bytes"),
                                       QStringLiteral("Size of the pixel slot made ahead of the first page."),
                                       QStringLiteral("bytes"), QStringLiteral("0"));
    parser.addOptions({server, pixels, testCommands, slotBytes});
    parser.process(app);
    if (!parser.isSet(server) || !parser.isSet(pixels))
        return 2;
    allowBudgetSizedPictures();
    constexpr qint64 kMaxSpareSlotBytes = 64LL * 1024 * 1024;
    const qint64 spareSlotBytes = std::clamp<qint64>(parser.value(slotBytes).toLongLong(), 0, kMaxSpareSlotBytes);
    EngineHost host(parser.value(server), parser.value(pixels), parser.isSet(testCommands), spareSlotBytes);
    if (!host.connectToApp())
        return 3;
    return app.exec();
}
