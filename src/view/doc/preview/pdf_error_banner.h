#pragma once
// Shown in place of the pages when a document cannot be opened: a blue field with a yellow
// error icon, the failure's message and its details as selectable text.
#include <QWidget>

class QLabel;

class PdfErrorBanner : public QWidget
{
    Q_OBJECT
public:
    explicit PdfErrorBanner(QWidget *parent = nullptr);
    void setFailure(const QString &message, const QString &details);

    [[nodiscard]] QString message() const;
    [[nodiscard]] QString details() const;
    [[nodiscard]] QLabel *iconLabel() const { return m_icon; }
    [[nodiscard]] QLabel *messageLabel() const { return m_message; }
    [[nodiscard]] QLabel *detailsLabel() const { return m_details; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void refreshIcon();

    QLabel *m_icon;
    QLabel *m_message;
    QLabel *m_details;
};
