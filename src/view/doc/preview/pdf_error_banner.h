#pragma once
// Shown in place of the pages when a document cannot be opened: a blue field with a yellow
// error icon, the failure's message and its details as selectable text. For a protected
// document it also offers a password field and an "Open" button.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

class PdfErrorBanner : public QWidget
{
    Q_OBJECT
public:
    explicit PdfErrorBanner(QWidget *parent = nullptr);
    void setFailure(const QString &message, const QString &details);
    // Shows or hides the password entry; `wrong`: the last password tried did not open it.
    void setPasswordEntry(bool shown, bool wrong = false);

    static inline const QString kWrongPasswordText = QStringLiteral("Wrong password");

    [[nodiscard]] QString message() const;
    [[nodiscard]] QString details() const;
    [[nodiscard]] QLabel *iconLabel() const { return m_icon; }
    [[nodiscard]] QLabel *messageLabel() const { return m_message; }
    [[nodiscard]] QLabel *detailsLabel() const { return m_details; }
    [[nodiscard]] QLineEdit *passwordField() const { return m_password; }
    [[nodiscard]] QPushButton *openButton() const { return m_open; }
    [[nodiscard]] QLabel *passwordNote() const { return m_passwordNote; }

signals:
    // The user asks to open the document with this password; the field is emptied.
    void passwordEntered(const QString &password);

protected:
    void changeEvent(QEvent *event) override;
    // Esc in the password field empties it, or leaves it when empty; the screen never sees it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshIcon();
    void submitPassword();

    QLabel *m_icon;
    QLabel *m_message;
    QLabel *m_details;
    QWidget *m_passwordRow;
    QLineEdit *m_password;
    QPushButton *m_open;
    QLabel *m_passwordNote;
};
