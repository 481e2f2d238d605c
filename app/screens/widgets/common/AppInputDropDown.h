#pragma once

#include "services/models/FontFamilyModel.h"
#include "theme/AppColors.h"
#include "utils/KvJson.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

class QComboBox;

struct AppInputDropDownOptions {
    QColor bgColor = AppColors::color(AppColors::white);
    QColor borderColor = AppColors::color(AppColors::transparent);
    std::optional<double> menuWidth; // 150 when none
    QString placeholder;
    // The JSON form of the record shown as chosen (matched by equality).
    std::optional<Json> selectedValue;
    QString size = QStringLiteral("lg");
};

// A drop-down over records, each shown by one value of its JSON form. It
// does not keep the choice: the caller hears of it and rebuilds.
class AppInputDropDown : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        Json form;
        // Entries that name a font family are drawn in it.
        std::optional<QString> ownFamily;
    };

    AppInputDropDown(std::vector<Entry> entries, std::function<void(int index)> onChanged, const QString &displayKey,
                     AppInputDropDownOptions options = {}, QWidget *parent = nullptr);

    // Over any record with toJson(); FontFamilyModel entries are drawn in
    // their own family.
    template <class R>
    static AppInputDropDown *create(const std::vector<R> &items, std::function<void(const R &)> onChanged,
                                    const QString &displayKey, AppInputDropDownOptions options = {},
                                    QWidget *parent = nullptr);

    QComboBox *combo() const { return m_combo; }
    // The label shown for an entry: the display key's text, "" when absent
    // or not a text.
    static QString labelOf(const Json &form, const QString &displayKey);
    int textPixelSize() const;
    int menuWidth() const;

private:
    std::vector<Entry> m_entries;
    std::function<void(int)> m_onChanged;
    AppInputDropDownOptions m_options;
    QComboBox *m_combo = nullptr;
};

namespace kvdropdown_detail {
template <class R> const auto &deref(const R &r)
{
    if constexpr (requires {
                      *r;
                      r.get();
                  })
        return *r;
    else
        return r;
}
} // namespace kvdropdown_detail

template <class R>
AppInputDropDown *AppInputDropDown::create(const std::vector<R> &items, std::function<void(const R &)> onChanged,
                                           const QString &displayKey, AppInputDropDownOptions options, QWidget *parent)
{
    std::vector<Entry> entries;
    entries.reserve(items.size());
    for (const R &item : items) {
        const auto &record = kvdropdown_detail::deref(item);
        Entry e{record.toJson(), std::nullopt};
        using Rec = std::remove_cvref_t<decltype(record)>;
        if constexpr (std::is_same_v<Rec, FontFamilyModel>)
            e.ownFamily = record.fontFamily;
        entries.push_back(std::move(e));
    }
    auto copy = std::make_shared<std::vector<R>>(items);
    return new AppInputDropDown(
        std::move(entries),
        [copy, onChanged = std::move(onChanged)](int index) {
            if (onChanged && index >= 0 && index < int(copy->size()))
                onChanged((*copy)[size_t(index)]);
        },
        displayKey, std::move(options), parent);
}
