/*
 * Builds the header row the viewer screens share and keeps one body widget below it. The
 * constructor lays the row out from the parameters; later changes come through setCurrentFile,
 * setNeighbourButtons, setBody and addTrailingControl. The frame does no file work itself: the
 * choose, previous and next clicks leave as signals, while Back goes straight to the navigator.
 */
#include "shell/viewer_frame.h"

#include "core/files/file_kinds.h"
#include "kit/icon_button.h"
#include "kit/scaling.h"
#include "kit/soft_label_button.h"
#include "kit/soft_surface.h"
#include "kit/styled_label.h"
#include "shell/navigator.h"
#include "view/utill/app_texts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace shell {
namespace {
constexpr int kGapAfterBack = 12;
constexpr int kGapBeforeChoose = 8;
constexpr int kFinalGap = 12;

// Picks the ink by the panel's lightness, not by the theme in force: a white panel (1.0) takes the
// light theme's text colour, a black one (0.0) the dark theme's.
QColor titleInkOn(const QColor &panel)
{
    const kit::SoftTheme &suited = panel.lightnessF() >= 0.5 ? kit::SoftTheme::light() : kit::SoftTheme::dark();
    return suited.defaultTextColor;
}
} // namespace

ViewerFrame::ViewerFrame(const ViewerFrameParams &params, QWidget *parent) : QWidget(parent), m_params(params)
{
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);

    m_header = new kit::SoftSurface({.color = params.headerColor, .depth = 4, .intensity = 0}, this);
    m_row = new QHBoxLayout(m_header);
    m_row->setContentsMargins(params.headerMargins);
    m_row->setSpacing(0);

    m_back = new kit::IconButton(QStringLiteral("filled/arrow_back_ios_new"), QStringLiteral("Back"), m_header);
    connect(m_back, &QAbstractButton::clicked, this, &ViewerFrame::goBack);
    m_row->addWidget(m_back);
    if (params.gapAfterBack)
        m_row->addSpacing(kGapAfterBack);

    auto *titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(0);
    // The header keeps its own light colour in both variants, so the default text colour is
    // the one of the variant that suits the panel, not the dark variant's light ink.
    m_title = new kit::StyledLabel(params.title,
                                   [color = params.titleColor, header = params.headerColor] {
                                       // Both colours are captured by value, because params is
                                       // only a reference to the caller's object and the label
                                       // keeps this callable.
                                       return AppTextStyles::headerTitle(color ? color : titleInkOn(header));
                                   },
                                   m_header);
    m_title->setElideMode(Qt::ElideRight);
    m_title->setAccessibleName(params.title);
    m_fileName = new kit::StyledLabel(params.emptyText, [] { return AppTextStyles::fileNameLine(); }, m_header);
    m_fileName->setElideMode(Qt::ElideRight);
    m_fileName->setAccessibleName(params.emptyText);
    titleBlock->addWidget(m_title);
    titleBlock->addWidget(m_fileName);
    // Stretch 1 gives the title block the spare width, which pushes the buttons to the right end.
    m_row->addLayout(titleBlock, 1);

    // Hidden until the shown file's folder turns out to hold others of its kind.
    m_previous = new kit::IconButton(QStringLiteral("filled/navigate_before"), QStringLiteral("Previous file"), m_header);
    m_next = new kit::IconButton(QStringLiteral("filled/navigate_next"), QStringLiteral("Next file"), m_header);
    for (kit::IconButton *button : {m_previous, m_next}) {
        button->setToolTip(button->accessibleName());
        m_row->addWidget(button);
    }
    setNeighbourButtons({});
    connect(m_previous, &QAbstractButton::clicked, this, &ViewerFrame::previousRequested);
    connect(m_next, &QAbstractButton::clicked, this, &ViewerFrame::nextRequested);

    // Starts at zero width; refreshChooseGap sets the real one. The row owns the item, and the
    // pointer is kept only to resize it.
    m_chooseGap = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_row->addSpacerItem(m_chooseGap);

    kit::SoftLabelButton::Look look{.icon = QStringLiteral("outlined/upload_file"),
                                    .iconSize = [] { return kit::units(6); },
                                    .label = [] { return AppTextStyles::buttonLabel(); }};
    m_choose = new kit::SoftLabelButton(params.chooseLabel, look, {.color = QColor::fromRgba(kit::colors::kWhite), .depth = 4},
                                        m_header);
    connect(m_choose, &QAbstractButton::clicked, this, &ViewerFrame::chooseRequested);
    m_row->addWidget(m_choose);

    // An empty nested row that holds the place between the choose button and the final gap, so
    // controls added later still land there.
    m_trailing = new QHBoxLayout;
    m_trailing->setSpacing(0);
    m_row->addLayout(m_trailing);
    if (params.finalGap)
        m_row->addSpacing(kFinalGap);

    m_outer->addWidget(m_header);
    // Keeps the header at the top while there is no body. It must stay at index 1, where setBody
    // looks for it.
    m_outer->addStretch(1);
    refreshChooseGap();
}

QString ViewerFrame::fileNameLineText() const { return m_fileName->fullText(); }

void ViewerFrame::setCurrentFile(const QString &path)
{
    if (path == m_currentFile)
        return;
    // Stored before the next calls, since refreshChooseGap and the slots of currentFileChanged
    // read it.
    m_currentFile = path;
    // A named local, so that its bytes outlive the displayFileName call and the copy made of its
    // result.
    const std::string utf8 = path.toStdString();
    const QString shown = path.isEmpty() ? m_params.emptyText : QString::fromStdString(std::string(core::displayFileName(utf8)));
    m_fileName->setFullText(shown);
    refreshChooseGap();
    emit currentFileChanged();
}

// Under WhileFileShown the gap is 0 without a file and 8 with one; Always gives 8 and Never 0 in
// both cases.
void ViewerFrame::refreshChooseGap()
{
    const bool gap = m_params.chooseGap == ChooseGap::Always ||
                     (m_params.chooseGap == ChooseGap::WhileFileShown && !m_currentFile.isEmpty());
    m_chooseGap->changeSize(gap ? kGapBeforeChoose : 0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // changeSize does not tell the layout, which would otherwise keep its old geometry.
    m_row->invalidate();
}

// Both buttons show or hide together but are enabled separately, so the row does not shift when
// only one direction is open.
void ViewerFrame::setNeighbourButtons(const NeighbourButtons &buttons)
{
    const bool shown = buttons.shown == NeighbourButtons::Shown::Yes;
    m_previous->setVisible(shown);
    m_next->setVisible(shown);
    m_previous->setEnabled(buttons.previousEnabled);
    m_next->setEnabled(buttons.nextEnabled);
}

// The frame takes ownership of the body, which must not be null or the one already set, as the old
// body is scheduled for deletion here.
void ViewerFrame::setBody(QWidget *body)
{
    if (m_body) {
        m_outer->removeWidget(m_body);
        m_body->deleteLater();
    } else {
        // takeAt hands the item over to the caller, hence the delete. This branch runs for the
        // first body only.
        delete m_outer->takeAt(1); // the placeholder stretch
    }
    m_body = body;
    body->setParent(this);
    m_outer->addWidget(body, 1);
}

void ViewerFrame::addTrailingControl(QWidget *control)
{
    control->setParent(m_header);
    m_trailing->addWidget(control);
}

void ViewerFrame::goBack()
{
    switch (m_params.back) {
    case BackAction::PopIfPossible: Navigator::popIfPossible(); break;
    case BackAction::Pop: Navigator::pop(); break;
    case BackAction::StateBack: Navigator::back(); break;
    }
}

} // namespace shell
