#pragma once
// The one navigation stack. A push of the class already on top is ignored; pushes slide
// in over 300 ms; a pop deletes the top screen, removes its controllers and completes its push.
#include "shell/screen.h"

#include <QPointer>
#include <QVariantAnimation>
#include <functional>
#include <vector>

namespace shell {

class ControllerRegistry;

class NavigationStack : public QWidget
{
    Q_OBJECT
public:
    using Factory = std::function<Screen *()>;
    using Completion = std::function<void()>;

    explicit NavigationStack(ControllerRegistry &registry, QWidget *parent = nullptr);
    ~NavigationStack() override;

    // Returns false, and completes at once, when a screen with that route name is on top.
    bool push(const QString &routeName, const Factory &factory, Completion done = {});
    template <class T, class F>
    bool pushScreen(F make, Completion done = {})
    {
        return push(Screen::routeNameOf<T>(), [make]() -> Screen * { return make(); }, std::move(done));
    }

    void pop();
    void popToFirst();
    [[nodiscard]] int depth() const { return int(m_entries.size()); }
    [[nodiscard]] Screen *top() const;
    [[nodiscard]] Screen *screenAt(int index) const;
    [[nodiscard]] int topRouteId() const;
    [[nodiscard]] bool isAnimating() const { return m_slide.state() == QAbstractAnimation::Running; }
    void setAnimationsEnabled(bool enabled) { m_animate = enabled; }

signals:
    void topChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Entry {
        QPointer<Screen> screen;
        int routeId = 0;
        Completion done;
    };
    void finishSlide();
    void layoutScreens();

    ControllerRegistry &m_registry;
    std::vector<Entry> m_entries;
    QVariantAnimation m_slide;
    int m_nextRouteId = 1;
    bool m_animate = true;
};

} // namespace shell
