/*
 * Builds the centred column of icon, message, details and password entry that stands in for the
 * pages, and runs the entry's small cycle. Submitting empties and locks the field, then hands the
 * password out by signal; the owner answers with setPasswordEntry(), which unlocks the field
 * again. The failure texts and the password entry are set independently, so a caller that changes
 * one has to see to the other as well.
 */
#include "view/doc/preview/pdf_error_banner.h"

#include "kit/icons.h"
#include "kit/soft_theme.h"
#include "kit/text_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kIconSize = 50;
constexpr QRgb kIconYellow = 0xFFFFEB3B;
constexpr double kMessagePixels = 20;
constexpr double kDetailsPixels = 14;
constexpr int kPasswordWidth = 220;
} // namespace

PdfErrorBanner::PdfErrorBanner(QWidget *parent) : QWidget(parent)
{
    // A child widget does not fill its background by default, so without this the blue would not
    // show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(kit::colors::kBlue));
    pal.setColor(QPalette::WindowText, QColor::fromRgba(kit::colors::kWhite));
    pal.setColor(QPalette::Text, QColor::fromRgba(kit::colors::kWhite));
    setPalette(pal);

    m_icon = new QLabel(this);
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setAccessibleName(QStringLiteral("Error"));
    m_message = new QLabel(this);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setFont(kit::TextStyle{.pixelSize = kMessagePixels}.font());
    m_details = new QLabel(this);
    m_details->setAlignment(Qt::AlignCenter);
    m_details->setWordWrap(true);
    m_details->setFont(kit::TextStyle{.pixelSize = kDetailsPixels}.font());
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_details->setAccessibleName(QStringLiteral("Error details"));

    m_passwordRow = new QWidget(this);
    m_password = new QLineEdit(m_passwordRow);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(QStringLiteral("Password"));
    m_password->setAccessibleName(QStringLiteral("Password"));
    m_password->setFixedWidth(kPasswordWidth);
    // The filter gets the field's events before the field does, which lets Esc be handled here
    // without a subclass.
    m_password->installEventFilter(this);
    // The field keeps its own palette: dark text on a light field, inside the white-on-blue banner.
    m_password->setPalette(QPalette());
    m_open = new QPushButton(QStringLiteral("Open"), m_passwordRow);
    m_open->setAccessibleName(QStringLiteral("Open"));
    m_open->setPalette(QPalette());
    auto *row = new QHBoxLayout(m_passwordRow);
    row->setContentsMargins(0, 12, 0, 0);
    row->addStretch(1);
    row->addWidget(m_password);
    row->addWidget(m_open);
    row->addStretch(1);
    m_passwordNote = new QLabel(kWrongPasswordText, this);
    m_passwordNote->setAlignment(Qt::AlignCenter);
    m_passwordNote->setFont(kit::TextStyle{.pixelSize = kDetailsPixels}.font());
    // Both start hidden, so a failure that has nothing to do with a password shows no trace of
    // them until setPasswordEntry() asks for them.
    m_passwordRow->hide();
    m_passwordNote->hide();
    connect(m_password, &QLineEdit::returnPressed, this, &PdfErrorBanner::submitPassword);
    connect(m_open, &QPushButton::clicked, this, &PdfErrorBanner::submitPassword);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch(1);
    layout->addWidget(m_icon);
    layout->addWidget(m_message);
    layout->addWidget(m_details);
    layout->addWidget(m_passwordRow);
    layout->addWidget(m_passwordNote);
    layout->addStretch(1);
    refreshIcon();
}

void PdfErrorBanner::setFailure(const QString &message, const QString &details)
{
    m_message->setText(message);
    m_message->setAccessibleName(message);
    m_details->setText(details);
}

void PdfErrorBanner::setPasswordEntry(bool shown, bool wrong)
{
    m_passwordRow->setVisible(shown);
    // A wrong password is noted only while the entry is shown; wrong alone displays nothing.
    m_passwordNote->setVisible(shown && wrong);
    // Undoes the lock set by submitPassword(). It must come before the focus call, because a
    // disabled widget cannot take the focus.
    m_password->setEnabled(true);
    m_open->setEnabled(true);
    if (shown)
        m_password->setFocus(Qt::OtherFocusReason);
}

void PdfErrorBanner::submitPassword()
{
    // The text is copied before the field is cleared. An empty field is ignored, so Enter on it
    // neither locks the entry nor emits anything.
    const QString password = m_password->text();
    if (password.isEmpty())
        return;
    // Not kept here: the field is emptied, and the entry waits for the answer.
    m_password->clear();
    m_password->setEnabled(false);
    m_open->setEnabled(false);
    // Emitted last: a slot that calls setPasswordEntry() at once then finds the entry already
    // locked and can unlock it, instead of being overruled by the lock afterwards.
    emit passwordEntered(password);
}

QString PdfErrorBanner::message() const { return m_message->text(); }
QString PdfErrorBanner::details() const { return m_details->text(); }

bool PdfErrorBanner::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_password || (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress))
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Returning false lets the field handle other keys, and Esc with a modifier, as usual.
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
        return false;
    // Accepting the override keeps the window's Esc shortcut (back) from taking the key.
    event->accept();
    // One press of Esc arrives as a ShortcutOverride and then as a KeyPress. Acting on the second
    // alone keeps one press to one step: with text in the field the first Esc empties it and the
    // next gives up the focus.
    if (event->type() == QEvent::KeyPress) {
        if (!m_password->text().isEmpty())
            m_password->clear();
        else
            m_password->clearFocus();
    }
    return true;
}

void PdfErrorBanner::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The pixmap is made for one device pixel ratio, so a move to another screen needs a new one.
    if (event->type() == QEvent::ScreenChangeInternal)
        refreshIcon();
}

void PdfErrorBanner::refreshIcon()
{
    m_icon->setPixmap(kit::Icons::pixmap(QStringLiteral("filled/error"), kIconSize, QColor::fromRgba(kIconYellow),
                                         devicePixelRatioF()));
    m_icon->setFixedHeight(kIconSize);
}
