#include "shell/viewer_screen.h"

#include <QVBoxLayout>

namespace shell {

ViewerScreen::ViewerScreen(const ViewerFrameParams &params, QWidget *parent)
    : Screen(parent), m_frame(new ViewerFrame(params, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    connect(m_frame, &ViewerFrame::chooseRequested, this, [this] { pickFile(); });
}

} // namespace shell
