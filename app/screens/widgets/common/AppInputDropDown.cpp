/*
 * Wraps a QComboBox in a rounded box of fixed height and fills it with one label per entry, read
 * from the entry's JSON form. The constructor does all the work: it adds the entries, selects the
 * one equal to selectedValue, then trims the insets until the line fits the box. A pick by the
 * user is passed on as an index into the entries.
 */
#include "screens/widgets/common/AppInputDropDown.h"

#include "theme/KvFonts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QVBoxLayout>

#include <algorithm>

AppInputDropDown::AppInputDropDown(std::vector<Entry> entries, std::function<void(int)> onChanged,
                                   const QString &displayKey, AppInputDropDownOptions options, QWidget *parent)
    : QWidget(parent), m_entries(std::move(entries)), m_onChanged(std::move(onChanged)), m_options(std::move(options))
{
    const bool large = m_options.size == QLatin1String("lg");
    setObjectName(QStringLiteral("appInputDropDown"));
    setAttribute(Qt::WA_StyledBackground);
    const int boxHeight = large ? 46 : 32;
    setFixedHeight(boxHeight);
    setStyleSheet(QStringLiteral("#appInputDropDown { background: %1; border: 1px solid %2; border-radius: 24px; }")
                      .arg(AppColors::css(m_options.bgColor), AppColors::css(m_options.borderColor)));
    auto *layout = new QVBoxLayout(this);
    if (large)
        layout->setContentsMargins(12, 10, 12, 10);
    else
        layout->setContentsMargins(8, 3, 8, 8);

    m_combo = new QComboBox(this);
    m_combo->setFrame(false);
    m_combo->setStyleSheet(QStringLiteral("QComboBox { background: transparent; border: none; color: black; }"));
    m_combo->setFont(KvFonts::font(KvFonts::fallbackFamily(), textPixelSize(), QFont::Normal));
    m_combo->setPlaceholderText(m_options.placeholder);
    int selected = -1;
    for (int i = 0; i < int(m_entries.size()); ++i) {
        const Entry &e = m_entries[size_t(i)];
        m_combo->addItem(labelOf(e.form, displayKey));
        // This font goes to the entry in the open list; the closed box keeps the combo's own font.
        if (e.ownFamily)
            m_combo->setItemData(i, KvFonts::font(*e.ownFamily, 14, QFont::Normal), Qt::FontRole);
        // The first equal entry wins when there are duplicates. Without a match the index stays
        // -1, which selects nothing and lets the placeholder show.
        if (m_options.selectedValue && selected < 0 && e.form == *m_options.selectedValue)
            selected = i;
    }
    m_combo->setCurrentIndex(selected);
    m_combo->view()->setMinimumWidth(menuWidth());
    // A medium line is taller than what the small insets leave of the box:
    // the drop-down takes the room its line needs from the insets, the lower
    // one first, so the box keeps its height and no descender is cut.
    QMargins inset = layout->contentsMargins();
    // A box of 32 with insets of 3 and 8 leaves 21. A line of 26 lacks 5, so the lower inset drops
    // to 3; a line of 31 lacks 10, which takes all 8 from below and 2 from above.
    const int lacking = m_combo->sizeHint().height() - (boxHeight - inset.top() - inset.bottom());
    if (lacking > 0) {
        const int fromBottom = std::min(lacking, inset.bottom());
        inset.setBottom(inset.bottom() - fromBottom);
        inset.setTop(std::max(0, inset.top() - (lacking - fromBottom)));
        layout->setContentsMargins(inset);
    }
    // This signal fires for the user's picks, also for the entry already chosen, but not for
    // setCurrentIndex() above.
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        if (m_onChanged)
            m_onChanged(index);
    });
    layout->addWidget(m_combo);
}

QString AppInputDropDown::labelOf(const Json &form, const QString &displayKey)
{
    if (!form.is_object())
        return {};
    const auto it = form.find(displayKey.toStdString());
    // The type is checked before the text is read, so a number under the display key gives an
    // empty label.
    if (it == form.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

int AppInputDropDown::textPixelSize() const
{
    const QString size = m_options.size.toLower();
    if (size == QLatin1String("lg"))
        return 18;
    if (size == QLatin1String("md"))
        return 16;
    return 12;
}

int AppInputDropDown::menuWidth() const
{
    // Only an absent width gives 150; a width of 0 is kept.
    return qRound(m_options.menuWidth.value_or(150));
}
