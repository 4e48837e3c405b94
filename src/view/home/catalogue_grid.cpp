/*
 * Keeps the cards in the order added and places them when layoutFor() is called with a width.
 * Adding a card or changing the room only voids the last layout, so layoutFor() must follow.
 */
#include "view/home/catalogue_grid.h"

#include "core/layout/home_grid.h"
#include "view/home/document_card.h"

#include <cmath>

CatalogueGrid::CatalogueGrid(QWidget *parent) : QWidget(parent) {}

void CatalogueGrid::addCard(DocumentCard *card)
{
    card->setParent(this);
    m_cards.push_back(card);
    m_available = -1;
}

void CatalogueGrid::setRoom(int room)
{
    m_room = room;
    m_available = -1;
}

void CatalogueGrid::layoutFor(int width)
{
    const int available = width - 2 * m_room;
    // At width 400 and room 20 the cards get 360; the same 360 again costs nothing.
    if (available == m_available)
        return;
    m_available = available;
    const core::HomeGridLayout grid = core::homeGrid(available);
    for (size_t i = 0; i < m_cards.size(); ++i) {
        const core::CardRect r = grid.card(int(i));
        m_cards[i]->setGeometry(QRectF(m_room + grid.areaLeft + r.x, m_room + r.y, r.width, r.height).toRect());
    }
    // Rounded up so that a fractional height does not cut the last row.
    setFixedHeight(int(std::ceil(grid.contentHeight(int(m_cards.size())))) + 2 * m_room);
}
