#pragma once

#include "screens/widgets/upload/KvUploadRun.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

class AppButton;
class QDialog;
class QLabel;
class QListView;
class QProgressBar;
class QStackedWidget;
class QToolButton;

// The pending photos of the line being sent, for the grid.
class KvSendGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ThumbnailRole = Qt::UserRole + 1, ArchiveRole, ProgressRole };
    struct Tile {
        QString thumbnail;
        bool archive = false;
    };
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void setTiles(std::vector<Tile> tiles);
    // Only the first tile carries the current file's progress.
    void setProgress(double fraction);

private:
    std::vector<Tile> m_tiles;
    double m_progress = 0;
};

// One tile of the grid: the photo's thumbnail (a book for the editor's
// preview archive) and a bar with the progress of its file.
class ItemPhotoSend : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int side = 100;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The last screen of an order: it sends the cart's photos, shows the line
// being sent with its pending photos and the overall progress, stops and
// resumes the run, and at the end hands the cart over to the web shop.
class SendPhotosScreen : public QWidget {
    Q_OBJECT
public:
    struct Args {
        // Each top-level line followed by its accessory lines.
        std::vector<ModelItemPreOrderPtr> lines;
    };

    static const QString sendingTitle;
    static const QString loginTitle;

    explicit SendPhotosScreen(Args args, QWidget *parent = nullptr);
    ~SendPhotosScreen() override;

    void refresh();

    // The actions behind the controls.
    void onStop();
    void onPlay();
    void goBack();
    void goHome();

    KvUploadRun *run() const { return m_run; }
    // For tests and screenshots.
    QLabel *titleLabel() const { return m_title; }
    QLabel *descriptionLabel() const { return m_description; }
    QLabel *progressText() const { return m_progressText; }
    QProgressBar *progressBar() const { return m_bar; }
    AppButton *stopButton() const { return m_stop; }
    AppButton *playButton() const { return m_play; }
    QToolButton *backButton() const { return m_back; }
    QStackedWidget *bodyStack() const { return m_body; }
    QWidget *cartPanel() const { return m_cartPanel; }
    QLabel *cartMessageLabel() const { return m_cartMessage; }
    AppButton *homeButton() const { return m_home; }
    KvSendGridModel *gridModel() const { return m_model; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void showFailure(const KvUploadRun::Failure &failure);
    void showCartFailure();
    void leaveForCart();

    KvUploadRun *m_run = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
    QToolButton *m_back = nullptr;
    AppButton *m_stop = nullptr;
    AppButton *m_play = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_gridPanel = nullptr;
    QListView *m_grid = nullptr;
    KvSendGridModel *m_model = nullptr;
    QWidget *m_cartPanel = nullptr;
    QLabel *m_cartMessage = nullptr;
    AppButton *m_home = nullptr;
    QWidget *m_progressBox = nullptr;
    QLabel *m_progressText = nullptr;
    QProgressBar *m_bar = nullptr;
    bool m_leaving = false;
};
