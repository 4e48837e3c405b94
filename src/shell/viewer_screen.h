#pragma once
// Base of the viewer screens: a Screen that shows the shared frame and routes
// Back, Ctrl+O and files opened from outside to the viewer.
#include "shell/screen.h"
#include "shell/viewer_frame.h"

namespace shell {

class FolderNeighbours;

class ViewerScreen : public Screen
{
    Q_OBJECT
public:
    explicit ViewerScreen(const ViewerFrameParams &params, QWidget *parent = nullptr);

    [[nodiscard]] ViewerFrame *frame() const { return m_frame; }
    void goBack() override { m_frame->goBack(); }
    void chooseFile() override { pickFile(); }
    void closeViewer() override;
    [[nodiscard]] QString shownFileName() const override;
    // Opens the neighbour through the viewer's pick, as if it had been chosen in the dialog.
    void showPreviousFile() override;
    void showNextFile() override;
    // Null for a frame without a kind.
    [[nodiscard]] FolderNeighbours *neighbours() const { return m_neighbours; }

protected:
    // The choose button's operation.
    virtual void pickFile() = 0;
    // The shown file's absolute path, whose folder holds its neighbours; empty when unknown.
    [[nodiscard]] virtual QString shownFilePath() const;
    // Viewers whose path changes apart from the frame's current file call this after it does.
    void followShownFile();

private:
    void pickAnswered(const QString &path);
    void refreshNeighbourButtons();

    ViewerFrame *m_frame;
    FolderNeighbours *m_neighbours = nullptr;
};

} // namespace shell
