/*
 * Reads the photo minimum, the themes and the option lists out of a product design's JSON, and
 * keeps the choices made from them without touching any widget. The reading functions return no
 * value when their key is absent, so a caller can tell that from an empty list. The selection
 * classes hold plain copies of the models: a screen feeds them taps, then reads the result back to
 * draw itself or to pass it on.
 */
#include "composer/optionScreens/ShopChoices.h"

#include "composer/models/ComposerPageModel.h"

namespace DesignReading {

std::optional<qint64> minimumPhotos(const Json &design)
{
    const JsonIn in(design);
    const auto pages = in.optArray("pages");
    if (!pages)
        return std::nullopt;
    qint64 n = 0;
    for (const JsonIn &page : *pages) {
        // A page without "optional" counts as required. Optional pages are skipped before the
        // parse below, so an unreadable one does not fail the design.
        if (page.integer("optional", 0) != 0)
            continue;
        // A page that cannot be read fails the whole design.
        ComposerPageModel::fromJson(page);
        ++n;
    }
    // With five pages, one of them optional, n is 4; a first page position of 3 makes the result
    // 8, any other leaves 4.
    return in.integer("pos_first_page", 0) == 3 ? 2 * n : n;
}

std::optional<std::vector<ThemeModel>> themes(const Json &design)
{
    const JsonIn in(design);
    if (!in.optArray("themes_backgrounds"))
        return std::nullopt;
    return in.list<ThemeModel>("themes_backgrounds", [](const JsonIn &t) { return ThemeModel::fromJson(t); });
}

std::optional<std::vector<ProductOptionsModel>> optionList(const Json &design, const char *key)
{
    const JsonIn in(design);
    if (!in.optArray(key))
        return std::nullopt;
    return in.list<ProductOptionsModel>(key, [](const JsonIn &o) { return ProductOptionsModel::fromJson(o); });
}

} // namespace DesignReading

SubThemeSelection::SubThemeSelection(ThemeModel theme) : m_theme(std::move(theme))
{ }

void SubThemeSelection::selectAll(qint64 count)
{
    m_entries.clear();
    const qint64 k = qint64(m_theme.backgrounds.size());
    // With 8 backgrounds, a count of 5 gives 5, 0 and 12 both give 8, and a negative count gives
    // none.
    const qint64 c = (count == 0 || count > k) ? k : qMax<qint64>(0, count);
    for (qint64 i = 0; i < c; ++i)
        m_entries.emplace_back(m_theme.backgrounds[size_t(i)], i);
}

void SubThemeSelection::clear()
{
    m_entries.clear();
}

void SubThemeSelection::toggle(qint64 index, bool on)
{
    if (index < 0 || index >= qint64(m_theme.backgrounds.size()))
        return;
    // Erasing comes first even when switching on, so an index is never held twice. Switching on 1
    // in the order 0, 1, 2 gives 0, 2, 1.
    std::erase_if(m_entries, [index](const SubThemeDetails &e) { return e.index == index; });
    if (on)
        m_entries.emplace_back(m_theme.backgrounds[size_t(index)], index);
}

bool SubThemeSelection::isSelected(qint64 index) const
{
    // Entries are only ever made from their own background, so the index
    // names the background itself.
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [index](const SubThemeDetails &e) { return e.index == index; });
}

bool SubThemeSelection::allSelected() const
{
    // Comparing sizes is enough because entries hold each valid index at most once. A theme
    // without backgrounds counts as all selected.
    return m_entries.size() == m_theme.backgrounds.size();
}

void OptionSelection::setList(std::vector<ProductOptionsModel> list)
{
    m_list = std::move(list);
    // The selection outlives a change of list, so its flag has to be set again on the new entries.
    // This also lets preselect() run before or after setList().
    flagSelection();
}

void OptionSelection::preselect(const ProductOptionsModel &option)
{
    m_selection = option;
    flagSelection();
}

void OptionSelection::tap(size_t index)
{
    if (index >= m_list.size())
        return;
    m_selection = m_list[index];
    flagSelection();
}

