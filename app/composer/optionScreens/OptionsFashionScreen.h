#pragma once

#include "composer/optionScreens/ShopChoices.h"
#include "services/models/ProductDetailsModel.h"
#include "services/models/ProductVariationsModel.h"

#include <QCoro/QCoroTask>
#include <QMetaType>
#include <QWidget>

#include <optional>
#include <vector>

class GarmentPreview;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class ShopPillButton;

Q_DECLARE_METATYPE(std::vector<FashionItem>)

// Size, colour and the front and back print of a garment, with a preview of
// each side in the chosen colour. Reopened from the editor with the
// project's garment choice, only size and colour change and "Continua"
// returns the new choice list.
class OptionsFashionScreen : public QWidget {
    Q_OBJECT
public:
    struct Args {
        ProductVariationsModel variant;
        ProductDetailsModel product;
        // The project's garment choice when the editor reopens the screen.
        std::optional<std::vector<FashionItem>> previousChoices;
    };

    explicit OptionsFashionScreen(Args args, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading && !m_failed; }
    bool hasFailed() const { return m_failed; }
    const FashionChoices &choices() const { return m_choices; }
    QString footerText() const;
    QString previewAddress(bool front) const;
    GarmentPreview *preview(bool front) const { return front ? m_frontPreview : m_backPreview; }
    QLabel *singleSizeLabel() const { return m_singleSize; }

    void tapSize(int index);
    void tapColour(int index);
    void tapPrint(bool front, int index);
    void pressFooter();

private:
    QCoro::Task<> initScreen();
    void refresh();
    void rebuildChips();
    void rebuildPrints();

    Args m_args;
    bool m_loading = true;
    bool m_failed = false;
    FashionChoices m_choices;
    QStackedWidget *m_sizeColourArea = nullptr;
    QStackedWidget *m_printArea = nullptr;
    QStackedWidget *m_footer = nullptr;
    QHBoxLayout *m_sizeChips = nullptr;
    QHBoxLayout *m_colourChips = nullptr;
    QLabel *m_singleSize = nullptr;
    QVBoxLayout *m_frontList = nullptr;
    QVBoxLayout *m_backList = nullptr;
    GarmentPreview *m_frontPreview = nullptr;
    GarmentPreview *m_backPreview = nullptr;
    ShopPillButton *m_button = nullptr;
};

// One side of the garment: the chosen colour with the side's print over it.
class GarmentPreview : public QWidget {
    Q_OBJECT
public:
    explicit GarmentPreview(QWidget *parent = nullptr);
    void show(const QColor &ground, const QString &address);
    QColor ground() const { return m_ground; }
    QString address() const { return m_address; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_ground = Qt::white;
    QString m_address;
    QPixmap m_print;
};
