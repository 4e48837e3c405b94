#pragma once
// Holds the soft-shadow variant in force and follows the system's light/dark setting live.
#include "kit/soft_theme.h"

#include <QObject>

namespace kit {

class ThemeHost : public QObject
{
    Q_OBJECT
public:
    // The application's one host; made on first use, on the interface thread.
    [[nodiscard]] static ThemeHost &instance();

    [[nodiscard]] const SoftTheme &theme() const { return m_dark ? SoftTheme::dark() : SoftTheme::light(); }
    [[nodiscard]] bool isDark() const { return m_dark; }
    void setDark(bool dark);

    // Dark when the system palette's window colour is dark.
    [[nodiscard]] static bool systemPrefersDark();

signals:
    void themeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ThemeHost(QObject *parent = nullptr);
    bool m_dark = false;
};

[[nodiscard]] inline const SoftTheme &theme() { return ThemeHost::instance().theme(); }

} // namespace kit
