#include "view/home/home_screen.h"

#include "core/layout/animation_curves.h"

#include "core/files/file_kinds.h"
#include "core/layout/home_grid.h"
#include "kit/side_drawer.h"
#include "kit/soft_icon_button.h"
#include "kit/soft_scroll_area.h"
#include "kit/soft_surface.h"
#include "kit/soft_theme.h"
#include "kit/styled_label.h"
#include "shell/navigator.h"
#include "shell/viewer_catalog.h"
#include "view/home/about_us_screen.h"
#include "view/home/catalogue_grid.h"
#include "view/home/document_card.h"
#include "view/home/drawer_item.h"
#include "view/home/faq_screen.h"
#include "view/home/privacy_policy_screen.h"
#include "view/home/support_screen.h"
#include "view/utill/app_texts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kInset = 8;
constexpr int kHeaderGap = 12;
constexpr int kGapBelowHeader = 18;
constexpr int kGapBelowGrid = 12;
constexpr int kNamePadding = 8;
// The grid's scroll area reaches this far past the grid into the screen's inset and the gaps
// around it, and the grid keeps it as room inside, so no card's shadow meets the viewport's edge.
constexpr int kGridRoom = kit::shadowReach(DocumentCard::kDepth) - int(core::kGridInset);
static_assert(kGridRoom >= 0 && kGridRoom <= kInset && kGridRoom <= kGapBelowHeader && kGridRoom <= kGapBelowGrid);
// The menu button keeps its shadows whole at the window's edges and above the grid, lifted under
// the pointer too, as the information screens' back button does.
constexpr double kMenuDepth = 4;
constexpr int kMenuRoom = std::max(kInset, kit::shadowReach(kMenuDepth + core::kHoverLiftDepth));
constexpr int kSideMargin = kInset - kGridRoom; // the screen's own margin beside the grid's area
const QString kVersionText = QStringLiteral(PELLORY_VERSION_TEXT);

template <class T>
HomeScreen::DrawerAction pushAction()
{
    return [](shell::NavigationStack::Completion done) {
        if (auto *stack = shell::Navigator::stack())
            stack->pushScreen<T>([] { return new T; }, std::move(done));
    };
}
} // namespace

const std::vector<CatalogueEntry> &HomeScreen::catalogue()
{
    static const std::vector<CatalogueEntry> entries{
        {"Image", "filled/image", "assets/icons/Image.png", "image"},
        {"Video", "outlined/video_camera_back", "assets/icons/Video.png", "video"},
        {"PDF", "filled/picture_as_pdf", "assets/icons/Pdf.png", "pdf"},
        {"Excel", "filled/table_chart", "assets/icons/Excel.png", "excel"},
        {"Csv", "filled/text_snippet", "assets/icons/Csv.png", "csv"},
        {"Text", "outlined/text_snippet", "assets/icons/Text.png", "text"},
        {"Audio", "filled/audio_file", "assets/icons/Audio.png", "audio"},
    };
    return entries;
}

HomeScreen::HomeScreen(QWidget *parent) : Screen(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSideMargin, kInset, kSideMargin, kInset);
    layout->setSpacing(0);
    layout->addWidget(_buildHeader());
    layout->addSpacing(kGapBelowHeader - kGridRoom);

    m_scroll = new kit::SoftScrollArea(this);
    // The cards take the focus and scroll themselves into view; the area itself would be a
    // Tab stop with nothing to show it.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_grid = new CatalogueGrid;
    m_grid->setRoom(kGridRoom);
    for (const CatalogueEntry &entry : catalogue())
        m_grid->addCard(buildNeumorphicDocumentCard(entry));
    m_scroll->setContent(m_grid);
    // The viewport, not the whole area: a shown scroll bar takes its width from the cards.
    m_scroll->viewport()->installEventFilter(this);
    layout->addWidget(m_scroll, 1);
    layout->addSpacing(kGapBelowGrid - kGridRoom);

    _buildDrawer();
}

