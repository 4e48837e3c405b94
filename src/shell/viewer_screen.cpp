#include "shell/viewer_screen.h"

#include "core/files/file_kinds.h"
#include "shell/navigator.h"

#include <QVBoxLayout>

namespace shell {

ViewerScreen::ViewerScreen(const ViewerFrameParams &params, QWidget *parent)
    : Screen(parent), m_frame(new ViewerFrame(params, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    connect(m_frame, &ViewerFrame::chooseRequested, this, [this] { pickFile(); });
    connect(m_frame, &ViewerFrame::currentFileChanged, this, &Screen::shownFileNameChanged);
}

// Viewers sit right above the home screen, so leaving one is going home, message bar or not.
void ViewerScreen::closeViewer() { Navigator::popIfPossible(); }

QString ViewerScreen::shownFileName() const
{
    const std::string path = m_frame->currentFile().toStdString();
    return QString::fromStdString(std::string(core::displayFileName(path)));
}

} // namespace shell
