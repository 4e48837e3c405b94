/*
 * Keeps a registry of soft surfaces and has an ancestor, the host, paint their shadows.
 * Registering a surface adds an entry, finds its host and, unless that host paints its own face,
 * installs an event filter on it; the host's paint event then leads through paintHostedShadows
 * back to the registry, which draws the entries belonging to that host. An application-wide filter
 * watches for changes of geometry, visibility and parent, and each refresh compares the stored
 * host and area with fresh ones to decide what to repaint.
 */
#include "kit/shadow_host.h"

#include "kit/shadow_painter.h"
#include "kit/soft_surface.h"
#include "kit/theme_host.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <vector>

namespace kit {
namespace {

constexpr const char *kHostProperty = "kitShadowHost";
constexpr int kFilterHost = 1;
constexpr int kSelfPaintingHost = 2;
constexpr const char *kPainterName = "kit-shadow-host-painter";

// Paints a host's shadows after Qt has filled its background and before its own paint event.
class HostPainter : public QObject
{
public:
    // The object name is how ensurePainter recognises a filter that is already there, and having
    // the host as parent ties the filter's life to it.
    explicit HostPainter(QWidget *host) : QObject(host) { setObjectName(kPainterName); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched == parent()) {
            auto *host = static_cast<QWidget *>(watched);
            QPainter painter(host);
            painter.setClipRegion(static_cast<QPaintEvent *>(event)->region());
            paintHostedShadows(host, painter);
        }
        // Returning false lets the event go on to the host, which then draws its own content over
        // the shadows.
        return false;
    }
};

void ensurePainter(QWidget *host)
{
    // A self-painting host calls paintHostedShadows itself, so a filter there would draw its
    // shadows twice, as would a second filter on any other host.
    if (host->property(kHostProperty).toInt() == kSelfPaintingHost ||
        host->findChild<QObject *>(kPainterName, Qt::FindDirectChildrenOnly))
        return;
    host->installEventFilter(new HostPainter(host));
}

QRectF faceIn(const QWidget *widget, const SoftShadowSource *source, const QWidget *host)
{
    const QRectF rect(QPointF(widget->mapTo(host, QPoint(0, 0))), QSizeF(widget->size()));
    const double scale = source->pressScale();
    if (scale == 1.0)
        return rect;
    // Shrinks about the centre: a 100 by 40 face at (10, 10) with scale 0.98 becomes 98 by 39.2 at
    // (11, 10.4).
    const QSizeF size = rect.size() * scale;
    return QRectF(rect.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

// Every tracked surface with the host and area its shadows were last drawn in, so a
// change of geometry repaints both the old and the new area.
class ShadowRegistry : public QObject
{
public:
    static ShadowRegistry &instance()
    {
        static auto *registry = new ShadowRegistry(qApp);
        return *registry;
    }

    void add(QWidget *widget, const SoftShadowSource *source)
    {
        for (const Entry &e : m_entries)
            if (e.key == widget)
                return;
        m_entries.push_back({widget, widget, source, nullptr, {}});
        connect(widget, &QObject::destroyed, this, [this, widget] { remove(widget); });
        // SoftButton registers from its constructor, when it is not yet visible, so areaOf returns
        // an empty area before asking the source for a style. The later Show event brings the real
        // area.
        refresh(m_entries.back(), false, false);
    }

    void refreshOne(QWidget *widget)
    {
        if (Entry *e = find(widget))
            refresh(*e, false, true);
    }

    [[nodiscard]] QRect area(const QWidget *widget)
    {
        Entry *e = find(widget);
        return e ? e->area : QRect();
    }

    void paint(QWidget *host, QPainter &painter)
    {
        const SoftTheme &t = theme();
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const Entry &e : m_entries) {
            // The host is worked out again instead of read from the entry, so a surface is drawn
            // by its present host even if the entry is out of date.
            if (!e.widget || !e.widget->isVisible() || shadowHostOf(e.widget) != host)
                continue;
            ShadowPainter::paintShadows(painter, faceIn(e.widget, e.source, host), e.source->resolvedSoftStyle(), t,
                                        e.source->depthFactor());
        }
        painter.restore();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
            break;
        default:
            return false;
        }
        if (!watched->isWidgetType() || m_entries.empty())
            return false;
        auto *changed = static_cast<QWidget *>(watched);
        // A Hide event forces an empty area whatever isVisible reports, since surfaces inside a
        // container may not be marked hidden yet when the container's event arrives.
        const bool hiding = event->type() == QEvent::Hide;
        for (Entry &e : m_entries)
            if (e.widget && (e.widget == changed || changed->isAncestorOf(e.widget)))
                refresh(e, hiding, false);
        return false;
    }

private:
    struct Entry {
        // Only compared, never dereferenced: when destroyed is emitted the QPointer is already
        // null, so the plain address is what still identifies the entry.
        const QObject *key;
        QPointer<QWidget> widget;
        const SoftShadowSource *source;
        QPointer<QWidget> host;
        QRect area;
    };

    explicit ShadowRegistry(QObject *parent) : QObject(parent)
    {
        qApp->installEventFilter(this);
        connect(&ThemeHost::instance(), &ThemeHost::themeChanged, this, [this] {
            // Forced, because a new theme can change the shadow colours while host and area stay
            // the same, and refresh would then skip the repaint.
            for (Entry &e : m_entries)
                refresh(e, false, true);
        });
    }

    Entry *find(const QObject *key)
    {
        for (Entry &e : m_entries)
            if (e.key == key)
                return &e;
        return nullptr;
    }

    void remove(const QObject *key)
    {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->key != key)
                continue;
            // The host may be the one deleting its children, so it repaints later, if it still exists.
            if (QWidget *host = it->host; host && !it->area.isEmpty())
                QTimer::singleShot(0, host, [host, area = it->area] { host->update(area); });
            m_entries.erase(it);
            return;
        }
    }

    static QRect areaOf(const Entry &e, const QWidget *host, bool hiding)
    {
        if (!host || hiding || !e.widget->isVisible())
            return {};
        const ResolvedStyle style = e.source->resolvedSoftStyle();
        if (style.depth <= 0 || style.intensity <= 0)
            return {};
        const qreal reach = ShadowPainter::reach(style.depth);
        return faceIn(e.widget, e.source, host).adjusted(-reach, -reach, reach, reach).toAlignedRect();
    }

    static void refresh(Entry &e, bool hiding, bool force)
    {
        QWidget *host = shadowHostOf(e.widget);
        // Done on each refresh, so a surface moved below a host not seen before still gets its
        // shadows painted there.
        if (host)
            ensurePainter(host);
        const QRect area = areaOf(e, host, hiding);
        if (force || host != e.host || area != e.area) {
            // The old area is repainted before the entry is overwritten, as that is the only
            // record of where the shadow was. An empty area makes update do nothing.
            if (e.host)
                e.host->update(e.area);
            if (host)
                host->update(area);
        }
        e.host = host;
        e.area = area;
    }

    std::vector<Entry> m_entries;
};

} // namespace

