#pragma once
// Where the video viewer shows its picture: nothing, the player's surface at the video's
// aspect ratio as large as the area allows and centred, or the failure text.
#include <QPointer>
#include <QWidget>

class QLabel;

class VideoPictureArea : public QWidget
{
    Q_OBJECT
public:
    enum class Content { Nothing, Picture, Failed };
    static inline const QString kFailedText = QStringLiteral("Failed to load video");

    explicit VideoPictureArea(QWidget *parent = nullptr);

    void showNothing();
    // The surface is reparented here but stays its owner's; it may be deleted at any time.
    void showPicture(QWidget *surface, double aspectRatio);
    void showFailed();

    [[nodiscard]] Content content() const { return m_content; }
    [[nodiscard]] QWidget *surface() const { return m_surface; }
    [[nodiscard]] QLabel *failedLabel() const { return m_failed; }

signals:
    void doubleClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void setContent(Content content);
    void place();

    Content m_content = Content::Nothing;
    QPointer<QWidget> m_surface;
    double m_aspect = 1;
    QLabel *m_failed;
};
