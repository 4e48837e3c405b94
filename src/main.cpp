// Pellory: a viewer for the files on your disk.
#include "core/files/file_kinds.h"
#include "my_app.h"
#include "view/doc/media/media_key_map.h"

#include <QApplication>
#include <QDateTime>
#include <QIcon>
#include <QTimer>
#include <cstdio>

namespace {

// Exit status for a command line that cannot be understood; help and version leave with 0.
constexpr int kUsageError = 2;

// The outcome of one pass over the arguments. A parse that stops early leaves the file empty, so
// file and measureStartup count only when the action is Run.
struct CommandLine
{
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    QString file;
    QString error; // for Action::Error
    bool measureStartup = false;
};

// Options that QGuiApplication and QApplication read themselves (with one or two dashes);
// they are let through so that, say, "pellory -platform offscreen FILE" works.
bool isToolkitOption(const QString &arg, bool *takesValue)
{
    // Names stand here without dashes, because the lookup strips them before it compares.
    static const QStringList flags = {QStringLiteral("reverse"), QStringLiteral("nograb"), QStringLiteral("dograb"),
                                      QStringLiteral("testability"), QStringLiteral("widgetcount")};
    // These need a value, given either after '=' or as the next argument.
    static const QStringList valued = {
        QStringLiteral("platform"),   QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),     QStringLiteral("qwindowgeometry"),    QStringLiteral("geometry"),
        QStringLiteral("qwindowtitle"), QStringLiteral("title"),            QStringLiteral("qwindowicon"),
        QStringLiteral("icon"),       QStringLiteral("session"),            QStringLiteral("display"),
        QStringLiteral("name"),       QStringLiteral("style"),              QStringLiteral("stylesheet"),
        QStringLiteral("qmljsdebugger")};
    // Leaves the bare name: "--platform=offscreen" loses two dashes, then is cut at index 8, which
    // gives "platform".
    QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
    const qsizetype equals = name.indexOf(QLatin1Char('='));
    if (equals >= 0)
        name.truncate(equals);
    if (flags.contains(name)) {
        *takesValue = false;
        return true;
    }
    // With '=' the value is already inside this argument, so the caller must not skip another:
    // "-platform" alone sets true, "-platform=offscreen" sets false.
    if (valued.contains(name)) {
        *takesValue = equals < 0;
        return true;
    }
    return false;
}

// The first option that decides the run wins; arguments start after the program's name.
CommandLine parseCommandLine(const QStringList &args)
{
    CommandLine out;
    bool optionsEnded = false;
    QStringList files;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // A lone "-" and an empty argument are too short to be options and count as files. After
        // "--" everything does, so a file named "-h" can still be opened.
        if (optionsEnded || arg.size() < 2 || !arg.startsWith(QLatin1Char('-'))) {
            files << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            out.action = CommandLine::Action::Help;
            return out;
        } else if (arg == QLatin1String("-v") || arg == QLatin1String("--version")) {
            out.action = CommandLine::Action::Version;
            return out;
        } else if (arg == QLatin1String("--measure-startup")) {
            // Start-up benchmark: print the wall-clock time of the first painted frame and quit.
            out.measureStartup = true;
        } else if (bool takesValue = false; isToolkitOption(arg, &takesValue)) {
            // Steps over the value so that it is not taken for FILE: "-platform offscreen a.pdf"
            // leaves only a.pdf. If the value is missing at the end, the index just passes the
            // last argument and the loop ends.
            i += takesValue ? 1 : 0;
        } else {
            // Stops at once, so "--bogus -h" is an error while "-h --bogus" prints the help.
            out.action = CommandLine::Action::Error;
            out.error = QStringLiteral("unknown option '%1'").arg(arg);
            return out;
        }
    }
    // Counted only after the loop, so "a.pdf b.pdf -h" still prints the help instead of failing on
    // the second file.
    if (files.size() > 1) {
        out.action = CommandLine::Action::Error;
        out.error = QStringLiteral("one FILE at a time");
        return out;
    }
    if (!files.isEmpty())
        out.file = files.front();
    return out;
}

// Builds the help's list of types from the extensions the core accepts, so a new extension of a
// listed kind shows up by itself; a new kind needs its own row.
QString fileTypesText()
{
    struct Row
    {
        const char *label;
        core::DocumentKind kind;
    };
    static constexpr Row rows[] = {{"PDF", core::DocumentKind::Pdf},        {"Pictures", core::DocumentKind::Image},
                                   {"Text", core::DocumentKind::Text},      {"Workbooks", core::DocumentKind::Excel},
                                   {"CSV", core::DocumentKind::Csv},        {"Audio", core::DocumentKind::Audio},
                                   {"Video", core::DocumentKind::Video}};
    QString out;
    for (const Row &row : rows) {
        QStringList extensions;
        for (std::string_view ext : core::acceptedExtensions(row.kind)) {
            // The Excel dialog offers .xls only to say that it cannot be read.
            if (ext != "xls")
                extensions << QStringLiteral(".") + QString::fromLatin1(ext.data(), qsizetype(ext.size()));
        }
        // Padding the label to 11 after two spaces starts the extensions in the same column on
        // each line. A label of 11 letters or more would touch its first extension.
        out += QStringLiteral("  %1%2\n").arg(QString::fromLatin1(row.label).leftJustified(11), extensions.join(u' '));
    }
    return out;
}

