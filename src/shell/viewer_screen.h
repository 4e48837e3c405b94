#pragma once
// Base of the viewer screens: a Screen that shows the shared frame and routes
// Back, Ctrl+O and files opened from outside to the viewer.
#include "shell/screen.h"
#include "shell/viewer_frame.h"

namespace shell {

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

protected:
    // The choose button's operation.
    virtual void pickFile() = 0;

private:
    ViewerFrame *m_frame;
};

} // namespace shell