void registerShadowSource(QWidget *widget, const SoftShadowSource *source) { ShadowRegistry::instance().add(widget, source); }

void markShadowHost(QWidget *widget)
{
    widget->setProperty(kHostProperty, kFilterHost);
    ensurePainter(widget);
}

// Call this before any surface below registers: the property keeps ensurePainter from adding a
// filter but does not remove one already installed.
void markSelfPaintingShadowHost(QWidget *widget) { widget->setProperty(kHostProperty, kSelfPaintingHost); }

bool isShadowHost(const QWidget *widget)
{
    if (widget->isWindow() || widget->autoFillBackground() || widget->property(kHostProperty).isValid())
        return true;
    // What scrolls is clipped by its viewport, and so are the shadows of what scrolls.
    const auto *area = qobject_cast<const QAbstractScrollArea *>(widget->parentWidget());
    return area && area->viewport() == widget;
}

QWidget *shadowHostOf(const QWidget *widget)
{
    // Starts at the parent, so a surface that is a host itself still has its own shadow painted
    // further up. A widget without a parent has no host.
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (isShadowHost(w))
            return w;
    return nullptr;
}

void paintHostedShadows(QWidget *host, QPainter &painter) { ShadowRegistry::instance().paint(host, painter); }

void refreshShadow(QWidget *widget) { ShadowRegistry::instance().refreshOne(widget); }

QRect hostedShadowArea(const QWidget *widget) { return ShadowRegistry::instance().area(widget); }

} // namespace kit
