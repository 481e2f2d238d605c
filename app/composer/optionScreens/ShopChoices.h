#pragma once

#include "composer/models/modelsDesign/SubThemeDetails.h"
#include "composer/models/modelsDesign/ThemeModel.h"
#include "services/models/FashionItem.h"
#include "services/models/ProductOptionsModel.h"
#include "utils/KvJson.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

// What the choice screens before the photos read from a product design, and
// the choices they keep, apart from their views.
namespace DesignReading {

// The least number of photos automatic composition needs: the pages that
// are not optional, doubled when the first page's position is 3. None when
// the design has no "pages".
std::optional<qint64> minimumPhotos(const Json &design);
// The themes in reply order; none when the design has no "themes_backgrounds".
std::optional<std::vector<ThemeModel>> themes(const Json &design);
// The list under `key` (none when absent).
std::optional<std::vector<ProductOptionsModel>> optionList(const Json &design, const char *key);

} // namespace DesignReading

// The chosen backgrounds of one theme, in the order they were chosen.
class SubThemeSelection {
public:
    explicit SubThemeSelection(ThemeModel theme = {});

    // The first `count` backgrounds (all of them for 0 or a count above
    // their number), in the theme's order.
    void selectAll(qint64 count);
    void clear();
    // On: appends background `index`; off: removes every entry of it.
    void toggle(qint64 index, bool on);
    bool isSelected(qint64 index) const;
    bool allSelected() const;

    const ThemeModel &theme() const { return m_theme; }
    const std::vector<SubThemeDetails> &entries() const { return m_entries; }

private:
    ThemeModel m_theme;
    std::vector<SubThemeDetails> m_entries;
};

// One option among many, flagged in the list itself.
class OptionSelection {
public:
    void setList(std::vector<ProductOptionsModel> list);
    // Flags the entry with the selection's "id" (the selection stays even
    // when no entry has it).
    void preselect(const ProductOptionsModel &option);
    void tap(size_t index);

    const std::vector<ProductOptionsModel> &list() const { return m_list; }
    const std::optional<ProductOptionsModel> &selection() const { return m_selection; }

private:
    void flagSelection();

    std::vector<ProductOptionsModel> m_list;
    std::optional<ProductOptionsModel> m_selection;
};

// Size, colour, front and back print of a garment.
class FashionChoices {
public:
    // Reads the design's "fashion_data" after taking the previous choices
    // (a garment reopened from the editor): then only sizes and colours are
    // offered anew.
    void load(const std::vector<FashionItem> &fashionData, const std::optional<std::vector<FashionItem>> &previous);

    void tapSize(const FashionItem &size);
    void tapColour(const FashionItem &colour);
    void tapFront(const FashionItem &front) { m_front = front; }
    void tapBack(const FashionItem &back) { m_back = back; }

    // Size, colour, front, back: each only when chosen.
    std::vector<FashionItem> choiceList() const;

    const std::vector<FashionItem> &sizes() const { return m_sizes; }
    const std::vector<FashionItem> &colours() const { return m_colours; }
    const std::vector<FashionItem> &fronts() const { return m_fronts; }
    const std::vector<FashionItem> &backs() const { return m_backs; }
    const std::optional<FashionItem> &size() const { return m_size; }
    const std::optional<FashionItem> &colour() const { return m_colour; }
    const std::optional<FashionItem> &front() const { return m_front; }
    const std::optional<FashionItem> &back() const { return m_back; }

    // The ARGB colour of a colour item's "color" text (decimal, or
    // hexadecimal after "0x"); none when it is absent or not an integer.
    static std::optional<QColor> colourOf(const FashionItem &item);
    // The preview picture of one side for the chosen print.
    static QString previewAddress(const QString &imageHost, qint64 idProduct, bool front, const QString &value);

private:
    std::vector<FashionItem> m_sizes, m_colours, m_fronts, m_backs;
    std::optional<FashionItem> m_size, m_colour, m_front, m_back;
};
