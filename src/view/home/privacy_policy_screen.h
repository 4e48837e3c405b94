#pragma once
// The product's privacy policy in an embedded web view. The web view uses an
// off-the-record profile, so no cookies, cache or history outlive the screen.
#include "shell/screen.h"

#include <QPointer>
#include <QUrl>

class QLabel;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;
namespace kit {
class Spinner;
}

class PrivacyPolicyScreen : public shell::Screen
{
    Q_OBJECT
public:
    explicit PrivacyPolicyScreen(QWidget *parent = nullptr);
    ~PrivacyPolicyScreen() override;

    [[nodiscard]] bool isLoading() const { return m_loading; }
    [[nodiscard]] bool isInitialized() const { return m_view != nullptr; }
    [[nodiscard]] QUrl pageAddress() const { return m_address; }

    static inline const QString kWaitingText = QStringLiteral("Initializing WebView...");
    static inline const QString kErrorPrefix = QStringLiteral("Windows WebView Error: ");

signals:
    void loadingChanged(bool loading);

private:
    void initState();
    void _initWindowsWebView();
    void build();
    void dispose();
    void setLoading(bool loading);
    // Until its page paints, the web view shows the screen's base colour.
    void refreshWebViewGround();

    QUrl m_address;
    bool m_loading = true;
    QWidget *m_body = nullptr;
    QLabel *m_waiting = nullptr;
    kit::Spinner *m_spinner = nullptr;
    QWebEngineProfile *m_profile = nullptr;
    QWebEnginePage *m_page = nullptr;
    QWebEngineView *m_view = nullptr;
};
