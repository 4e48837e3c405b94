#pragma once
// A page on the navigation stack. Screens are constructed by the stack's push and
// deleted by its pop; they own their state and their plain message bar.
#include "core/files/content_types.h"

#include <QWidget>

namespace shell {

class PlainMessageBar;

class Screen : public QWidget
{
    Q_OBJECT
public:
    explicit Screen(QWidget *parent = nullptr);
    ~Screen() override;

    // "/" followed by the screen's class name.
    [[nodiscard]] QString routeName() const;
    template <class T>
    [[nodiscard]] static QString routeNameOf() { return QLatin1Char('/') + QLatin1String(T::staticMetaObject.className()); }

    // What Esc and Alt+Left do: the screen's back button.
    virtual void goBack();
    // What Ctrl+O does: the screen's choose button, if it has one.
    virtual void chooseFile() {}
    // Opens a file as if it had just been chosen in this screen's dialog.
    virtual void openFile(const QString &path) { Q_UNUSED(path) }
    // What Ctrl+Page Up and Ctrl+Page Down do: the file before or after the shown one in its folder.
    virtual void showPreviousFile() {}
    virtual void showNextFile() {}
    // What Ctrl+W does: closes the viewer this screen is; other screens stay.
    virtual void closeViewer() {}
    // The name of the file this screen shows, for the window's title; empty when it shows none.
    [[nodiscard]] virtual QString shownFileName() const { return {}; }
    // Opens a file from the command line or a drop as what its content was found to be, even
    // when its name is not one this screen's dialog lists. Screens that read every file by
    // its content leave this to openFile.
    virtual void openFileAs(const QString &path, const core::ContentRoute &route)
    {
        Q_UNUSED(route)
        openFile(path);
    }

    // Shows a one-line bar at the bottom of this screen; bars wait for each other.
    void showPlainMessage(const QString &text, int shownMs = 4000);
    [[nodiscard]] PlainMessageBar *plainMessageBar() const { return m_plainBar; }

signals:
    void shownFileNameChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    PlainMessageBar *m_plainBar = nullptr;
};

} // namespace shell
