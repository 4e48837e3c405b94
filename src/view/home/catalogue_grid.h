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
    // Lays the cards out for `available` logical pixels of width.
    void layoutFor(int available);

private:
    std::vector<DocumentCard *> m_cards;
    int m_available = -1;
};
