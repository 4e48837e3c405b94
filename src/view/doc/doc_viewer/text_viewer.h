#pragma once
// The text viewer: the shared frame, and the picked file as plain text, rendered Markdown
// or rendered HTML, chosen by its extension (from outside the dialog, by its content type).
// The three bodies share one zoom: a pinch scales the text from where the pinch began,
// within 0.8 and 3.0; a double tap toggles between 1.0 and 2.0. The file is read and
// parsed on a worker; the result replaces file, text, body and zoom in one step, and a
// failure changes nothing.
#include "core/text/text_view_rules.h"
#include "shell/viewer_screen.h"

#include <QList>
#include <QUrl>

#include <memory>

class QTimer;

class NetworkPictures;
class TextBlockSource;

class TextFileViewerScreen : public shell::ViewerScreen
{
    Q_OBJECT
public:
    explicit TextFileViewerScreen(QWidget *parent = nullptr);

    // As if just chosen in the dialog: the body follows the extension.
    void openFile(const QString &path) override;
    // A file from the command line or a drop: the body its content type calls for, whatever its name.
    void openFileAs(const QString &path, const core::ContentRoute &route) override;

    [[nodiscard]] QString selectedFile() const { return _selectedFile; }
    [[nodiscard]] const QString &fileContent() const { return _fileContent; }
    [[nodiscard]] double scale() const { return _scale; }
    // Which body is shown; Plain also while nothing is.
    [[nodiscard]] core::TextBody body() const { return m_body; }
    [[nodiscard]] QWidget *bodyWidget() const { return m_bodyWidget; }

    // The zoom gestures, as the bodies report them.
    void pinchStarted();
    void pinchChanged(double factor);
    void doubleTapped();

    static inline const QString kErrorPrefix = QStringLiteral("Pick file error: ");

signals:
    // A read ended, shown or failed.
    void fileLoadFinished(bool shown);

protected:
    void pickFile() override;

private:
    struct Loaded;
    void load(const QString &path, core::TextBody body);
    void apply(const QString &path, Loaded loaded);
    void build();
    void relayout();
    void showArrivedPictures();
    void watchGestures(QWidget *viewport);

    QString _selectedFile;
    QString _fileContent;
    double _scale = 1.0;
    double _baseScale = 1.0;

    std::shared_ptr<TextBlockSource> m_blocks; // made with the file's read
    NetworkPictures *m_pictures = nullptr;      // pictures from the web, fetched once each
    QTimer *m_picturesArrived = nullptr;        // arrivals close together build their blocks once
    QList<QUrl> m_arrived;                      // pictures settled since the last rebuild
    core::TextBody m_body = core::TextBody::Plain;
    QWidget *m_bodyWidget = nullptr;
    int m_loads = 0; // the newest read wins
};
