#pragma once
// The first screen: a header with the menu button and the product name, the catalogue
// grid of document kinds, and the drawer with the information screens.
#include "shell/navigation_stack.h"
#include "shell/screen.h"

#include <QPointer>
#include <functional>
#include <vector>

class CatalogueGrid;
class DocumentCard;
class DrawerItem;
namespace kit {
class SideDrawer;
class SoftScrollArea;
class SoftIconButton;
} // namespace kit

struct CatalogueEntry {
    QString name;
    QString icon;     // fallback icon, drawn only without an asset
    QString asset;    // card picture among the assets, may be empty
    QString fileType; // document kind key
};

class HomeScreen : public shell::Screen
{
    Q_OBJECT
public:
    explicit HomeScreen(QWidget *parent = nullptr);

    [[nodiscard]] static const std::vector<CatalogueEntry> &catalogue();

    // Opens the viewer for a document kind key; any other text shows "Unknown document type".
    void navigateToDocument(const QString &fileType);

    // Closes the drawer, then after the next frame runs `action`, which pushes a screen and
    // calls its completion when that screen is popped; then reopens the drawer.
    using DrawerAction = std::function<void(shell::NavigationStack::Completion)>;
    void _openFromDrawer(DrawerAction action);

    void goBack() override;

    [[nodiscard]] kit::SideDrawer *drawer() const { return m_drawer; }
    [[nodiscard]] CatalogueGrid *grid() const { return m_grid; }
    [[nodiscard]] kit::SoftIconButton *menuButton() const { return m_menu; }
    [[nodiscard]] kit::SoftScrollArea *gridScrollArea() const { return m_scroll; }
    [[nodiscard]] const std::vector<DrawerItem *> &drawerItems() const { return m_drawerItems; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *_buildHeader();
    DocumentCard *buildNeumorphicDocumentCard(const CatalogueEntry &entry);
    void _buildDrawer();
    DrawerItem *_buildDrawerItem(const QString &label, const QString &icon, std::function<void()> action);

    kit::SoftIconButton *m_menu = nullptr;
    kit::SideDrawer *m_drawer = nullptr;
    CatalogueGrid *m_grid = nullptr;
    kit::SoftScrollArea *m_scroll = nullptr;
    std::vector<DrawerItem *> m_drawerItems;
};
