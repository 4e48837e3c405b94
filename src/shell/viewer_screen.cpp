#include "shell/viewer_screen.h"

#include <QVBoxLayout>

namespace shell {

ViewerScreen::ViewerScreen(const ViewerFrameSpec &spec, QWidget *parent)
    : Screen(parent), m_frame(new ViewerFrame(spec, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    connect(m_frame, &ViewerFrame::chooseRequested, this, [this] { pickFile(); });
}

} // namespace shell
