#include "my_app.h"

#include "kit/scaling.h"
#include "kit/soft_scroll_style.h"
#include "kit/soft_theme.h"
#include "kit/theme_host.h"
#include "shell/controller_registry.h"
#include "shell/navigation_stack.h"
#include "shell/key_guide_sheet.h"
#include "shell/navigator.h"
#include "shell/run_folder.h"
#include "shell/titled_message_bar.h"
#include "shell/viewer_catalog.h"
#include "view/doc/doc_viewer/viewers.h"
#include "view/home/home_screen.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QThreadPool>

static void initPelloryResources() { Q_INIT_RESOURCE(pellory_resources); }

namespace {
constexpr int kPreferredWidth = 1280;
constexpr int kPreferredHeight = 800;
const QString kRunFolderPrefix = QStringLiteral("pellory-run-");
} // namespace

void MyApp::prepareEnvironment()
{
    // Qt's shader cache and the GL driver's (the web view's and the platform's graphics; the web
    // engine's processes inherit the environment), the media framework's plugin registry, and the
    // sound server's runtime link, which lands in the configuration folder when the session has
    // no runtime folder. A value the user set stays.
    static shell::RunFolder runOnly(QDir::tempPath(), kRunFolderPrefix);
    auto setUnlessSet = [](const char *name, const QByteArray &value) {
        if (!qEnvironmentVariableIsSet(name))
            qputenv(name, value);
    };
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    setUnlessSet("QT_DISABLE_SHADER_DISK_CACHE", "1");
    setUnlessSet("MESA_SHADER_CACHE_DISABLE", "true");
    if (!runOnly.isValid())
        return;
    setUnlessSet("GST_REGISTRY", QFile::encodeName(runOnly.filePath(QStringLiteral("media-registry.bin"))));
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        setUnlessSet("PULSE_RUNTIME_PATH", QFile::encodeName(runOnly.filePath(QStringLiteral("sound"))));
}

void MyApp::prepare()
{
    initPelloryResources();
    for (const char *font : {":/fonts/caveat-brush-latin-400-normal.woff", ":/fonts/caveat-brush-latin-ext-400-normal.woff"})
        QFontDatabase::addApplicationFont(QString::fromLatin1(font));
    // Nothing is kept between runs: settings that Qt's own widgets write (the file dialog's
    // history and layout) go to a path under a file, where no folder can be made, so they are
    // never written; the dialog service keeps what matters of them for the run.
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null/pellory-settings"));
    // Folders of earlier runs that were killed before they could remove theirs.
    QThreadPool::globalInstance()->start(
        [base = QDir::tempPath()] { shell::RunFolder::sweepLeftovers(base, kRunFolderPrefix); });
    kit::SoftScrollStyle::install();
    registerViewers();
}

QString MyApp::windowTitleFor(const QString &shownFileName)
{
    const QString app = QStringLiteral("Pellory");
    return shownFileName.isEmpty() ? app : shownFileName + QStringLiteral(" \u2014 ") + app;
}

MyApp::MyApp(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(windowTitleFor({}));
    setAccessibleName(QStringLiteral("Pellory"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    setAcceptDrops(true);
    applyToolkitTheme();

    m_registry = new shell::ControllerRegistry(this);
    m_stack = new shell::NavigationStack(*m_registry, this);
    m_bars = new shell::TitledMessageBarHost(this);
    shell::Navigator::install(m_stack, m_registry, m_bars);
    m_stack->pushScreen<HomeScreen>([] { return new HomeScreen; });
    m_stack->top()->installEventFilter(this);
    installShortcuts();
    connect(m_stack, &shell::NavigationStack::topChanged, this, &MyApp::followTopScreen);
    followTopScreen();

    QSize size(kPreferredWidth, kPreferredHeight);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize());
    resize(size.expandedTo(minimumSize()));
}

MyApp::~MyApp()
{
    disconnect(m_topFileName);
    delete m_stack; // screens go before the registry that holds their controllers
    m_stack = nullptr;
    shell::Navigator::install(nullptr, nullptr, nullptr);
}

void MyApp::applyToolkitTheme()
{
    // The ordinary parts stay light in every system mode; the soft-shadow theme follows the system.
    QPalette pal = palette();
    const QColor base = QColor::fromRgba(kit::colors::kGrey200);
    pal.setColor(QPalette::Window, base);
    pal.setColor(QPalette::Base, QColor::fromRgba(kit::colors::kWhite));
    pal.setColor(QPalette::WindowText, QColor::fromRgba(kit::colors::kBlack));
    pal.setColor(QPalette::Text, QColor::fromRgba(kit::colors::kBlack));
    pal.setColor(QPalette::ButtonText, QColor::fromRgba(kit::colors::kBlack));
    pal.setColor(QPalette::Button, base);
    pal.setColor(QPalette::Highlight, QColor::fromRgba(kit::colors::kBlue));
    setPalette(pal);
}

void MyApp::installShortcuts()
{
    auto onTop = [this](void (shell::Screen::*action)()) {
        return [this, action] {
            if (shell::Screen *top = m_stack->top())
                (top->*action)();
        };
    };
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)}) {
        auto *back = new QShortcut(keys, this);
        connect(back, &QShortcut::activated, this, onTop(&shell::Screen::goBack));
    }
    auto *choose = new QShortcut(QKeySequence::Open, this);
    connect(choose, &QShortcut::activated, this, onTop(&shell::Screen::chooseFile));
    // A field that takes '?' as text keeps it: fields claim printable keys before shortcuts.
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_F1), QKeySequence(Qt::Key_Question)}) {
        auto *guide = new QShortcut(keys, this);
        connect(guide, &QShortcut::activated, this, [this] { shell::KeyGuideSheet::showFor(this); });
    }
    auto *previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this);
    connect(previous, &QShortcut::activated, this, onTop(&shell::Screen::showPreviousFile));
    auto *next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this);
    connect(next, &QShortcut::activated, this, onTop(&shell::Screen::showNextFile));
    auto *close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(close, &QShortcut::activated, this, onTop(&shell::Screen::closeViewer));
    auto *quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    connect(quit, &QShortcut::activated, this, &QCoreApplication::quit);
}

// F11 arrives here only when nothing inside the window took it, so a screen with its own
// full-screen key (a shortcut or a key handler) comes first.
void MyApp::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F11 && event->modifiers() == Qt::NoModifier) {
        setWindowState(windowState() ^ Qt::WindowFullScreen);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MyApp::followTopScreen()
{
    disconnect(m_topFileName);
    if (shell::Screen *top = m_stack->top())
        m_topFileName = connect(top, &shell::Screen::shownFileNameChanged, this, &MyApp::refreshTitle);
    refreshTitle();
}

void MyApp::refreshTitle()
{
    const shell::Screen *top = m_stack->top();
    setWindowTitle(windowTitleFor(top ? top->shownFileName() : QString()));
}

void MyApp::openFile(const QString &path) { shell::ViewerCatalog::openFile(path); }

void MyApp::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_stack->setGeometry(rect());
    kit::Scaling::instance().setWindowSize(width(), height());
}

void MyApp::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.front().isLocalFile())
        event->acceptProposedAction();
}

void MyApp::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile())
        return;
    event->acceptProposedAction();
    openFile(urls.front().toLocalFile());
}

bool MyApp::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_painted && event->type() == QEvent::Paint) {
        m_painted = true;
        QMetaObject::invokeMethod(this, &MyApp::firstPainted, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}
