#pragma once

#include "screens/Home/MessageData.h"

#include <QAbstractListModel>
#include <QColor>
#include <QStyledItemDelegate>
#include <QWidget>

#include <optional>
#include <vector>

class KvModelImages;
class QListView;
class QPropertyAnimation;
class QToolButton;

// Colours of offers: a 32-bit ARGB value as integer text, decimal
// ("4294927872") or hexadecimal after "0x" ("0xFFFF6600"). None for an
// absent or empty text and for one that is not such a number (the card then
// takes its default colour rather than failing to show).
namespace OfferColor {
std::optional<QColor> parse(const std::optional<QString> &text);
QColor orDefault(const std::optional<QString> &text, const QColor &fallback);
} // namespace OfferColor

// The offers of the strip, one row per offer.
class OffersModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit OffersModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Replaces the offers (the same offers again change nothing).
    void setOffers(std::vector<MessageData> offers);
    const std::vector<MessageData> &offers() const { return m_offers; }
    const MessageData &offer(int row) const { return m_offers.at(size_t(row)); }
    KvModelImages *images() const { return m_images; }

private:
    void imageArrived(const QString &address);

    std::vector<MessageData> m_offers;
    KvModelImages *m_images = nullptr;
};

// One offer card: picture, title and description in the offer's colours.
class OfferCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kCardWidth = 280;
    static constexpr int kCardHeight = 190;
    static constexpr int kSideSpace = 5;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The "Offerte" strip of the home screen: a horizontal list of offer cards
// with two arrows that scroll it by 300 in one second.
class HomeMessageData : public QWidget {
    Q_OBJECT
public:
    static constexpr int kScrollStep = 300;
    static constexpr int kScrollMs = 1000;

    explicit HomeMessageData(QWidget *parent = nullptr);

    void setOffers(std::vector<MessageData> offers);
    OffersModel *model() const { return m_model; }
    QListView *list() const { return m_list; }
    QToolButton *leftArrow() const { return m_left; }
    QToolButton *rightArrow() const { return m_right; }

    // Animates the list's offset by `delta` (its own limits apply).
    void scrollBy(int delta);
    // A click on a card: its web link opens in the browser when it has one
    // that may be opened. True when a link was handed to the browser.
    bool openOffer(int row);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void placeArrows();
    void applyWidth();

    OffersModel *m_model = nullptr;
    QWidget *m_cards = nullptr;
    QListView *m_list = nullptr;
    QToolButton *m_left = nullptr;
    QToolButton *m_right = nullptr;
    QPropertyAnimation *m_scroll = nullptr;
};
