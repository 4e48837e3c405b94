#pragma once
// The pieces the information screens share: their header, sections and contact links.
#include "kit/text_style.h"

#include <QAbstractButton>
#include <QLabel>
#include <functional>

class QVBoxLayout;

namespace info {

// The information-screen header: circular back button, centred title, 48 free at the right.
[[nodiscard]] QWidget *buildHeader(const QString &title, QWidget *parent);

[[nodiscard]] kit::TextStyle sectionTitleStyle();
[[nodiscard]] kit::TextStyle sectionBodyStyle();
[[nodiscard]] kit::TextStyle responseNoteStyle();
[[nodiscard]] kit::TextStyle footerStyle();

// Texts on the soft background keep their emphasis in either variant: a fixed black of some
// alpha on the light variant becomes the dark variant's light ink at the same alpha.
void followTheme(QLabel *label, QRgb lightVariantColor);

// A label in `style`, with `lineHeight` (e.g. 1.5) applied and line breaks kept.
[[nodiscard]] QLabel *styledText(const QString &text, const kit::TextStyle &style, Qt::Alignment alignment,
                                 QWidget *parent);

class ContactLink : public QAbstractButton
{
    Q_OBJECT
public:
    ContactLink(const QString &icon, const QString &text, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
};

// Links handed to the system, without waiting for or looking at the outcome.
void openSupportEmail();
void openWebsite();

} // namespace info

namespace info {

// A vertically scrolling column with an inset of `inset`, under a fixed header.
// Returns the column's layout; the header stays in place when the body scrolls.
[[nodiscard]] QVBoxLayout *buildScrollingPage(QWidget *screen, const QString &title, int inset);

} // namespace info
