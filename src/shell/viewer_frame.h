#pragma once
// The frame every viewer screen shares: a header with back button, title, file-name
// line, choose button and optional trailing controls; the viewer's body below it.
#include "shell/viewer_frame_params.h"

#include <QWidget>

class QHBoxLayout;
class QSpacerItem;
class QVBoxLayout;

namespace kit {
class IconButton;
class SoftLabelButton;
class SoftSurface;
class StyledLabel;
} // namespace kit

namespace shell {

// What the header's previous and next buttons show.
struct NeighbourButtons {
    enum class Shown { No, Yes };
    Shown shown = Shown::No;
    bool previousEnabled = false;
    bool nextEnabled = false;
};

class ViewerFrame : public QWidget
{
    Q_OBJECT
public:
    explicit ViewerFrame(const ViewerFrameParams &params, QWidget *parent = nullptr);

    // The full path of the current file, or empty for none.
    void setCurrentFile(const QString &path);
    [[nodiscard]] QString currentFile() const { return m_currentFile; }
    [[nodiscard]] QString fileNameLineText() const;

    void setBody(QWidget *body);
    [[nodiscard]] QWidget *body() const { return m_body; }
    // Controls placed after the choose button; the frame owns them.
    void addTrailingControl(QWidget *control);

    [[nodiscard]] const ViewerFrameParams &params() const { return m_params; }
    [[nodiscard]] kit::SoftLabelButton *chooseButton() const { return m_choose; }
    [[nodiscard]] kit::IconButton *backButton() const { return m_back; }
    [[nodiscard]] kit::StyledLabel *titleLabel() const { return m_title; }
    [[nodiscard]] kit::StyledLabel *fileNameLabel() const { return m_fileName; }
    [[nodiscard]] kit::SoftSurface *header() const { return m_header; }

    // The previous and next file buttons, between the title block and the choose button.
    void setNeighbourButtons(const NeighbourButtons &buttons);
    [[nodiscard]] kit::IconButton *previousButton() const { return m_previous; }
    [[nodiscard]] kit::IconButton *nextButton() const { return m_next; }

    // Runs the frame's back variant.
    void goBack();

signals:
    void chooseRequested();
    void previousRequested();
    void nextRequested();
    void currentFileChanged();

private:
    void refreshChooseGap();

    ViewerFrameParams m_params;
    QString m_currentFile;
    kit::SoftSurface *m_header;
    kit::IconButton *m_back;
    kit::StyledLabel *m_title;
    kit::StyledLabel *m_fileName;
    kit::IconButton *m_previous;
    kit::IconButton *m_next;
    kit::SoftLabelButton *m_choose;
    QHBoxLayout *m_trailing;
    QSpacerItem *m_chooseGap;
    QHBoxLayout *m_row;
    QVBoxLayout *m_outer;
    QWidget *m_body = nullptr;
};

} // namespace shell
