/*
 * Ties a viewer's frame to the folder of the file it shows. A change of the current file passes
 * the new path to the neighbour finder, whose own signal then refreshes the header's buttons.
 * Previous and next run the viewer's pickFile with the answer already given, so a neighbour is
 * opened by the same code as a chosen file.
 */
#include "shell/viewer_screen.h"

#include "core/files/file_kinds.h"
#include "shell/folder_neighbours.h"
#include "shell/navigator.h"
#include "shell/pick_procedure.h"

#include <QFileInfo>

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
    // Without a kind m_neighbours stays null, which is why the methods below test it.
    if (!params.kind)
        return;
    m_neighbours = new FolderNeighbours(dialogExtensions(*params.kind), this);
    connect(m_neighbours, &FolderNeighbours::changed, this, &ViewerScreen::refreshNeighbourButtons);
    connect(m_frame, &ViewerFrame::currentFileChanged, this, &ViewerScreen::followShownFile);
    connect(m_frame, &ViewerFrame::previousRequested, this, &ViewerScreen::showPreviousFile);
    connect(m_frame, &ViewerFrame::nextRequested, this, &ViewerScreen::showNextFile);
}

// A bare name such as "song.mp3" gives an empty result, because its folder is unknown.
QString ViewerScreen::shownFilePath() const
{
    const QString path = m_frame->currentFile();
    return QFileInfo(path).isAbsolute() ? path : QString();
}

void ViewerScreen::followShownFile()
{
    if (m_neighbours)
        m_neighbours->follow(shownFilePath());
}

void ViewerScreen::showPreviousFile()
{
    if (m_neighbours)
        pickAnswered(m_neighbours->previous());
}

void ViewerScreen::showNextFile()
{
    if (m_neighbours)
        pickAnswered(m_neighbours->next());
}

void ViewerScreen::pickAnswered(const QString &path)
{
    if (path.isEmpty())
        return;
    // A named object rather than a temporary: it has to live until pickFile returns.
    const PickProcedure::PresetAnswer answer(path);
    pickFile();
}

// Called only through the finder's signal, so m_neighbours is set here.
void ViewerScreen::refreshNeighbourButtons()
{
    using Shown = NeighbourButtons::Shown;
    m_frame->setNeighbourButtons({.shown = m_neighbours->hasNeighbours() ? Shown::Yes : Shown::No,
                                  .previousEnabled = !m_neighbours->previous().isEmpty(),
                                  .nextEnabled = !m_neighbours->next().isEmpty()});
}

// Viewers sit right above the home screen, so leaving one is going home, message bar or not.
void ViewerScreen::closeViewer() { Navigator::popIfPossible(); }

QString ViewerScreen::shownFileName() const
{
    const std::string path = m_frame->currentFile().toStdString();
    return QString::fromStdString(std::string(core::displayFileName(path)));
}

} // namespace shell