void OptionSelection::flagSelection()
{
    // Old flags are cleared first and the search stops at the first matching id, so at most one
    // entry is flagged.
    for (ProductOptionsModel &o : m_list)
        o.selected = false;
    if (!m_selection)
        return;
    for (ProductOptionsModel &o : m_list)
        if (o.id == m_selection->id) {
            o.selected = true;
            m_selection->selected = true;
            break;
        }
}

static bool sameKeyAndValue(const FashionItem &a, const FashionItem &b)
{
    // A missing key or value compares equal to an empty one.
    return a.key.value_or(QString()) == b.key.value_or(QString())
        && a.value.value_or(QString()) == b.value.value_or(QString());
}

void FashionChoices::load(const std::vector<FashionItem> &fashionData,
                          const std::optional<std::vector<FashionItem>> &previous)
{
    // Earlier choices are taken first, because the loop over the design fills a choice only while
    // it is still unset.
    if (previous) {
        for (const FashionItem &item : *previous) {
            const QString key = item.key.value_or(QString());
            if (key == QLatin1String("TAGLIA"))
                m_size = item;
            else if (key == QLatin1String("COLORE"))
                m_colour = item;
            else if (key == QLatin1String("PAGINA1"))
                m_front = item;
            else if (key == QLatin1String("PAGINA2"))
                m_back = item;
        }
    }
    // Having a previous list is what counts, not its content: even an empty one keeps the front
    // and back prints from being offered.
    const bool firstUse = !previous.has_value();
    for (const FashionItem &item : fashionData) {
        const QString key = item.key.value_or(QString());
        if (key == QLatin1String("TAGLIA")) {
            if (!m_size)
                m_size = item;
            m_sizes.push_back(item);
            // Colours come from the first size that carries any; later sizes find the list filled
            // and leave it alone.
            if (m_colours.empty()) {
                for (const FashionItem &c : item.fashionItems) {
                    m_colours.push_back(c);
                    if (!m_colour)
                        m_colour = c;
                }
            }
        } else if (key == QLatin1String("PAGINA1") && firstUse) {
            if (!m_front)
                m_front = item;
            m_fronts.push_back(item);
        } else if (key == QLatin1String("PAGINA2") && firstUse) {
            if (!m_back)
                m_back = item;
            m_backs.push_back(item);
        }
    }
}

void FashionChoices::tapSize(const FashionItem &size)
{
    m_size = size;
    // A size without colours of its own leaves the colour list and the chosen colour as they were.
    if (size.fashionItems.empty())
        return;
    m_colours = size.fashionItems;
    const FashionItem current = m_colour.value_or(FashionItem());
    auto match = std::find_if(m_colours.begin(), m_colours.end(),
                              [&](const FashionItem &c) { return sameKeyAndValue(c, current); });
    // The chosen colour is kept when the new size also has it, taken from the new list so that it
    // carries that size's data. Otherwise the first colour is chosen, which exists because an
    // empty list returned above.
    m_colour = match != m_colours.end() ? *match : m_colours.front();
}

void FashionChoices::tapColour(const FashionItem &colour)
{
    m_colour = colour;
}

std::vector<FashionItem> FashionChoices::choiceList() const
{
    std::vector<FashionItem> out;
    for (const auto *item : {&m_size, &m_colour, &m_front, &m_back})
        if (*item)
            out.push_back(**item);
    return out;
}

std::optional<QColor> FashionChoices::colourOf(const FashionItem &item)
{
    if (!item.color)
        return std::nullopt;
    const QString text = item.color->trimmed();
    bool ok = false;
    qulonglong value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toULongLong(&ok, 16);
    else
        value = text.toULongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    // The top byte is the alpha: "0xFFFF0000" and "4294901760" both give opaque red. The mask
    // keeps the low 32 bits of a longer number.
    return QColor::fromRgba(QRgb(value & 0xFFFFFFFFull));
}

QString FashionChoices::previewAddress(const QString &imageHost, qint64 idProduct, bool front, const QString &value)
{
    QString host = imageHost;
    // Removes all trailing slashes, so exactly one separates host and path. Product 12 with front
    // print "A" ends in "12-FRONTE-A.png".
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host + QStringLiteral("/image/gadget/t-shirt/composer/") + QString::number(idProduct)
        + (front ? QStringLiteral("-FRONTE-") : QStringLiteral("-RETRO-")) + value + QStringLiteral(".png");
}
