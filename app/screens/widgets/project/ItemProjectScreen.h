#pragma once

#include "composer/KvProjectSummaries.h"
#include "composer/models/ProjectComposerModel.h"

#include <QAbstractListModel>
#include <QColor>
#include <QFont>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QStringList>
#include <QStyledItemDelegate>

#include <optional>
#include <vector>

// What a saved-project card shows of one project; made once per load, so
// painting never walks the project's pages or photos.
struct ProjectCard : KvProjectSummaries::Summary {
    static ProjectCard from(const ProjectComposerModel &project);
    static ProjectCard from(const KvProjectSummaries::Summary &summary);
    bool operator==(const ProjectCard &) const = default;
    // The product description on two lines after its second word, when it is
    // longer than 20 characters and has more than two words.
    static QString textWrap(const QString &text);
};

// The saved projects, one card each. The first time a card is asked for its
// picture, its thumbnail is decoded at the card's size on a worker thread
// and its first photos are checked; only cards that are shown ever pay.
class ProjectCardsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { FolderRole = Qt::UserRole + 1, HighlightRole, ThumbnailRole, ThumbnailStateRole };
    enum class Thumbnail { None, Loading, Ready, Failed };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setCards(std::vector<ProjectCard> cards);
    const std::vector<ProjectCard> &cards() const { return m_cards; }
    const ProjectCard *card(int row) const;

    // Device pixels of the thumbnail box (its side), for decoding.
    void setThumbnailSide(int devicePixels) { m_side = devicePixels; }
    // Decodes still running.
    int pendingDecodes() const { return m_pending; }

    // What a worker does for one card: the thumbnail at `side` pixels (cut to
    // fill the square), and the files of `photos` that are missing.
    struct CardWork {
        QImage thumbnail;
        bool thumbnailFailed = false;
        QStringList missing;
    };
    static CardWork prepare(const QString &thumbnail, const QStringList &photos, int side);
    // The diagnostic text for missing photo files; empty when none is missing.
    static QString missingPhotosText(qint64 elementCount, const QStringList &missing);

private:
    void startCard(int row) const;
    QCoro::Task<> runCard(ProjectCard card, int side);

    std::vector<ProjectCard> m_cards;
    // Kept across reloads: a delete or a clone does not decode again.
    QHash<QString, QPixmap> m_thumbnails;
    QSet<QString> m_failed;
    mutable QSet<QString> m_started;
    QSet<QString> m_checked;
    int m_side = 240;
    mutable int m_pending = 0;
};

// The card: picture, texts and the action rows, painted; a click on an
// action row reports the action code and the row.
class ItemProjectScreen : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Action { Edit = 1, Delete = 2, Clone = 3, Export = 4 };
    static constexpr int kCardHeight = 150;
    static constexpr int kPictureSide = 120;

    struct Button {
        QRect rect;
        int action = 0;
        QString label;
        int glyph = 0;
    };

    explicit ItemProjectScreen(QObject *parent = nullptr);

    void setCardWidth(int width) { m_width = width; }
    int cardWidth() const { return m_width; }

    // The action rows of a card placed at `cell` ("Ordina" and "Esporta"
    // missing when the project needs rescaling).
    std::vector<Button> buttons(const QRect &cell, const ProjectCard &card) const;
    std::optional<int> actionAt(const QRect &cell, const ProjectCard &card, const QPoint &pos) const;
    QRect cardRect(const QRect &cell) const;

    // One text of the card and the box it is written in; it wraps at word
    // boundaries (a word longer than the box, anywhere) over as many lines
    // as the box was made for.
    struct Text {
        QString text;
        QFont font;
        QColor color;
        QRectF box;
    };
    // The middle column of a card placed at `cell`, `name` as shown: the
    // name, the product, the date and the state, spread over its height.
    std::vector<Text> texts(const QRect &cell, const ProjectCard &card, const QString &name) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

Q_SIGNALS:
    void actionRequested(int action, int row);

private:
    int m_width = 500;
};
