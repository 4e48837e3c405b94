#pragma once
// The application root: the window that composes the scaling root, the soft-shadow
// theme, the navigation stack with the home screen, the titled message bar and the
// controller registry. It has no state of its own beyond owning these.
#include <QWidget>

namespace shell {
class ControllerRegistry;
class NavigationStack;
class TitledMessageBarHost;
} // namespace shell

class MyApp : public QWidget
{
    Q_OBJECT
public:
    // Once per process, before the toolkit starts: the caches that graphics and media libraries
    // would keep on disk are switched off or go to a folder that lives only as long as the process.
    static void prepareEnvironment();
    // Once per process, before the first MyApp: resources, the heading font, run-only settings.
    static void prepare();

    explicit MyApp(QWidget *parent = nullptr);
    ~MyApp() override;

    [[nodiscard]] shell::NavigationStack *stack() const { return m_stack; }
    [[nodiscard]] shell::ControllerRegistry *registry() const { return m_registry; }
    [[nodiscard]] shell::TitledMessageBarHost *messageBars() const { return m_bars; }

    // Opens a file from outside the dialogs (command line, drop) in its viewer.
    void openFile(const QString &path);

    // "report.pdf — Pellory", or the app's name alone for a screen that shows no file.
    [[nodiscard]] static QString windowTitleFor(const QString &shownFileName);

    static constexpr int kMinimumWidth = 480;
    static constexpr int kMinimumHeight = 420;

signals:
    void firstPainted();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void installShortcuts();
    void applyToolkitTheme();
    void followTopScreen();
    void refreshTitle();

    shell::ControllerRegistry *m_registry;
    shell::NavigationStack *m_stack;
    shell::TitledMessageBarHost *m_bars;
    QMetaObject::Connection m_topFileName;
    bool m_painted = false;
};
