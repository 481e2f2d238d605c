#pragma once

#include "composer/KvProjectSummaries.h"
#include "composer/models/ProjectComposerModel.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QWidget>

#include <vector>

class AppLoader;
class QListView;
class QStackedWidget;

// What a recent-project card shows of one project.
struct RecentProjectCard {
    QString name;
    QString productDescription;
    QString date;
    QString folder;
    // The first photo's thumbnail, empty when the project has no photo.
    QString thumbnail;

    static RecentProjectCard from(const KvProjectSummaries::Summary &summary);
    // A name longer than 20 characters: its first 18 and "...".
    static QString shortName(const QString &name);
    // A product description longer than 26 characters: its first 24 and "...".
    static QString shortDescription(const QString &description);
};

// The four places of the row: a card per recent project, then placeholders.
class RecentProjectsModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kPlaces = 4;
    enum Role { IsPlaceholderRole = Qt::UserRole + 1, DescriptionRole, DateRole, ThumbnailRole, FolderRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The places show; none of them while the projects load.
    void setCards(std::vector<RecentProjectCard> cards);
    void setLoading();
    const std::vector<RecentProjectCard> &cards() const { return m_cards; }
    bool isLoaded() const { return m_loaded; }

private:
    QPixmap thumbnail(const QString &path) const;

    std::vector<RecentProjectCard> m_cards;
    bool m_loaded = false;
    mutable QHash<QString, QPixmap> m_thumbnails;
};

class RecentProjectDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kPlaceWidth = 270;
    static constexpr int kPlaceHeight = 190;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The recent projects of the home screen: the four newest saved projects,
// each reopening its project in the page editor.
class HomePoject : public QWidget {
    Q_OBJECT
public:
    explicit HomePoject(QWidget *parent = nullptr);

    // Loads the saved projects (again: the row shows anew after the store
    // grid), from the summaries kept beside the list.
    QCoro::Task<> loadAllProject();
    QCoro::Task<> editProject(QString folder);

    RecentProjectsModel *model() const { return m_model; }
    QListView *list() const { return m_list; }
    bool isLoading() const { return !m_model->isLoaded(); }

Q_SIGNALS:
    void loaded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    RecentProjectsModel *m_model = nullptr;
    QStackedWidget *m_stack = nullptr;
    AppLoader *m_loader = nullptr;
    QListView *m_list = nullptr;
};
