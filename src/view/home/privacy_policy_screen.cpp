/*
 * Loads the policy address in a web view under the shared information header. The constructor lays
 * out a waiting label and a spinner, then queues the engine's start on the event loop. Once the
 * view exists it replaces the label, while the spinner stays on top until loadFinished clears the
 * loading state. The destructor takes view, page and profile down in a fixed order.
 */
#include "view/home/privacy_policy_screen.h"

#include "kit/soft_theme.h"
#include "kit/spinner.h"
#include "kit/theme_host.h"
#include "product_config.h"
#include "shell/pick_procedure.h"
#include "view/home/info_screen_parts.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

// Keeps the layers of the body filling it, with the spinner centred on top.
class LayeredBody : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // Runs only on a resize, so a layer added later must be given its first geometry by
        // whoever adds it. children() also holds objects that are not widgets; the cast filters
        // them out.
        for (QObject *object : children()) {
            auto *child = qobject_cast<QWidget *>(object);
            if (!child)
                continue;
            // The spinner keeps its own size: 40 by 40 in a body of 800 by 600 lands at (380,
            // 280).
            if (qobject_cast<kit::Spinner *>(child))
                child->move((width() - child->width()) / 2, (height() - child->height()) / 2);
            else
                child->setGeometry(rect());
        }
    }
};

// The engine's sandbox refuses to start under the administrator account and takes the
// whole process down with it; there the web view is reported as failed instead.
QString webEngineStartProblem()
{
    // /proc/self belongs to the user running the process, and owner 0 is root. Where that path
    // does not exist ownerId() returns another value, so the check does not apply.
    const bool administrator = QFileInfo(QStringLiteral("/proc/self")).ownerId() == 0;
    const bool sandboxOff = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
                            qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QStringLiteral("--no-sandbox"));
    if (administrator && !sandboxOff)
        return QStringLiteral("the web view cannot start its sandbox under the administrator account");
    return {};
}

} // namespace

PrivacyPolicyScreen::PrivacyPolicyScreen(QWidget *parent) : Screen(parent), m_address(product::kPrivacyPolicyUrl)
{
    build();
    initState();
}

PrivacyPolicyScreen::~PrivacyPolicyScreen() { dispose(); }

void PrivacyPolicyScreen::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(info::buildHeader(QStringLiteral("Privacy Policy"), this));
    m_body = new LayeredBody(this);
    m_waiting = new QLabel(kWaitingText, m_body);
    m_waiting->setAlignment(Qt::AlignCenter);
    info::followTheme(m_waiting, kit::colors::kBlack);
    m_waiting->setAccessibleName(kWaitingText);
    m_spinner = new kit::Spinner(m_body);
    m_spinner->raise();
    layout->addWidget(m_body, 1);
}

void PrivacyPolicyScreen::initState()
{
    // The waiting text is drawn first; the engine starts from the event loop.
    QTimer::singleShot(0, this, &PrivacyPolicyScreen::_initWindowsWebView);
}

void PrivacyPolicyScreen::_initWindowsWebView()
{
    // Leaving here keeps m_view null, so isInitialized() stays false.
    if (const QString problem = webEngineStartProblem(); !problem.isEmpty()) {
        shell::PickProcedure::diagnostic(kErrorPrefix, problem);
        return;
    }
    m_profile = new QWebEngineProfile(this); // no storage name: off the record
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    // The page is a child of the profile, not of the view, so deleting the view leaves it alive
    // for dispose() to delete.
    m_page = new QWebEnginePage(m_profile, m_profile);
    m_view = new QWebEngineView(m_body);
    m_view->setPage(m_page);
    m_view->setAutoFillBackground(true);
    // Called once by hand, because themeChanged reports only later changes.
    refreshWebViewGround();
    connect(&kit::ThemeHost::instance(), &kit::ThemeHost::themeChanged, this,
            &PrivacyPolicyScreen::refreshWebViewGround);
    m_view->setAccessibleName(QStringLiteral("Privacy policy page"));
    // The success flag is ignored: a load that failed ends the loading state too.
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool) { setLoading(false); });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [](QWebEnginePage::RenderProcessTerminationStatus, int exitCode) {
                shell::PickProcedure::diagnostic(kErrorPrefix,
                                                 QStringLiteral("the page's render process ended (code %1)").arg(exitCode));
            });
    m_view->setUrl(m_address);
    // The body already has its size and may not be resized again soon, so the view is fitted to it
    // here.
    m_view->setGeometry(m_body->rect());
    m_view->show();
    m_waiting->hide();
    // A new child is stacked above its older siblings, so the spinner has to be lifted over the
    // view again.
    m_spinner->raise();
}

void PrivacyPolicyScreen::refreshWebViewGround()
{
    if (!m_view)
        return;
    const QColor base = kit::theme().baseColor;
    m_page->setBackgroundColor(base);
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Window, base);
    m_view->setPalette(palette);
}

void PrivacyPolicyScreen::setLoading(bool loading)
{
    // Repeated loadFinished signals stop here, so loadingChanged is emitted only on a real change.
    if (m_loading == loading)
        return;
    m_loading = loading;
    m_spinner->setVisible(loading);
    emit loadingChanged(loading);
}

// Runs from the destructor, before Qt deletes the remaining child widgets. Pointers still null
// because the engine was not started are fine to delete.
void PrivacyPolicyScreen::dispose()
{
    // The page must go before its profile.
    delete m_view;
    m_view = nullptr;
    delete m_page;
    m_page = nullptr;
    delete m_profile;
    m_profile = nullptr;
}