QWidget *HomeScreen::_buildHeader()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    // The screen's inset, less what the grid took, widened where the menu button's shadows need it.
    layout->setContentsMargins(kMenuRoom - kSideMargin, kMenuRoom - kInset, kGridRoom,
                               std::max(0, kMenuRoom - (kGapBelowHeader - kGridRoom)));
    layout->setSpacing(0);

    m_menu = new kit::SoftIconButton(QStringLiteral("filled/dehaze"), QStringLiteral("Menu"),
                                     {.depth = kMenuDepth, .shape = kit::SurfaceShape::Circle}, row);
    connect(m_menu, &QAbstractButton::clicked, this, [this] { m_drawer->open(); });
    layout->addWidget(m_menu, 0, Qt::AlignVCenter);
    layout->addSpacing(kHeaderGap);

    auto *panel = new kit::SoftSurface({.depth = 0, .intensity = 0.8}, row);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, kNamePadding, 0, kNamePadding);
    auto *name = new kit::StyledLabel(QStringLiteral("Pellory"), [] { return AppTextStyles::kCaveatBrushTextStyle(); }, panel);
    name->setAlignment(Qt::AlignCenter);
    name->setAccessibleName(QStringLiteral("Pellory"));
    panelLayout->addWidget(name);
    layout->addWidget(panel, 1);
    return row;
}

DocumentCard *HomeScreen::buildNeumorphicDocumentCard(const CatalogueEntry &entry)
{
    auto *card = new DocumentCard(entry.asset, entry.icon, entry.name);
    const QString fileType = entry.fileType;
    connect(card, &QAbstractButton::clicked, this, [this, fileType] { navigateToDocument(fileType); });
    return card;
}

void HomeScreen::navigateToDocument(const QString &fileType)
{
    const std::optional<core::DocumentKind> kind = core::documentKindFromKey(fileType.toStdString());
    if (!kind) {
        shell::Navigator::showError(QStringLiteral("Unknown document type"), QColor::fromRgba(kit::colors::kRedTint),
                                    QColor::fromRgba(kit::colors::kRed));
        return;
    }
    shell::ViewerCatalog::push(*kind);
}

void HomeScreen::_buildDrawer()
{
    m_drawer = new kit::SideDrawer(this);
    QVBoxLayout *rows = m_drawer->panelLayout();
    auto add = [&](const QString &label, const QString &icon, DrawerAction action) {
        rows->addWidget(_buildDrawerItem(label, icon, [this, action] { _openFromDrawer(action); }));
    };
    add(QStringLiteral("FAQ"), QStringLiteral("outlined/help_outline"), pushAction<FaqScreen>());
    add(QStringLiteral("Support"), QStringLiteral("filled/headphones"), pushAction<SupportScreen>());
    add(QStringLiteral("About Us"), QStringLiteral("outlined/info"), pushAction<AboutUsScreen>());
    add(QStringLiteral("Privacy Policy"), QStringLiteral("filled/security"), pushAction<PrivacyPolicyScreen>());
    rows->addStretch(1);
    rows->addWidget(_buildDrawerItem(kVersionText, QString(), {}));
}

DrawerItem *HomeScreen::_buildDrawerItem(const QString &label, const QString &icon, std::function<void()> action)
{
    auto *item = new DrawerItem(label, icon, m_drawer->panel());
    if (action)
        connect(item, &QAbstractButton::clicked, this, std::move(action));
    m_drawerItems.push_back(item);
    return item;
}

void HomeScreen::_openFromDrawer(DrawerAction action)
{
    m_drawer->close();
    QPointer<HomeScreen> self(this);
    // The rest runs once the frame that closes the drawer has been drawn.
    QTimer::singleShot(0, this, [self, action = std::move(action)] {
        action([self] {
            if (self)
                self->m_drawer->open();
        });
    });
}

void HomeScreen::goBack()
{
    if (m_drawer->isOpen())
        m_drawer->close();
}

bool HomeScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        m_grid->layoutFor(m_scroll->viewport()->width());
    return Screen::eventFilter(watched, event);
}
