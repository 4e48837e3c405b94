#pragma once
// Places the catalogue cards by the home grid's arithmetic whenever the width changes.
#include <QWidget>
#include <vector>

class DocumentCard;

class CatalogueGrid : public QWidget
{
    Q_OBJECT
public:
    explicit CatalogueGrid(QWidget *parent = nullptr);

    void addCard(DocumentCard *card);
    [[nodiscard]] const std::vector<DocumentCard *> &cards() const { return m_cards; }
    // Room kept around the grid area, on every side, for the cards' shadows.
    void setRoom(int room);
    // Lays the cards out for `width` logical pixels, the room on both sides included.
    void layoutFor(int width);

private:
    std::vector<DocumentCard *> m_cards;
    int m_room = 0;
    int m_available = -1;
};