// Runs before the application object exists, so it and the functions it calls must use only parts
// of the toolkit that work without one. The key list is written by hand and has to be changed
// along with the shortcuts.
QString usageText()
{
    return QStringLiteral(
               "Usage: pellory [OPTION] [FILE]\n"
               "\n"
               "Shows one file from your disk; FILE opens in its viewer. Pellory only reads files.\n"
               "\n"
               "Options:\n"
               "  -h, --help     print this help and exit\n"
               "  -v, --version  print the version and exit\n"
               "\n"
               "Keys:\n"
               "  Esc, Alt+Left  back (in the PDF view Alt+Left scrolls left; use Esc there)\n"
               "  Ctrl+O         the current viewer's file dialog\n"
               "  PDF view:      Page Up, Page Down and Space turn pages; Home and End go to the\n"
               "                 first and last page; arrows scroll; Ctrl+Plus and Ctrl+Minus zoom\n"
               "  Text view:     Ctrl+C copies the selection, Ctrl+A selects all, Home and End\n"
               "                 go to the top and the bottom\n") +
           mediaKeysHelp() +
           QStringLiteral("\n"
                          "File types:\n") +
           fileTypesText() +
           QStringLiteral("\nA file can also be dropped on the window.\n");
}

// The stream takes bytes, so the text is converted to the locale's encoding, the same one that
// main reads the arguments in.
void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char **argv)
{
    // Help, version and usage errors are answered before the toolkit starts, so they need no display.
    QStringList rawArgs;
    for (int i = 1; i < argc; ++i)
        rawArgs << QString::fromLocal8Bit(argv[i]);
    // Decides only whether to answer and leave; the file and the benchmark switch are taken from
    // the second parse below.
    const CommandLine early = parseCommandLine(rawArgs);
    switch (early.action) {
    case CommandLine::Action::Help:
        print(stdout, usageText());
        return 0;
    case CommandLine::Action::Version:
        // Drops the first character of the version text, as the application version below does, so
        // the macro must keep a one-character prefix: "v1.2" would print as 1.2.
        print(stdout, QStringLiteral("pellory %1\n").arg(QStringLiteral(PELLORY_VERSION_TEXT).mid(1)));
        return 0;
    case CommandLine::Action::Error:
        // The reason comes first and the usage after it, both on the error stream, so standard
        // output stays empty for a caller that reads it.
        print(stderr, QStringLiteral("pellory: %1\n\n").arg(early.error) + usageText());
        return kUsageError;
    case CommandLine::Action::Run:
        break;
    }

    // Has to come before the application object: graphics and media libraries read these variables
    // as they start, and the context-sharing attribute has no effect once the application is
    // built.
    MyApp::prepareEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // the embedded web view needs it
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pellory"));
    QApplication::setApplicationDisplayName(QStringLiteral("Pellory"));
    QApplication::setApplicationVersion(QStringLiteral(PELLORY_VERSION_TEXT).mid(1));
    // The installed desktop entry's name, so the desktop matches the window to its entry and icon.
    QApplication::setDesktopFileName(QStringLiteral("app.pellory.Pellory"));

    // Read again from the toolkit's view, which has the exact command line on every platform.
    const CommandLine commandLine = parseCommandLine(QApplication::arguments().mid(1));

    // Needs the application object, because it registers fonts, and must run before the window is
    // built, which uses the viewers, style and resources set up here.
    MyApp::prepare();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icons/app_logo.png")));
    // Declared after the application, so it is destroyed before it; widgets must not outlive the
    // application object.
    MyApp window;
    if (commandLine.measureStartup) {
        // Connected before the window is shown, so the first paint cannot be missed. Quitting ends
        // the event loop below, and main returns normally.
        QObject::connect(&window, &MyApp::firstPainted, &app, [] {
            std::printf("first-paint-epoch-ms %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }
    window.show();
    if (!commandLine.file.isEmpty()) {
        const QString path = commandLine.file;
        // A zero timer fires once the event loop runs, so the window is already shown when the
        // file opens. Naming the window as context drops the call if it is gone by then.
        QTimer::singleShot(0, &window, [&window, path] { window.openFile(path); });
    }
    return app.exec();
}
