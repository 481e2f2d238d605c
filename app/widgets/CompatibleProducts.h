#pragma once

#include "composer/models/KvPhoto.h"
#include "screens/widgets/preorder/ModelItemPreOrder.h"
#include "services/models/CompatibleProductsModel.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class AppLoader;
class QDialog;
class QLabel;
class QPushButton;
class QVBoxLayout;

// One group of photo shapes: how many photos and the shape of its first.
struct RappQta {
    qint64 count = 0;
    double ratio = 0;
};

class CompatibleProductFunctions {
public:
    CompatibleProductFunctions() = delete;
    // The dominant shape (long side / short side) of a photo set as the
    // shortest decimal text that reads back to it ("1.5", "1.0"); "0" for
    // no photos.
    static QCoro::Task<QString> Extract_AspectRatio(KvPhotoList photos);
    static QString aspectRatioText(const KvPhotoList &photos);
    // Shapes within 0.05 of a group join it; groups by size, largest first.
    static QList<RappQta> groups(const KvPhotoList &photos);
    static QString shortestText(double value);
};

// The print formats compatible with the user's photos, without the one in
// use. On the prints screen a choice moves the stored prints line and the
// photos to the chosen format and opens the prints screen for it; in the
// editor a choice goes to the callback.
class CompatibleProducts : public QWidget {
    Q_OBJECT
public:
    // Where the list is opened; the lab is asked with the value as its
    // product type.
    enum class Mode : qint64 { Prints = 0, Editor = 1 };

    struct Args {
        qint64 currentId = 0;
        QString ratioText;
        Mode mode = Mode::Prints;
        std::function<void(const CompatibleProductsModel &)> callback;
        KvPhotoListPtr photos = std::make_shared<KvPhotoList>();
    };

    explicit CompatibleProducts(Args args, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    const QList<CompatibleProductsModel> &records() const { return m_records; }
    QList<QPushButton *> cards() const { return m_cards; }
    QLabel *emptyText() const { return m_empty; }

    QCoro::Task<> getCompatibleProducts();
    void getButtonChangeProduct(const CompatibleProductsModel &record);
    QCoro::Task<> getButtonProduct(CompatibleProductsModel record);

    // In the stored cart, the first line of the format `currentId` becomes a
    // line of the chosen product and variant at the same place, keeping its
    // two photo counts; the photos lose their crops and server identifiers.
    // False (and nothing changes) when no stored line has that format.
    static QCoro::Task<bool> replaceStoredLine(qint64 currentId, ProductDetailsModel product,
                                               ProductVariationsModel variant, KvPhotoListPtr photos);

    // The surrounding dialog "Seleziona un formato di stampa" over `context`.
    static QDialog *openDialog(QWidget *context, Args args);

Q_SIGNALS:
    void closeRequested();
    // Mode 0: the prints screen for the chosen format should open.
    void formatChosen(ProductDetailsModel product, ProductVariationsModel variant, KvPhotoListPtr photos);

private:
    void refresh();
    static void logChoice(const CompatibleProductsModel &record);

    Args m_args;
    bool m_loading = true;
    QList<CompatibleProductsModel> m_records;
    QList<QPushButton *> m_cards;
    AppLoader *m_loader = nullptr;
    QLabel *m_empty = nullptr;
    QVBoxLayout *m_list = nullptr;
};
