#pragma once
// The grid's card view: every row shown as a card of "Caption: value" lines (the grid's card
// fields), laid out in lines of as many cards as fit, scrolled vertically. Cards have one size,
// so only the cards in view are painted, wherever the list stands.
#include <QAbstractScrollArea>

namespace tov::grid {

class GridView;

class GridCardView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit GridCardView(GridView *grid);

    void setCardWidth(int width);
    int cardWidth() const { return cardWidth_; }
    int cardHeight() const;
    // Card index: position in the grid's row order.
    int cardAt(const QPoint &viewportPos) const;
    QRect cardRect(int card) const; // in viewport coordinates
    void scrollToCard(int card);
    int currentCard() const;
    // After the rows, the fields or the current row changed.
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int perLine() const;
    int lineHeight() const;
    void updateScrollBars();
    void fetchIfNearEnd();
    void paintCard(QPainter &p, int card, const QRect &rect);
    void setCurrentCard(int card);

    GridView *grid_;
    int cardWidth_ = 260;
    static constexpr int kGap = 10;
};

} // namespace tov::grid
